#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace ossel {

// Parses XML that comes from outside (a chosen Infobase file) within bounds: at most
// 64 MB, elements nested no deeper than maxDepth, and no document type declaration,
// so no DTD is read and no entity is declared, resolved or expanded (an external
// entity or an expansion bomb needs one). Only the five predefined entities and
// character references are decoded.
class BoundedXmlParser {
 public:
  static constexpr std::size_t MAX_BYTES = std::size_t{64} * 1024 * 1024;
  // ossel > domain > tabs > subtabs > subtabschildren
  static constexpr std::size_t INFOBASE_DEPTH = 5;

  struct Result {
    std::unique_ptr<pugi::xml_document> document;  // null when refused
    std::string refusal;                           // why it was refused, in plain words
  };

  [[nodiscard]] static Result parse(std::string_view text, std::size_t maxDepth = INFOBASE_DEPTH);
  [[nodiscard]] static std::string tooLargeMessage();
};

}  // namespace ossel
