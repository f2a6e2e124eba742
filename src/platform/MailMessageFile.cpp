/*
 * Writes a mail as multipart text and parses that text back. write() puts the headers first, then
 * a body part and, if there is one, an attachment part, each base64 coded and wrapped, and ends
 * with the closing boundary. read() splits the text into lines, collects the headers and the
 * parts, and decodes them. The helpers come in pairs that must stay in step: encodedSubject() with
 * decodedSubject(), quoted() with quotedParameter().
 */
#include "platform/MailMessageFile.h"

#include <QByteArray>

#include <map>
#include <sstream>
#include <vector>

namespace ossel {

namespace {

// Base64 characters per line, not counting the line end.
constexpr std::size_t LINE_LENGTH = 76;
// Bytes of text per encoded word, so that a word stays within 75 characters.
constexpr std::size_t WORD_BYTES = 39;
constexpr const char* CRLF = "\r\n";

std::string base64Of(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::optional<std::string> decodeBase64(const std::string& text) {
  // With this option a character outside the base64 alphabet makes the decoding fail; by default
  // Qt would skip it and return altered bytes.
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded.toStdString();
}

// 100 characters become a line of 76 and one of 24. The last line ends in CRLF too, so the
// boundary that write() adds next starts on a line of its own. Empty input gives no line at all.
std::string wrapped(const std::string& base64) {
  std::string lines;
  for (std::size_t at = 0; at < base64.size(); at += LINE_LENGTH) {
    lines += base64.substr(at, LINE_LENGTH);
    lines += CRLF;
  }
  return lines;
}

// UTF-8 bytes after the first of a character have the top bits 10: in the pair C3 A9, C3 starts
// the character and A9 continues it.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The subject as encoded words, each cut at a character boundary, folded one per line.
std::string encodedSubject(const std::string& subject) {
  if (subject.empty()) return {};
  std::string header;
  std::size_t at = 0;
  while (at < subject.size()) {
    // The end moves back while it points into the middle of a character. With 38 letters followed
    // by C3 A9, it starts at 39, on A9, and steps back to 38, so the pair opens the next word. The
    // bound at + 1 keeps at least one byte in each word, so the loop advances even on malformed
    // text.
    std::size_t end = std::min(subject.size(), at + WORD_BYTES);
    while (end < subject.size() && end > at + 1 && isContinuationByte(subject[end])) --end;
    if (!header.empty()) header += std::string(CRLF) + " ";
    // 39 bytes make 52 base64 characters, and the 12 characters around them bring a full word to
    // 64.
    header += "=?UTF-8?B?" + base64Of(subject.substr(at, end - at)) + "?=";
    at = end;
  }
  return header;
}

std::optional<std::string> decodedSubject(const std::string& header) {
  std::string subject;
  std::istringstream words(header);
  std::string word;
  // Splitting at whitespace also undoes the folding, as readHeaders() joins folded lines with
  // their leading space. An empty header has no words and gives an empty subject, which matches
  // what encodedSubject() writes for one.
  while (words >> word) {
    constexpr std::string_view prefix = "=?UTF-8?B?";
    // The length test keeps the prefix and the "?=" from sharing a character, and keeps the
    // subtraction below from wrapping around.
    if (word.rfind(prefix, 0) != 0 || word.size() < prefix.size() + 2 || word.substr(word.size() - 2) != "?=") {
      return std::nullopt;
    }
    const auto text = decodeBase64(word.substr(prefix.size(), word.size() - prefix.size() - 2));
    if (!text) return std::nullopt;
    subject += *text;
  }
  return subject;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The value of `name="..."` inside a header value, unescaped.
std::string quotedParameter(const std::string& value, const std::string& name) {
  const auto start = value.find(name + "=\"");
  if (start == std::string::npos) return {};
  std::string out;
  // The value starts after the name, the equals sign and the opening quote, hence the 2. A
  // backslash stands for the character after it, so an escaped quote does not end the value.
  for (std::size_t at = start + name.size() + 2; at < value.size(); ++at) {
    if (value[at] == '\\' && at + 1 < value.size()) {
      out += value[++at];
    } else if (value[at] == '"') {
      break;
    } else {
      out += value[at];
    }
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // The test is <= so that text ending in a line break yields a last empty line: "a\r\n" gives "a"
  // and "". Both CRLF and a bare LF end a line.
  while (at <= text.size()) {
    const auto end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// One section between two boundary lines, its base64 lines joined without their line ends.
struct Part {
  std::map<std::string, std::string> headers;
  std::string base64;
};

// Header lines (unfolded) from `at` up to the blank line; `at` ends after it.
std::map<std::string, std::string> readHeaders(const std::vector<std::string>& lines, std::size_t& at) {
  std::map<std::string, std::string> headers;
  std::string last;
  for (; at < lines.size() && !lines[at].empty(); ++at) {
    const std::string& line = lines[at];
    // A line that starts with a space or tab continues the header before it. Its leading space is
    // kept, as decodedSubject() needs it between two words.
    if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
      headers[last] += line;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    last = line.substr(0, colon);
    // One space after the colon is dropped if it is there. A header that occurs twice keeps its
    // later value, and names are matched with their exact case.
    headers[last] = line.substr(colon + 1 + (colon + 1 < line.size() && line[colon + 1] == ' ' ? 1 : 0));
  }
  if (at < lines.size()) ++at;
  return headers;
}

}  // namespace

std::string MailMessageFile::write(const MailMessage& message) {
  const std::string boundary = BOUNDARY;
  std::string text = "MIME-Version: 1.0" + std::string(CRLF);
  if (!message.recipient.empty()) text += "To: " + message.recipient + CRLF;
  text += "Subject: " + encodedSubject(message.subject) + CRLF;
  text += "Content-Type: multipart/mixed; boundary=" + quoted(boundary) + CRLF + CRLF;

  text += "--" + boundary + CRLF;
  text += std::string("Content-Type: ") + (message.isHtml ? "text/html" : "text/plain") + "; charset=UTF-8" + CRLF;
  text += "Content-Transfer-Encoding: base64" + std::string(CRLF) + CRLF;
  text += wrapped(base64Of(message.body));
  if (message.attachment) {
    const MailAttachment& file = *message.attachment;
    text += "--" + boundary + CRLF;
    text += "Content-Type: " + file.mimeType + "; name=" + quoted(file.fileName) + CRLF;
    text += "Content-Disposition: attachment; filename=" + quoted(file.fileName) + CRLF;
    text += "Content-Transfer-Encoding: base64" + std::string(CRLF) + CRLF;
    text += wrapped(base64Of(std::string(file.bytes.begin(), file.bytes.end())));
  }
  text += "--" + boundary + "--" + CRLF;
  return text;
}

std::optional<MailMessage> MailMessageFile::read(const std::string& text) {
  const auto lines = linesOf(text);
  std::size_t at = 0;
  auto headers = readHeaders(lines, at);
  // operator[] adds an empty entry for a header that is absent, so a text without these two fails
  // here like one with wrong values.
  if (headers["MIME-Version"] != "1.0" || quotedParameter(headers["Content-Type"], "boundary") != BOUNDARY) {
    return std::nullopt;
  }
  MailMessage message;
  message.recipient = headers["To"];
  const auto subject = decodedSubject(headers["Subject"]);
  if (!subject) return std::nullopt;
  message.subject = *subject;

  const std::string separator = std::string("--") + BOUNDARY;
  std::vector<Part> parts;
  bool closed = false;
  for (; at < lines.size(); ++at) {
    if (lines[at] == separator + "--") {
      closed = true;
      break;
    }
    if (lines[at] == separator) {
      ++at;
      Part part;
      part.headers = readHeaders(lines, at);
      // Standard base64 has neither '-' nor '_', so encoded content cannot look like the boundary
      // line that ends this loop.
      for (; at < lines.size() && lines[at].rfind(separator, 0) != 0; ++at) part.base64 += lines[at];
      parts.push_back(std::move(part));
      // The inner loop stopped on a boundary line. Stepping back lets the outer loop's increment
      // land on it again, so it can open the next part or close the message.
      --at;
    }
  }
  // Without the closing boundary the text was cut short. write() makes one part or two.
  if (!closed || parts.empty() || parts.size() > 2) return std::nullopt;

  const auto body = decodeBase64(parts[0].base64);
  if (!body) return std::nullopt;
  message.body = *body;
  message.isHtml = parts[0].headers["Content-Type"].rfind("text/html", 0) == 0;
  if (parts.size() == 2) {
    Part& file = parts[1];
    const auto bytes = decodeBase64(file.base64);
    if (!bytes) return std::nullopt;
    const std::string& type = file.headers["Content-Type"];
    MailAttachment attachment;
    attachment.bytes = Bytes(bytes->begin(), bytes->end());
    // Drops the name parameter that write() puts after the type; without a semicolon the whole
    // value is taken.
    attachment.mimeType = type.substr(0, type.find(';'));
    attachment.fileName = quotedParameter(file.headers["Content-Disposition"], "filename");
    message.attachment = std::move(attachment);
  }
  return message;
}

}  // namespace ossel
