#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ossel {

// Reads XML that comes from outside (a chosen Infobase file) element by element, from
// a text or straight from a file, so that neither the file nor a tree of it is held.
// It stays within bounds: at most MAX_BYTES, elements nested no deeper than maxDepth,
// no markup larger than MAX_MARKUP_BYTES, and no document type declaration, so no DTD
// is read and no entity is declared, resolved or expanded (an external entity or an
// expansion bomb needs one). Only the five predefined entities and character
// references are decoded. Text between elements is checked and passed over.
//
// next() gives one event at a time; the name and attributes of an element stay
// valid until the next call. The first refusal ends the reading.
class XmlPullReader {
 public:
  // Far above the largest Infobase a phone holds (half a million units make 92 MB).
  static constexpr std::uint64_t MAX_BYTES = std::uint64_t{1} << 30;
  // One tag, comment, processing instruction or CDATA section.
  static constexpr std::size_t MAX_MARKUP_BYTES = std::size_t{16} << 20;
  // ossel > domain > tabs > subtabs > subtabschildren
  static constexpr std::size_t INFOBASE_DEPTH = 5;

  enum class Event { StartElement, EndElement, EndOfDocument, Refused };
  // Why the reading stopped: the file could not be read, is too large, or is not
  // XML an Infobase can be (not well-formed, a DTD, nested too deep).
  enum class Refusal { None, Unreadable, TooLarge, NotInfobase };

  struct Attribute {
    std::string_view name;
    std::string_view value;  // decoded: references resolved, white space as blanks
  };

  // A file read as it goes, a chunk at a time.
  struct File {
    std::filesystem::path path;
  };

  // The text must outlive the reader.
  explicit XmlPullReader(std::string_view text, std::size_t maxDepth = INFOBASE_DEPTH);
  explicit XmlPullReader(const File& file, std::size_t maxDepth = INFOBASE_DEPTH);
  ~XmlPullReader();
  XmlPullReader(const XmlPullReader&) = delete;
  XmlPullReader& operator=(const XmlPullReader&) = delete;

  Event next();

  // The element of the last StartElement or EndElement; the root has depth 1.
  [[nodiscard]] std::string_view name() const { return _name; }
  [[nodiscard]] std::size_t depth() const { return _depth; }
  [[nodiscard]] const std::vector<Attribute>& attributes() const { return _attributes; }
  // The attribute's value; empty when the element has none of the name.
  [[nodiscard]] std::string_view attribute(std::string_view name) const;
  [[nodiscard]] bool hasAttribute(std::string_view name) const;

  // Why the reading was refused, in plain words.
  [[nodiscard]] const std::string& refusal() const { return _refusal; }
  [[nodiscard]] Refusal refusalKind() const { return _refusalKind; }
  [[nodiscard]] static std::string tooLargeMessage();

 private:
  enum class Place { Prolog, Content, Epilog };

  Event refuse(std::string why, Refusal kind = Refusal::NotInfobase);
  Event notWellFormed(const std::string& what);
  bool malformed(const std::string& what);  // notWellFormed, as a failed step
  // Makes `count` bytes from _pos available; false at the end of the input.
  bool have(std::size_t count);
  bool readMore();
  void discardRead();
  [[nodiscard]] char at(std::size_t offset) const { return _data[_pos + offset]; }
  [[nodiscard]] bool startsWith(std::string_view prefix);

  std::optional<Event> readMarkup();
  Event readStartTag();
  Event readEndTag();
  bool skipUntil(std::string_view end, const char* what);
  bool skipText();
  bool checkReference(std::size_t& offset);
  bool decodeValue(std::string_view raw, std::string& into);
  bool endOfTag(std::size_t& end);
  enum class TagScan { Done, NeedMore, Malformed };
  TagScan scanStartTag(std::size_t& end, bool& empty, std::string_view& name);

  // The input: a whole text, or a window of the file that grows while one piece of
  // markup is read and is cut back between pieces.
  std::ifstream _file;
  bool _fromFile = false;
  std::string _window;
  const char* _data = nullptr;
  std::size_t _size = 0;
  std::size_t _pos = 0;
  bool _atEnd = false;
  std::uint64_t _consumed = 0;  // bytes before _data[0]

  std::size_t _maxDepth;
  Place _place = Place::Prolog;
  bool _started = false;
  bool _pendingEnd = false;  // an empty element's end comes next
  std::vector<std::string> _open;
  std::size_t _depth = 0;
  std::string_view _name;
  std::string _nameHolder;
  std::vector<Attribute> _attributes;
  mutable std::size_t _lookupHint = 0;
  std::vector<Attribute> _raw;  // a tag's attributes before decoding
  std::vector<std::pair<std::size_t, std::size_t>> _decodedAt;
  std::string _decoded;
  std::string _refusal;
  Refusal _refusalKind = Refusal::None;
  bool _refused = false;
};

}  // namespace ossel
