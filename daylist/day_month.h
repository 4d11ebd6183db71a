#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <type_traits>

namespace kalmora {

// A day of a month and a month of a year as types of their own, so that a
// day passed where a month belongs does not compile. They are not
// std::chrono::day and month, which hold 8 bits and no "every": a note's
// day and month are the file's 16 bits, 0 meaning every day or month, and a
// value no calendar has (13, 32, 300) is kept and simply never matches.
// Numbers become one only when named (TDay{24}); chrono's own convert
// implicitly, as they cannot be swapped either (std::chrono::December).
class TDay {
 public:
  constexpr TDay() = default;
  constexpr explicit TDay(unsigned value) : value_(static_cast<std::uint16_t>(value)) {}
  constexpr TDay(std::chrono::day day) : value_(static_cast<std::uint16_t>(unsigned{day})) {}
  constexpr explicit operator unsigned() const { return value_; }
  // 0: the note shows on every day of its month.
  constexpr bool IsEvery() const { return value_ == 0; }
  // A day that some month has, 1 to 31.
  constexpr bool IsOfSomeMonth() const { return value_ >= 1 && value_ <= 31; }
  friend constexpr auto operator<=>(TDay, TDay) = default;

 private:
  std::uint16_t value_ = 0;
};

class TMonth {
 public:
  constexpr TMonth() = default;
  constexpr explicit TMonth(unsigned value) : value_(static_cast<std::uint16_t>(value)) {}
  constexpr TMonth(std::chrono::month month)
      : value_(static_cast<std::uint16_t>(unsigned{month})) {}
  constexpr explicit operator unsigned() const { return value_; }
  // 0: the note shows in every month.
  constexpr bool IsEvery() const { return value_ == 0; }
  // A month of the calendar, 1 to 12.
  constexpr bool IsOfYear() const { return value_ >= 1 && value_ <= 12; }
  friend constexpr auto operator<=>(TMonth, TMonth) = default;

 private:
  std::uint16_t value_ = 0;
};

constexpr TDay kEveryDay{0};
constexpr TMonth kEveryMonth{0};

// They cost what the 16 bits do: a note is stored in 16 bytes.
static_assert(sizeof(TDay) == 2 && std::is_trivially_copyable_v<TDay>);
static_assert(sizeof(TMonth) == 2 && std::is_trivially_copyable_v<TMonth>);
static_assert(!std::is_convertible_v<TDay, TMonth> && !std::is_convertible_v<TMonth, TDay>);
static_assert(!std::is_convertible_v<int, TDay> && !std::is_convertible_v<int, TMonth>);

}  // namespace kalmora
