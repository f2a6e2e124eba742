#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/Value.h"

namespace ossel {

// Numbers from files and messages into the integers they become. A number that does
// not fit the integer (1e20 into 32 bits, -1 into an unsigned, NaN, infinity) is
// refused instead of converted, which would be undefined for a real number and a
// silent wrap for a wider integer; a real that fits is cut toward zero.
class IntegerFit {
 public:
  // Nothing when the value is not a number or does not fit.
  template <std::integral Integer>
  [[nodiscard]] static std::optional<Integer> of(const Value& value) {
    using Limits = std::numeric_limits<Integer>;
    if (value.is_number_unsigned()) {
      const std::uint64_t number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
      return static_cast<Integer>(number);
    }
    if (value.is_number_integer()) {
      const std::int64_t number = value.get<std::int64_t>();
      if constexpr (Limits::is_signed) {
        if (number < static_cast<std::int64_t>(Limits::min())) return std::nullopt;
      } else if (number < 0) {
        return std::nullopt;
      }
      if (number > 0 && static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(Limits::max())) {
        return std::nullopt;
      }
      return static_cast<Integer>(number);
    }
    if (value.is_number_float()) {
      const double number = std::trunc(value.get<double>());
      // 2^digits is the first whole number past the type's range on each side that a
      // double holds exactly.
      const double bound = std::ldexp(1.0, Limits::digits);
      const double lowest = Limits::is_signed ? -bound : 0.0;
      if (!(number >= lowest && number < bound)) return std::nullopt;  // NaN fails too
      return static_cast<Integer>(number);
    }
    return std::nullopt;
  }

  // The number held at the type's ends (1e20 into 32 bits is the largest int), for a
  // flag or setting whose reading must keep the number's sign and size; nothing when
  // the value is not a number.
  template <std::integral Integer>
  [[nodiscard]] static std::optional<Integer> clamped(const Value& value) {
    if (const auto fit = of<Integer>(value)) return fit;
    using Limits = std::numeric_limits<Integer>;
    if (value.is_number_unsigned()) return Limits::max();
    if (value.is_number_integer()) return value.get<std::int64_t>() < 0 ? Limits::min() : Limits::max();
    if (value.is_number_float() && !std::isnan(value.get<double>())) {
      return value.get<double>() < 0 ? Limits::min() : Limits::max();
    }
    return std::nullopt;
  }

  // The sum, held at the type's ends instead of overflowing.
  [[nodiscard]] static std::int32_t addClamped(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
  }
};

}  // namespace ossel
