/*
 * Holds the table that ties each built-in function to its name, argument limits and result class.
 * FindBuiltIn searches it by name while BuiltInInfoOf indexes it by enumerator, so the rows must
 * stand in the order of the enumeration, which a compile-time check enforces. The data is
 * constant, so threads share it without locking.
 */
#include "expr/builtins.h"

#include <array>

#include "text/locale.h"

namespace norvane::views {

namespace {

using enum BuiltIn;
// Short forms for the last column of the rows. A row such as AGE with 1, 2 and kString takes one
// or two arguments and yields text.
constexpr ValueClass kReal = ValueClass::kReal;
constexpr ValueClass kInteger = ValueClass::kInteger;
constexpr ValueClass kString = ValueClass::kString;

// In the order of the BuiltIn enumeration.
constexpr std::array kBuiltIns = {
    BuiltInInfo{"ABS", kAbs, 1, 1, kReal},
    BuiltInInfo{"ACOS", kAcos, 1, 1, kReal},
    BuiltInInfo{"AGE", kAge, 1, 2, kString},
    BuiltInInfo{"ALL", kAll, 1, 2, kString},
    BuiltInInfo{"ASIN", kAsin, 1, 1, kReal},
    BuiltInInfo{"ATAN", kAtan, 1, 1, kReal},
    BuiltInInfo{"BAND", kBand, 2, 2, kInteger},
    BuiltInInfo{"BOR", kBor, 2, 2, kInteger},
    BuiltInInfo{"BSHIFT", kBshift, 2, 2, kInteger},
    BuiltInInfo{"BXOR", kBxor, 2, 2, kInteger},
    BuiltInInfo{"CENTER", kCenter, 1, 2, kString},
    BuiltInInfo{"CHOOSE", kChoose, 1, kMaxArguments, kString},
    BuiltInInfo{"CHR", kChr, 1, 1, kString},
    BuiltInInfo{"CLIP", kClip, 1, 1, kString},
    BuiltInInfo{"CLOCK", kClock, 0, 0, kInteger},
    BuiltInInfo{"COS", kCos, 1, 1, kReal},
    BuiltInInfo{"DATE", kDate, 3, 3, kInteger},
    BuiltInInfo{"DAY", kDay, 1, 1, kInteger},
    BuiltInInfo{"DEFORMAT", kDeformat, 1, 2, kString},
    BuiltInInfo{"FORMAT", kFormat, 1, 2, kString},
    BuiltInInfo{"GETINI", kGetIni, 1, 4, kString},
    BuiltInInfo{"INLIST", kInList, 1, kMaxArguments, kInteger},
    BuiltInInfo{"INRANGE", kInRange, 3, 3, kInteger},
    BuiltInInfo{"INSTRING", kInString, 2, 4, kInteger},
    BuiltInInfo{"INT", kInt, 1, 1, kInteger},
    BuiltInInfo{"LEFT", kLeft, 1, 2, kString},
    BuiltInInfo{"LEN", kLen, 1, 1, kInteger},
    BuiltInInfo{"LOG10", kLog10, 1, 1, kReal},
    BuiltInInfo{"LOGE", kLogE, 1, 1, kReal},
    BuiltInInfo{"LONGPATH", kLongPath, 0, 1, kString},
    BuiltInInfo{"LOWER", kLower, 1, 1, kString},
    BuiltInInfo{"MATCH", kMatch, 2, 3, kInteger},
    BuiltInInfo{"MEMORY", kMemory, 1, 1, kInteger},
    BuiltInInfo{"MONTH", kMonth, 1, 1, kInteger},
    BuiltInInfo{"NULL", kNull, 1, 1, kInteger},
    BuiltInInfo{"NUMERIC", kNumeric, 1, 1, kInteger},
    BuiltInInfo{"PATH", kPath, 0, 1, kString},
    BuiltInInfo{"RANDOM", kRandom, 2, 2, kInteger},
    BuiltInInfo{"RIGHT", kRight, 1, 2, kString},
    BuiltInInfo{"ROUND", kRound, 1, 2, kReal},
    BuiltInInfo{"SHORTPATH", kShortPath, 0, 1, kString},
    BuiltInInfo{"SIN", kSin, 1, 1, kReal},
    BuiltInInfo{"SQL", kSql, 0, 0, ValueClass::kLogical},
    BuiltInInfo{"SQRT", kSqrt, 1, 1, kReal},
    BuiltInInfo{"STRPOS", kStrPos, 2, 3, kInteger},
    BuiltInInfo{"SUB", kSub, 1, 3, kString},
    BuiltInInfo{"TAN", kTan, 1, 1, kReal},
    BuiltInInfo{"TODAY", kToday, 0, 0, kInteger},
    BuiltInInfo{"UPPER", kUpper, 1, 1, kString},
    BuiltInInfo{"VAL", kVal, 1, 1, kInteger},
    BuiltInInfo{"YEAR", kYear, 1, 1, kInteger},
};

// Compares each row's id with its index. Were the rows of SIN and SQL swapped, the index of kSin
// would hold kSql and the result would be false.
constexpr bool InEnumerationOrder() {
  for (std::size_t i = 0; i < kBuiltIns.size(); ++i) {
    if (static_cast<std::size_t>(kBuiltIns[i].id) != i) return false;
  }
  return true;
}
// Stops the build when a row is out of place; otherwise BuiltInInfoOf would hand back another
// function's limits and class.
static_assert(InEnumerationOrder());

}  // namespace

// A linear search over whole names, so LEF does not find LEFT. The pointer leads into the static
// table and stays valid for the whole run, which lets a SymbolEntry keep it.
const BuiltInInfo* FindBuiltIn(std::string_view name) {
  for (const BuiltInInfo& info : kBuiltIns) {
    if (CollateCompare(name, info.name, CaseMode::kIgnoreCase) == 0) return &info;
  }
  return nullptr;
}

// No range check is made: the id must be one of the enumerators.
const BuiltInInfo& BuiltInInfoOf(BuiltIn id) { return kBuiltIns[static_cast<std::size_t>(id)]; }

}  // namespace norvane::views
