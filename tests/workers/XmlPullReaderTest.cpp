#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "StoreTestFixture.h"
#include "utils/XmlPullReader.h"

namespace ossel {
namespace {

// Every event of a reading as text: "<name a=v>", "</name>", then "end" or
// "refused"; the kind of the refusal in `refusal`.
std::vector<std::string> eventsOf(XmlPullReader& reader, XmlPullReader::Refusal* refusal = nullptr) {
  std::vector<std::string> events;
  while (true) {
    switch (reader.next()) {
      case XmlPullReader::Event::StartElement: {
        std::string event = "<" + std::string(reader.name());
        for (const auto& attribute : reader.attributes()) {
          event += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
        }
        events.push_back(event + ">");
        break;
      }
      case XmlPullReader::Event::EndElement:
        events.push_back("</" + std::string(reader.name()) + ">");
        break;
      case XmlPullReader::Event::EndOfDocument:
        events.emplace_back("end");
        if (refusal != nullptr) *refusal = reader.refusalKind();
        return events;
      case XmlPullReader::Event::Refused:
        EXPECT_FALSE(reader.refusal().empty());
        events.emplace_back("refused");
        if (refusal != nullptr) *refusal = reader.refusalKind();
        return events;
    }
  }
}

std::vector<std::string> eventsOf(const std::string& text) {
  XmlPullReader reader(text);
  return eventsOf(reader);
}

TEST(XmlPullReaderTest, ElementsComeInDocumentOrderWithTheirDecodedAttributes) {
  EXPECT_EQ(eventsOf("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- export -->\n"
                     "<a x=\"1 &amp; &lt;2&gt; &quot;&apos;\" y='&#x41;&#66;&#xA;'>\n  text &amp; more"
                     "<![CDATA[ <not/> ]]><?pi here?><b/><c z = \"tab\tline\r\nend\"></c></a>\n<!-- after -->"),
            (std::vector<std::string>{"<a x=1 & <2> \"' y=AB\n>", "<b>", "</b>", "<c z=tab line end>", "</c>", "</a>",
                                      "end"}));
}

// What is not well-formed, or not what an Infobase may hold, is refused.
TEST(XmlPullReaderTest, MalformedAndForbiddenDocumentsAreRefused) {
  for (const char* text : {
           "",                                   // no element
           "<a>",                                // does not end
           "<a></b>",                            // end tag of another element
           "<a/><b/>",                           // two roots
           "text<a/>",                           // text before the root
           "<a x=1/>",                           // unquoted
           "<a x=\"1\" x=\"2\"/>",               // twice
           "<a x=\"1\"y=\"2\"/>",                // no blank between
           "<a x=\"&nbsp;\"/>",                  // an entity no DTD declares
           "<a x=\"&#0;\"/>",                    // no character
           "<a x=\"&#xD800;\"/>",                // a surrogate
           "<a x=\"<\"/>",                       // a "<" in a value
           "<a>&bogus;</a>",                     // in text too
           "<a><?xml version=\"1.0\"?></a>",     // a declaration that is not at the start
           "<!DOCTYPE a><a/>",                   // a document type
           "<a><!DOCTYPE a></a>",                // anywhere
           "<1a/>",                              // a name may not start with a digit
           "<a x=\"1\"></a",                     // an end tag that does not end
           "<a><!-- open </a>",                  // a comment that does not end
       }) {
    SCOPED_TRACE(text);
    const auto events = eventsOf(text);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "refused");
  }
  const std::string withNul("<a>\0</a>", 8);
  XmlPullReader nul(withNul);
  EXPECT_EQ(eventsOf(nul).back(), "refused");
}

TEST(XmlPullReaderTest, NestingDeeperThanTheLimitIsRefused) {
  XmlPullReader shallow("<a><b><c/></b></a>", 3);
  EXPECT_EQ(eventsOf(shallow).back(), "end");
  XmlPullReader deep("<a><b><c><d/></c></b></a>", 3);
  EXPECT_EQ(eventsOf(deep).back(), "refused");
}

// A file is read a chunk at a time: elements and references that straddle the chunks
// read as they do from the whole text, and a file that cannot be read says so.
TEST(XmlPullReaderTest, AFileReadsAsItsTextDoesAcrossItsChunks) {
  const storetest::TemporaryFolder folder;
  std::string text = "<ossel>";
  for (int i = 0; i < 30000; ++i) {
    text += "\n  <item name=\"" + std::to_string(i) + " &amp; &#x1F600; " + std::string(static_cast<std::size_t>(i % 97), 'x') +
            "\" n=\"" + std::to_string(i) + "\"/>";
  }
  text += "\n</ossel>";
  const auto file = folder.path() / "big.xml";
  std::ofstream(file, std::ios::binary) << text;
  XmlPullReader fromText(text);
  XmlPullReader fromFile(XmlPullReader::File{file});
  const auto events = eventsOf(fromFile);
  EXPECT_GT(text.size(), std::size_t{2} << 20);
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(events, eventsOf(fromText));

  XmlPullReader::Refusal refusal = XmlPullReader::Refusal::None;
  XmlPullReader missing(XmlPullReader::File{folder.path() / "missing.xml"});
  EXPECT_EQ(eventsOf(missing, &refusal).back(), "refused");
  EXPECT_EQ(refusal, XmlPullReader::Refusal::Unreadable);
}

}  // namespace
}  // namespace ossel
