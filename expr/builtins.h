#pragma once
// The built-in functions of the expression language: identity, name,
// argument counts and result class.

#include <cstdint>
#include <string_view>

#include "expr/types.h"

namespace norvane::views {

enum class BuiltIn : std::uint8_t {
  kAbs, kAcos, kAge, kAll, kAsin, kAtan, kBand, kBor, kBshift, kBxor, kCenter,
  kChoose, kChr, kClip, kClock, kCos, kDate, kDay, kDeformat, kFormat, kGetIni,
  kInList, kInRange, kInString, kInt, kLeft, kLen, kLog10, kLogE, kLongPath,
  kLower, kMatch, kMemory, kMonth, kNull, kNumeric, kPath, kRandom, kRight,
  kRound, kShortPath, kSin, kSql, kSqrt, kStrPos, kSub, kTan, kToday, kUpper,
  kVal, kYear,
};

struct BuiltInInfo {
  std::string_view name;
  BuiltIn id;
  int min_arguments;
  int max_arguments;
  ValueClass result;
};

inline constexpr int kMaxArguments = 25;

// The function of that name (compared without regard to case), or null.
const BuiltInInfo* FindBuiltIn(std::string_view name);
const BuiltInInfo& BuiltInInfoOf(BuiltIn id);

}  // namespace norvane::views
