#include "utils/BoundedXmlParser.h"

namespace ossel {

namespace {

// Finds what an Infobase never holds: a document type declaration anywhere, or an
// element deeper than the limit. The walk is pugixml's own, without recursion.
class Inspector : public pugi::xml_tree_walker {
 public:
  explicit Inspector(std::size_t maxDepth) : _maxDepth(maxDepth) {}

  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_doctype) {
      refusal = "The file declares a document type (DTD). An Infobase never does, so the file is not read.";
      return false;
    }
    // depth() is 0 for the document's own children.
    if (node.type() == pugi::node_element && static_cast<std::size_t>(depth()) + 1 > _maxDepth) {
      refusal = "The file's elements are nested deeper than an Infobase allows (" + std::to_string(_maxDepth) +
                " levels).";
      return false;
    }
    return true;
  }

  std::string refusal;

 private:
  std::size_t _maxDepth;
};

}  // namespace

std::string BoundedXmlParser::tooLargeMessage() {
  return "The file is larger than 64 MB, more than an Infobase can hold.";
}

BoundedXmlParser::Result BoundedXmlParser::parse(std::string_view text, std::size_t maxDepth) {
  Result result;
  if (text.size() > MAX_BYTES) {
    result.refusal = tooLargeMessage();
    return result;
  }
  auto document = std::make_unique<pugi::xml_document>();
  // parse_doctype keeps a declaration as a node so that it can be refused; its
  // contents are never interpreted either way.
  const pugi::xml_parse_result parsed = document->load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed) {
    result.refusal = std::string("The file is not well-formed XML (") + parsed.description() + " at byte " +
                     std::to_string(parsed.offset) + ").";
    return result;
  }
  Inspector inspector(maxDepth);
  if (!document->traverse(inspector)) {
    result.refusal = inspector.refusal;
    return result;
  }
  result.document = std::move(document);
  return result;
}

}  // namespace ossel
