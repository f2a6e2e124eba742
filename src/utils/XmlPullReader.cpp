/*
 * Reads XML from memory or from a file as a stream of start and end events, without building a
 * tree. Each call to next() passes over text, comments and the like until a tag or the end of the
 * input decides the event. For a file, readMore appends chunks to a window and discardRead drops
 * what lies behind _pos; names and attribute values may point into that window, so use them before
 * the following call to next(). The first problem found is recorded by refuse(), and from then on
 * next() gives nothing but Refused.
 */
#include "utils/XmlPullReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "utils/Utf8.h"

namespace ossel {

namespace {

// 1,048,576 bytes: the size of one read, and also how much must lie behind _pos before discardRead
// moves the window.
constexpr std::size_t CHUNK = std::size_t{1} << 20;
// A reference longer than this ("&#x0000000041;" and the like) is not one we read.
constexpr std::size_t MAX_REFERENCE = 16;
constexpr const char* DTD_REFUSAL =
    "The file declares a document type (DTD). An Infobase never does, so the file is not read.";

// What a byte can be in markup, looked up rather than compared.
enum CharClass : std::uint8_t { BLANK = 1, NAME_START = 2, NAME = 4 };

constexpr std::array<std::uint8_t, 256> CHAR_CLASSES = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters. They count as name characters
    // without being decoded, so names in other scripts pass.
    const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    classes[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>((blank ? BLANK : 0) | (start ? NAME_START : 0) | (name ? NAME : 0));
  }
  return classes;
}();

// The cast keeps bytes above 0x7F from becoming negative indexes.
bool is(char c, CharClass kind) { return (CHAR_CLASSES[static_cast<unsigned char>(c)] & kind) != 0; }
bool isBlank(char c) { return is(c, BLANK); }
bool isNameStart(char c) { return is(c, NAME_START); }
bool isNameChar(char c) { return is(c, NAME); }

// The code point of "#65" or "#x41" (without "&" and ";"); 0 when it is none XML
// lets a reference name.
char32_t numericReference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + digit;
    // Checked at every digit, so the next multiplication by 16 still fits 32 bits however many
    // digits follow.
    if (value > 0x10FFFF) return 0;
  }
  // Surrogate halves are not characters. A reference to code 0 ends up refused as well, because 0
  // is also the failure value.
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return value;
}

// The text a reference stands for, appended; false when it is no reference we read.
bool appendReference(std::string_view body, std::string& out) {
  // These five names need no declaration in XML. Any other name falls through to numericReference,
  // which turns it away for want of a "#". `out` is unchanged on failure.
  if (body == "lt") {
    out += '<';
  } else if (body == "gt") {
    out += '>';
  } else if (body == "amp") {
    out += '&';
  } else if (body == "quot") {
    out += '"';
  } else if (body == "apos") {
    out += '\'';
  } else if (const char32_t code = numericReference(body); code != 0) {
    Utf8::append(out, code);
  } else {
    return false;
  }
  return true;
}

// Whether a raw value holds anything but its own text: a reference, white space that
// becomes a blank, or what a value may not hold.
bool needsDecoding(std::string_view raw) {
  // Values without these characters can be handed out as views of the input. "<" and NUL count
  // too, so that decodeValue gets to refuse them.
  for (const char c : raw) {
    if (c == '&' || c == '<' || c == '\t' || c == '\n' || c == '\r' || c == '\0') return true;
  }
  return false;
}

}  // namespace

// The text is viewed, not copied, so it must outlive the reader. _atEnd starts true because there
// is no file to read on from.
XmlPullReader::XmlPullReader(std::string_view text, std::size_t maxDepth)
    : _data(text.data()), _size(text.size()), _atEnd(true), _maxDepth(maxDepth) {
  if (text.size() > MAX_BYTES) refuse(tooLargeMessage(), Refusal::TooLarge);
}

// A file that cannot be opened does not throw; the first call to next() reports it as Refused.
XmlPullReader::XmlPullReader(const File& file, std::size_t maxDepth)
    : _file(file.path, std::ios::binary), _fromFile(true), _maxDepth(maxDepth) {
  if (!_file) refuse("The file could not be read.", Refusal::Unreadable);
}

XmlPullReader::~XmlPullReader() = default;

std::string XmlPullReader::tooLargeMessage() {
  return "The file is larger than " + std::to_string(MAX_BYTES >> 30) + " GB, more than an Infobase can hold.";
}

// Attributes are mostly asked for in the order they stand: the search starts after
// the one found last.
std::string_view XmlPullReader::attribute(std::string_view name) const {
  // The search wraps round, so any order works: a hit at index 2 of 3 sets the hint to 3, and the
  // next search starts at 3 % 3 = 0. The modulo also keeps a hint from an earlier, longer tag in
  // range, and without attributes the loop does not run.
  const std::size_t count = _attributes.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = (_lookupHint + i) % count;
    if (_attributes[at].name == name) {
      _lookupHint = at + 1;
      return _attributes[at].value;
    }
  }
  return {};
}

// Tells an absent attribute from an empty one, since attribute() gives an empty view for both.
bool XmlPullReader::hasAttribute(std::string_view name) const {
  return std::any_of(_attributes.begin(), _attributes.end(),
                     [name](const Attribute& attribute) { return attribute.name == name; });
}

// The first reason wins; later calls on the way out leave it as it is. The attributes and the name
// are cleared so that no view from a half-read tag is left behind.
XmlPullReader::Event XmlPullReader::refuse(std::string why, Refusal kind) {
  if (!_refused) {
    _refused = true;
    _refusal = std::move(why);
    _refusalKind = kind;
  }
  _attributes.clear();
  _name = {};
  return Event::Refused;
}

// _consumed counts the bytes already dropped from the window, so the sum is the position in the
// whole input.
XmlPullReader::Event XmlPullReader::notWellFormed(const std::string& what) {
  return refuse("The file is not well-formed XML (" + what + " at byte " + std::to_string(_consumed + _pos) + ").");
}

// Returns false so that the bool helpers can record the fault and leave in one statement.
bool XmlPullReader::malformed(const std::string& what) {
  notWellFormed(what);
  return false;
}

// ---- the input ----

bool XmlPullReader::readMore() {
  if (_atEnd) return false;
  const std::size_t before = _window.size();
  _window.resize(before + CHUNK);
  _file.read(_window.data() + before, static_cast<std::streamsize>(CHUNK));
  const auto got = static_cast<std::size_t>(_file.gcount());
  _window.resize(before + got);
  // A short read means the end of the file or a failure, and bad() tells them apart. A file that
  // ends exactly on a chunk needs one more read, which gets 0 bytes.
  if (got < CHUNK) {
    _atEnd = true;
    if (_file.bad()) {
      refuse("The file could not be read.", Refusal::Unreadable);
      return false;
    }
  }
  // Growing the window may have moved it, so pointers and views taken before the call must be
  // taken again.
  _data = _window.data();
  _size = _window.size();
  if (_consumed + _size > MAX_BYTES) {
    refuse(tooLargeMessage(), Refusal::TooLarge);
    return false;
  }
  return got > 0;
}

bool XmlPullReader::have(std::size_t count) {
  // False means the input ended or was refused; callers that care which look at _refused. A call
  // may read more and so move the window.
  while (_size - _pos < count) {
    if (_refused || !readMore()) return false;
  }
  return true;
}

// What is read goes, so the window holds one piece of markup and a chunk at most.
void XmlPullReader::discardRead() {
  // Erasing shifts the rest of the window, so it waits for a full chunk instead of running at
  // every tag. Offsets from before the erase are stale afterwards.
  if (!_fromFile || _pos < CHUNK) return;
  _window.erase(0, _pos);
  _consumed += _pos;
  _pos = 0;
  _data = _window.data();
  _size = _window.size();
}

bool XmlPullReader::startsWith(std::string_view prefix) {
  return have(prefix.size()) && std::memcmp(_data + _pos, prefix.data(), prefix.size()) == 0;
}

// ---- events ----

XmlPullReader::Event XmlPullReader::next() {
  if (_refused) return Event::Refused;
  _attributes.clear();
  // The second half of an empty tag: "<a/>" gave its StartElement at the last call, and its
  // EndElement comes now without reading input. Callers see the same pair as for "<a></a>".
  if (_pendingEnd) {
    _pendingEnd = false;
    // The name moves to _nameHolder before the pop, because _name must stay readable after the
    // entry is gone.
    _nameHolder = std::move(_open.back());
    _open.pop_back();
    _name = _nameHolder;
    // An end event reports the same depth as its start: 1 for the root, although _open is already
    // empty.
    _depth = _open.size() + 1;
    if (_open.empty()) _place = Place::Epilog;
    return Event::EndElement;
  }
  discardRead();
  if (!_started) {
    _started = true;
    if (startsWith("\xEF\xBB\xBF")) _pos += 3;
    // The sixth byte must be blank, which keeps "<?xml-stylesheet" out of this branch; that one is
    // read later as a processing instruction.
    if (startsWith("<?xml") && have(6) && isBlank(at(5))) {
      if (!skipUntil("?>", "the declaration")) return Event::Refused;
    }
  }
  while (true) {
    if (!skipText()) return Event::Refused;
    if (!have(1)) {
      if (_refused) return Event::Refused;
      // The input may end only after the root element has closed, so _place decides whether this
      // is a fault.
      if (_place == Place::Content) return notWellFormed("the document ends inside an element");
      if (_place == Place::Prolog) return notWellFormed("the document holds no element");
      return Event::EndOfDocument;
    }
    const std::optional<Event> event = readMarkup();
    // Tested before the event, because a comment that fails to end also comes back without one and
    // the loop would go on.
    if (_refused) return Event::Refused;
    if (event) return *event;  // comments and the like give none
  }
}

// Text up to the next "<": only white space outside the root; references must be
// ones we read. The text itself is not kept.
bool XmlPullReader::skipText() {
  while (true) {
    std::size_t i = _pos;
    while (i < _size) {
      const char c = _data[i];
      if (c == '<') {
        _pos = i;
        return true;
      }
      // Moves first, so that a message names the offending byte and checkReference finds the "&"
      // at _pos.
      _pos = i;
      if (c == '\0') return malformed("a NUL byte");
      if (_place != Place::Content && !isBlank(c)) return malformed("text outside the root element");
      if (c == '&') {
        std::size_t length = 0;
        if (!checkReference(length)) return false;
        // Worked out from _pos again, since checkReference may have read more input.
        i = _pos + length;
        continue;
      }
      ++i;
    }
    // The whole window is passed, so it can be dropped before the next chunk arrives and long text
    // does not pile up. At the end of the input true is returned, and next() judges whether it may
    // end there.
    _pos = i;
    if (_atEnd) return !_refused;
    discardRead();
    if (!readMore()) return !_refused;
  }
}

// The reference at _pos ("&...;"); offset gives the bytes after it.
bool XmlPullReader::checkReference(std::size_t& offset) {
  // Counts from _pos, as have() may move the window. For "&amp;" the ";" is at 4, the name is the
  // 3 bytes before it, and the offset comes out as 5.
  std::size_t end = 1;
  while (true) {
    if (!have(end + 1)) {
      return malformed("an unfinished reference");
    }
    if (at(end) == ';') break;
    if (++end > MAX_REFERENCE) {
      return malformed("a reference that is not one");
    }
  }
  // Decoded just to learn whether the reference is one we read.
  std::string ignored;
  if (!appendReference(std::string_view(_data + _pos + 1, end - 1), ignored)) {
    return malformed("an unknown entity or character reference");
  }
  offset = end + 1;
  return true;
}

bool XmlPullReader::skipUntil(std::string_view end, const char* what) {
  // _pos stays put until the end mark is found, so the whole piece remains in the window; the
  // length limit bounds that growth.
  std::size_t offset = 0;
  while (true) {
    if (!have(offset + end.size())) {
      if (!_refused) notWellFormed(std::string(what) + " does not end");
      return false;
    }
    if (std::memcmp(_data + _pos + offset, end.data(), end.size()) == 0) break;
    if (++offset > MAX_MARKUP_BYTES) {
      notWellFormed(std::string(what) + " is too long");
      return false;
    }
  }
  _pos += offset + end.size();
  return true;
}

std::optional<XmlPullReader::Event> XmlPullReader::readMarkup() {
  // The order matters: the plain "<!" test would also match comments, CDATA sections and document
  // types, so it comes after them.
  if (startsWith("<!--")) {
    // Steps over the opening first, so its dashes cannot serve as the closing ones: "<!-->" is
    // still open.
    _pos += 4;
    skipUntil("-->", "a comment");
    return std::nullopt;
  }
  if (startsWith("<![CDATA[")) {
    if (_place != Place::Content) return notWellFormed("a CDATA section outside the root element");
    _pos += 9;
    skipUntil("]]>", "a CDATA section");
    return std::nullopt;
  }
  if (startsWith("<!DOCTYPE") || startsWith("<!doctype")) return refuse(DTD_REFUSAL);
  if (startsWith("<!")) return notWellFormed("a declaration");
  if (startsWith("<?")) {
    // The target "xml" in any case is reserved for the declaration. The test of the sixth byte
    // lets longer targets such as "xml-stylesheet" pass.
    if (have(5) && (at(2) == 'x' || at(2) == 'X') && (at(3) == 'm' || at(3) == 'M') &&
        (at(4) == 'l' || at(4) == 'L') && (!have(6) || isBlank(at(5)) || at(5) == '?')) {
      return notWellFormed("a declaration that is not at the start");
    }
    _pos += 2;
    if (!have(1) || !isNameStart(at(0))) return notWellFormed("a processing instruction without a target");
    skipUntil("?>", "a processing instruction");
    return std::nullopt;
  }
  if (startsWith("</")) return readEndTag();
  return readStartTag();
}

// The offset of the ">" that ends the tag at _pos, quoted values passed over.
bool XmlPullReader::endOfTag(std::size_t& end) {
  std::size_t offset = 1;
  while (true) {
    // Taken anew in each round because readMore may move the window; `offset` stays valid, being
    // relative to _pos.
    const char* data = _data + _pos;
    const std::size_t available = _size - _pos;
    while (offset < available) {
      const char c = data[offset];
      if (c == '>') {
        end = offset;
        return true;
      }
      if (c == '<') {
        _pos += offset;
        return malformed("a \"<\" inside a tag");
      }
      if (c == '"' || c == '\'') {
        const void* close = std::memchr(data + offset + 1, c, available - offset - 1);
        // `offset` still stands on the opening quote, so the search for its partner starts there
        // again with more bytes.
        if (close == nullptr) break;  // the value goes on in the next chunk
        offset = static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        continue;
      }
      ++offset;
    }
    if (available > MAX_MARKUP_BYTES) return malformed("a tag is too long");
    if (_refused || !readMore()) {
      if (!_refused) notWellFormed("a tag does not end");
      return false;
    }
  }
}

XmlPullReader::Event XmlPullReader::readStartTag() {
  if (_place == Place::Epilog) return notWellFormed("a second root element");
  std::size_t end = 0;
  bool empty = false;
  std::string_view name;
  // The tag is read where it stands; one that goes on past the window is read again
  // once more of the file is in.
  while (true) {
    // _pos does not move until the tag is complete, so each try starts again at its "<" and
    // refills _raw.
    const TagScan scan = scanStartTag(end, empty, name);
    if (scan == TagScan::Done && end > MAX_MARKUP_BYTES) return notWellFormed("a tag is too long");
    if (scan == TagScan::Done) break;
    if (scan == TagScan::Malformed) return Event::Refused;
    if (_size - _pos > MAX_MARKUP_BYTES) return notWellFormed("a tag is too long");
    if (_refused || !readMore()) return _refused ? Event::Refused : notWellFormed("a tag does not end");
  }
  std::vector<Attribute>& raws = _raw;

  _decoded.clear();
  // All decoded values share one string, which may move as it grows. Positions are therefore noted
  // first and views taken once the last value is in; npos marks a value used raw. For "x" and
  // "a&amp;b" the entries are {npos, 0} and {0, 3}.
  std::vector<std::pair<std::size_t, std::size_t>>& decodedAt = _decodedAt;
  decodedAt.assign(raws.size(), {std::string::npos, 0});
  for (std::size_t r = 0; r < raws.size(); ++r) {
    const std::string_view raw = raws[r].value;
    if (!needsDecoding(raw)) continue;
    const std::size_t start = _decoded.size();
    if (!decodeValue(raw, _decoded)) return Event::Refused;
    decodedAt[r] = {start, _decoded.size() - start};
  }
  _attributes.reserve(raws.size());
  for (std::size_t r = 0; r < raws.size(); ++r) {
    const auto [start, length] = decodedAt[r];
    _attributes.push_back({raws[r].name, start == std::string::npos ? raws[r].value
                                                                     : std::string_view(_decoded).substr(start, length)});
  }

  // Counts the new element too: with _maxDepth 2, a root and its child pass and a grandchild is
  // refused.
  if (_open.size() + 1 > _maxDepth) {
    return refuse("The file's elements are nested deeper than an Infobase allows (" + std::to_string(_maxDepth) +
                  " levels).");
  }
  _open.emplace_back(name);
  _depth = _open.size();
  _name = name;
  _place = Place::Content;
  _pendingEnd = empty;
  // Moves past the ">", but the bytes behind it stay in the window until the next call, as the
  // name and the raw values point there.
  _pos += end + 1;
  return Event::StartElement;
}

// One pass over the tag at _pos: its name and its raw attributes (into _raw), and the
// offset of its ">". NeedMore when the window ends inside it.
XmlPullReader::TagScan XmlPullReader::scanStartTag(std::size_t& end, bool& empty, std::string_view& name) {
  const char* data = _data + _pos;
  const std::size_t size = _size - _pos;
  std::vector<Attribute>& raws = _raw;
  raws.clear();
  const auto fault = [this](const char* what) {
    notWellFormed(what);
    return TagScan::Malformed;
  };
  std::size_t i = 1;
  if (i >= size) return TagScan::NeedMore;
  if (!isNameStart(data[i])) return fault("an element without a name");
  while (i < size && isNameChar(data[i])) ++i;
  name = std::string_view(data + 1, i - 1);
  while (true) {
    const std::size_t blanks = i;
    while (i < size && isBlank(data[i])) ++i;
    // Also catches a name cut off at the edge of the window, so a partial name is not taken for a
    // whole one.
    if (i >= size) return TagScan::NeedMore;
    const char c = data[i];
    if (c == '>' || c == '/') {
      if (c == '/' && i + 1 >= size) return TagScan::NeedMore;
      if (c == '/' && data[i + 1] != '>') return fault("a \"/\" inside a tag");
      empty = c == '/';
      // `end` is the ">" in both cases: 2 for "<a>" and 3 for "<a/>".
      end = empty ? i + 1 : i;
      return TagScan::Done;
    }
    if (i == blanks) return fault("attributes without blanks between them");
    if (!isNameStart(c)) return fault("an attribute without a name");
    const std::size_t nameStart = i;
    while (i < size && isNameChar(data[i])) ++i;
    const std::string_view attributeName(data + nameStart, i - nameStart);
    while (i < size && isBlank(data[i])) ++i;
    if (i >= size) return TagScan::NeedMore;
    if (data[i] != '=') return fault("an attribute without a value");
    ++i;
    while (i < size && isBlank(data[i])) ++i;
    if (i >= size) return TagScan::NeedMore;
    if (data[i] != '"' && data[i] != '\'') return fault("an unquoted attribute value");
    const char quote = data[i++];
    // Looks only for the same kind of quote, so a value may hold the other kind and a ">".
    const void* close = std::memchr(data + i, quote, size - i);
    if (close == nullptr) return TagScan::NeedMore;
    const std::size_t closeAt = static_cast<std::size_t>(static_cast<const char*>(close) - data);
    for (const Attribute& other : raws) {
      if (other.name == attributeName) return fault("an attribute given twice");
    }
    raws.push_back({attributeName, std::string_view(data + i, closeAt - i)});
    i = closeAt + 1;
  }
}

// White space becomes blanks (a CR LF pair one blank), references what they stand for.
bool XmlPullReader::decodeValue(std::string_view raw, std::string& into) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // _pos is still at the start of the tag here, so the message gives that byte.
    if (c == '<') return malformed("a \"<\" inside an attribute value");
    if (c == '\0') return malformed("a NUL byte");
    if (c == '\r') {
      into += ' ';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\t' || c == '\n') {
      into += ' ';
    } else if (c == '&') {
      const std::size_t semicolon = raw.find(';', i);
      if (semicolon == std::string_view::npos || semicolon - i > MAX_REFERENCE ||
          !appendReference(raw.substr(i + 1, semicolon - i - 1), into)) {
        return malformed("an unknown entity or character reference");
      }
      // Goes on after the ";": in "a&#65;b" i jumps from 1 to 5 and the result is "aAb". What a
      // reference yields is not looked at again, so "&#10;" stays a line break.
      i = semicolon;
    } else {
      into += c;
    }
  }
  return true;
}

XmlPullReader::Event XmlPullReader::readEndTag() {
  std::size_t end = 0;
  if (!endOfTag(end)) return Event::Refused;
  // Skips "</" and then trailing blanks: "</ab >" has `end` 5 and leaves "ab". A blank before the
  // name stays in and makes the match fail.
  std::string_view body(_data + _pos + 2, end - 2);
  while (!body.empty() && isBlank(body.back())) body.remove_suffix(1);
  if (_open.empty() || body != _open.back()) return notWellFormed("an end tag that matches no open element");
  _nameHolder = std::move(_open.back());
  _open.pop_back();
  _name = _nameHolder;
  _depth = _open.size() + 1;
  // The root has closed; from here on a further element, text or CDATA section is refused.
  if (_open.empty()) _place = Place::Epilog;
  _pos += end + 1;
  return Event::EndElement;
}

}  // namespace ossel
