// Numbers from files and messages into fixed-width integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/IntegerFit.h"

namespace ossel {
namespace {

// A number is cut toward zero first and then checked against the range, so -0.5 fits unsigned as 0
// while -7 does not. Text, booleans and null are no numbers here, not even "12".
TEST(IntegerFitTest, NumbersThatDoNotFitAreRefusedAndRealsAreCutTowardZero) {
  using std::nullopt;
  constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
  constexpr double INFINITE = std::numeric_limits<double>::infinity();
  struct Case {
    Value value;
    std::optional<std::int32_t> asInt32;
    std::optional<unsigned> asUnsigned;
    std::optional<std::int64_t> asInt64;
  };
  // The values sit on both sides of each limit. 2147483647.5 is cut to the largest int32 and fits,
  // while 2147483648.0 is one too many. 9223372036854775808.0 is one past the largest int64, which
  // a double cannot hold exactly; a check against that limit rounded to a double could let it
  // through.
  const Case cases[] = {
      {7, 7, 7U, 7},
      {-7, -7, nullopt, -7},
      {2147483647, 2147483647, 2147483647U, 2147483647},
      {2147483648LL, nullopt, 2147483648U, 2147483648LL},
      {-2147483648LL, std::numeric_limits<std::int32_t>::min(), nullopt, -2147483648LL},
      {-2147483649LL, nullopt, nullopt, -2147483649LL},
      {4294967296ULL, nullopt, nullopt, 4294967296LL},
      {std::numeric_limits<std::uint64_t>::max(), nullopt, nullopt, nullopt},
      {12.9, 12, 12U, 12},
      {-12.9, -12, nullopt, -12},
      {-0.5, 0, 0U, 0},
      {2147483647.5, 2147483647, 2147483647U, 2147483647},
      {2147483648.0, nullopt, 2147483648U, 2147483648LL},
      {-2147483648.9, std::numeric_limits<std::int32_t>::min(), nullopt, -2147483648LL},
      {1e20, nullopt, nullopt, nullopt},
      {-1e20, nullopt, nullopt, nullopt},
      {9223372036854775808.0, nullopt, nullopt, nullopt},
      {NOT_A_NUMBER, nullopt, nullopt, nullopt},
      {INFINITE, nullopt, nullopt, nullopt},
      {"12", nullopt, nullopt, nullopt},
      {true, nullopt, nullopt, nullopt},
      {nullptr, nullopt, nullopt, nullopt},
  };
  for (const Case& c : cases) {
    // dump writes NaN and infinity as null, so a failure in those rows shows null.
    EXPECT_EQ(IntegerFit::of<std::int32_t>(c.value), c.asInt32) << c.value.dump();
    EXPECT_EQ(IntegerFit::of<unsigned>(c.value), c.asUnsigned) << c.value.dump();
    EXPECT_EQ(IntegerFit::of<std::int64_t>(c.value), c.asInt64) << c.value.dump();
  }
  // Held at the ends instead, keeping the sign; still nothing for what is no number.
  constexpr std::int32_t LARGEST = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t SMALLEST = std::numeric_limits<std::int32_t>::min();
  // Infinity has a sign and so goes to an end, although the exact conversion above refuses it; NaN
  // has no side to go to.
  const std::pair<Value, std::optional<std::int32_t>> clampedCases[] = {
      {7, 7},
      {12.9, 12},
      {1e20, LARGEST},
      {-1e20, SMALLEST},
      {2147483648LL, LARGEST},
      {-2147483649LL, SMALLEST},
      {std::numeric_limits<std::uint64_t>::max(), LARGEST},
      {INFINITE, LARGEST},
      {NOT_A_NUMBER, nullopt},
      {"12", nullopt},
      {true, nullopt},
  };
  for (const auto& [value, expected] : clampedCases) {
    EXPECT_EQ(IntegerFit::clamped<std::int32_t>(value), expected) << value.dump();
  }
  // The lower end for unsigned is 0, so -3 must not wrap to a huge number.
  EXPECT_EQ(IntegerFit::clamped<unsigned>(Value(-3)), 0U);

  // A plain int addition would overflow here, which is undefined; the sum stays at the limit
  // instead.
  EXPECT_EQ(IntegerFit::addClamped(std::numeric_limits<std::int32_t>::max(), 1),
            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(IntegerFit::addClamped(std::numeric_limits<std::int32_t>::min(), -5),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(IntegerFit::addClamped(40, 2), 42);
}

}  // namespace
}  // namespace ossel
