// Reading JSON texts with a bound on their nesting.
#include <gtest/gtest.h>

#include <string>

#include "platform/JsonText.h"

namespace ossel {
namespace {

// Three levels give [[[]]], or just [[[ when not closed, which is never valid JSON.
std::string nestedArrays(std::size_t levels, bool closed = true) {
  return std::string(levels, '[') + (closed ? std::string(levels, ']') : std::string());
}

TEST(JsonTextTest, TextsNestedBeyondTheLimitReadAsNoValueWhateverTheirStrings) {
  constexpr std::size_t LIMIT = JsonText::MAX_DEPTH;
  // Brackets inside a string are text and must not count as nesting.
  const std::string quotedBrackets = "[\"" + std::string(5000, '[') + "\"]";
  // The escaped quote does not end the string, so the four brackets after it are still text.
  const std::string escapedQuote = R"(["a\"[[[[", {"k": [1]}])";
  struct Case {
    std::string text;
    JsonText::Status status;
  };
  // Depth is judged before validity: a run of { is never valid, yet it is NotJson at LIMIT and
  // TooDeep one level further.
  const Case cases[] = {
      {"[0,2]", JsonText::Status::Read},
      {nestedArrays(LIMIT), JsonText::Status::Read},
      {nestedArrays(LIMIT + 1), JsonText::Status::TooDeep},
      {nestedArrays(400000), JsonText::Status::TooDeep},
      {nestedArrays(400000, false), JsonText::Status::TooDeep},
      {std::string(LIMIT, '{') + "}", JsonText::Status::NotJson},
      {std::string(LIMIT + 1, '{'), JsonText::Status::TooDeep},
      {quotedBrackets, JsonText::Status::Read},
      {escapedQuote, JsonText::Status::Read},
      {"1,2", JsonText::Status::NotJson},
      {"", JsonText::Status::NotJson},
  };
  for (const Case& c : cases) {
    const auto result = JsonText::read(c.text, "a test text");
    EXPECT_EQ(result.status, c.status) << c.text.substr(0, 40);
    // The value is null unless the text was read. This holds for the table because none of its
    // texts is a JSON null.
    EXPECT_EQ(result.status == JsonText::Status::Read, !result.value.is_null()) << c.text.substr(0, 40);
    EXPECT_EQ(JsonText::parse(c.text, "a test text").has_value(), c.status == JsonText::Status::Read);
  }
  EXPECT_EQ(JsonText::read(quotedBrackets, "x").value[0].get<std::string>().size(), 5000U);
}

}  // namespace
}  // namespace ossel
