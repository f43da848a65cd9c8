/*
 * Carries out the built-in functions for the evaluator, with one entry point per result class:
 * CallInteger, CallReal and CallText. Each wraps the call node in Arguments, which evaluates an
 * argument only when asked, converts it to the wanted type and fills in a default for a missing
 * one. Evaluating an argument runs back into the evaluator, so calls can nest. Argument counts are
 * not checked here against the table of built-ins.
 */
#include "expr/functions.h"

#include <cmath>
#include <limits>

#include "platform/text_rules.h"
#include "text/dates.h"
#include "expr/convert.h"
#include "expr/error.h"
#include "expr/eval.h"
#include "expr/match.h"
#include "expr/system.h"
#include "expr/random.h"
#include "expr/regex.h"
#include "expr/strings.h"
#include "text/locale.h"
#include "text/pictures.h"

namespace norvane::views {

namespace {

constexpr std::string_view kDefaultPicture = "S255";

// The arguments of one call, with the defaults of missing ones.
class Arguments {
 public:
  // Keeps a reference, so the node must outlive this object. Nothing is cached: asking for an
  // argument twice evaluates it twice, which matters for one that contains RANDOM.
  explicit Arguments(const ExprNode& call) : call_(call) {}

  bool Given(std::size_t i) const { return call_.operand(i) != nullptr; }
  std::size_t GivenCount() const {
    std::size_t count = 0;
    while (Given(count)) ++count;
    return count;
  }
  double Real(std::size_t i, double fallback = 0.0) const {
    return Given(i) ? EvaluateAsReal(*call_.operand(i)) : fallback;
  }
  std::int32_t Integer(std::size_t i, std::int32_t fallback = 0) const {
    return Given(i) ? EvaluateAsInteger(*call_.operand(i)) : fallback;
  }
  std::string Text(std::size_t i, std::string_view fallback = {}) const {
    return Given(i) ? EvaluateAsString(*call_.operand(i)) : std::string(fallback);
  }
  std::string_view TextView(std::size_t i, std::string& scratch) const {
    // The view may point into scratch, so two views in use together need two scratch strings.
    return Given(i) ? EvaluateText(*call_.operand(i), scratch) : std::string_view();
  }

 private:
  const ExprNode& call_;
};

std::int32_t BitShift(std::int32_t value, std::int32_t count) {
  // Shifted as unsigned, so a right shift of a negative value brings in zeros: BSHIFT(-1, -28) is
  // 15.
  const auto bits = static_cast<std::uint32_t>(value);
  // C++ leaves shifts by the full width or more undefined. The lower bound also keeps -count from
  // overflowing for the smallest integer.
  if (count >= 32 || count <= -32) return 0;
  if (count >= 0) return static_cast<std::int32_t>(bits << count);
  return static_cast<std::int32_t>(bits >> -count);
}

std::int32_t InList(const Arguments& args) {
  std::string value_scratch, item_scratch;
  const std::string_view value = args.TextView(0, value_scratch);
  const std::size_t count = args.GivenCount();
  // Argument 0 is the value sought, so i is already the 1-based position of the item, and the
  // first match wins. item_scratch can be reused because each view is done with before the next.
  for (std::size_t i = 1; i < count; ++i) {
    if (CompareTexts(value, args.TextView(i, item_scratch)) == 0) return static_cast<std::int32_t>(i);
  }
  return 0;
}

std::string Choose(const Arguments& args) {
  const std::int32_t index = args.Integer(0);
  const auto values = static_cast<std::int32_t>(args.GivenCount()) - 1;
  if (values == 0) return index != 0 ? "1" : "0";
  // An index outside the list picks the last value: CHOOSE(5, 'a', 'b') and CHOOSE(0, 'a', 'b')
  // both give b. Values not picked are never evaluated.
  return args.Text(index >= 1 && index <= values ? index : values);
}

std::int32_t InStringCall(const Arguments& args) {
  std::string substring_scratch, text_scratch;
  const std::string_view substring = args.TextView(0, substring_scratch);
  const std::string_view text = args.TextView(1, text_scratch);
  // The step defaults to the length of the text sought: 3 for a text of 3 characters.
  const std::int32_t step = args.Integer(2, static_cast<std::int32_t>(substring.size()));
  return InString(substring, text, step, args.Integer(3, 1));
}

// LEFT, RIGHT and CENTER: a text and a width that defaults to the text's length.
std::string Justify(const Arguments& args, std::string (*justify)(std::string_view, std::int64_t)) {
  std::string scratch;
  const std::string_view text = args.TextView(0, scratch);
  return justify(text, args.Integer(1, static_cast<std::int32_t>(text.size())));
}

std::string SubCall(const Arguments& args) {
  std::string scratch;
  const std::string_view text = args.TextView(0, scratch);
  const std::int64_t length = args.Given(2) ? args.Integer(2) : std::numeric_limits<std::int64_t>::max();
  return std::string(Substring(text, args.Integer(1, 1), length));
}

std::string FormatCall(const Arguments& args) {
  const Picture picture = CompilePicture(args.Text(1, kDefaultPicture));
  return FormatValue(picture, args.Text(0));
}

std::string DeformatCall(const Arguments& args) {
  const Picture picture = CompilePicture(args.Text(1, kDefaultPicture));
  return DeformatText(picture, args.Text(0));
}

std::string GetIniCall(const Arguments& args) {
  if (args.GivenCount() < 2) return {};
  return SettingsValue(platform::TrimRight(args.Text(0)), platform::TrimRight(args.Text(1)), platform::TrimRight(args.Text(2)),
                       platform::TrimRight(args.Text(3)));
}

int DatePart(std::int32_t date, int DateParts::*part) { return PartsFromDate(date).*part; }

}  // namespace

double RoundToOrder(double value, double order) {
  if (value == 0.0 || order == 0.0) return 0.0;
  // With a negative order or a non-finite input there is nothing to round to, so the value comes
  // back unchanged.
  if (order < 0.0 || !std::isfinite(order) || !std::isfinite(value)) return value;
  // Only the power of ten at or below the order counts: 50 gives exponent 1, so 1234 rounds to
  // 1230.
  int exponent = static_cast<int>(std::floor(std::log10(order)));
  // log10 can land just beside a whole number, so that 1000 might floor to 2. Comparing with the
  // neighbouring powers puts the exponent right in either direction.
  if (RealsEqual(std::pow(10.0, exponent + 1), order)) {
    ++exponent;
  } else if (std::pow(10.0, exponent) > order && !RealsEqual(std::pow(10.0, exponent), order)) {
    --exponent;
  }
  // Ties move away from zero: 2.5 becomes 3 and -2.5 becomes -3, as trunc cuts toward zero after
  // the half is applied.
  auto half_away = [](double q) { return std::trunc(q + (q < 0 ? -0.5 : 0.5)); };
  if (exponent < 0) {
    // Scaling up by an exact power of ten keeps 2.345 at 234.5 (division by 0.01 would not).
    const double scale = std::pow(10.0, -exponent);
    if (!std::isfinite(scale)) return value;  // below the smallest representable power
    return half_away(value * scale) / scale;
  }
  const double power = std::pow(10.0, exponent);
  return half_away(value / power) * power;
}

// Picks the unit by the size of the age: days up to 60 days, then completed months up to 24, then
// completed years.
std::string AgeText(std::int32_t birth, std::int32_t base) {
  const DateParts base_parts = PartsFromDate(base);
  // A birth after the base date is taken to lie a century earlier: 15 March 2045 seen from 1 June
  // 2024 becomes 1945 and gives 79 YRS.
  if (birth > base) {
    const DateParts parts = PartsFromDate(birth);
    birth = parts.year == 0 ? -1 : DateFromParts(parts.month, parts.day, parts.year - 100);
  }
  const DateParts birth_parts = PartsFromDate(birth);
  // A year of 0 is treated as no date. That, or a birth still later than the base after the shift,
  // gives 255 asterisks.
  if (birth > base || birth_parts.year == 0 || base_parts.year == 0) return std::string(255, '*');
  const std::int32_t days = base - birth;
  if (days <= 60) return std::to_string(days) + " DAYS";
  // A month counts once its day is reached: 31 January to 30 April is 3 - 1 = 2 months.
  const int months = (base_parts.year - birth_parts.year) * 12 + (base_parts.month - birth_parts.month) -
                     (base_parts.day < birth_parts.day ? 1 : 0);
  if (months <= 24) return std::to_string(months) + " MOS";
  // 10 May 2000 to 9 May 2024 gives 24 - 1 = 23 years.
  const bool before_birthday = base_parts.month < birth_parts.month ||
                               (base_parts.month == birth_parts.month && base_parts.day < birth_parts.day);
  return std::to_string(base_parts.year - birth_parts.year - (before_birthday ? 1 : 0)) + " YRS";
}

std::int32_t CallInteger(const ExprNode& call) {
  const Arguments args(call);
  std::string scratch_a, scratch_b;
  switch (call.function) {
    case BuiltIn::kBand: return args.Integer(0) & args.Integer(1);
    case BuiltIn::kBor: return args.Integer(0) | args.Integer(1);
    case BuiltIn::kBxor: return args.Integer(0) ^ args.Integer(1);
    case BuiltIn::kBshift: return BitShift(args.Integer(0), args.Integer(1));
    case BuiltIn::kClock: return Clock();
    case BuiltIn::kToday: return Today();
    case BuiltIn::kDate: return DateFromParts(args.Integer(0), args.Integer(1), args.Integer(2));
    case BuiltIn::kDay: return DatePart(args.Integer(0), &DateParts::day);
    case BuiltIn::kMonth: return DatePart(args.Integer(0), &DateParts::month);
    case BuiltIn::kYear: return DatePart(args.Integer(0), &DateParts::year);
    case BuiltIn::kInList: return InList(args);
    case BuiltIn::kInRange: {
      const double value = args.Real(0);
      // Both ends belong to the range, within the tolerance of CompareReals. The upper bound is
      // not evaluated when the value lies below the lower one.
      return CompareReals(args.Real(1), value) <= 0 && CompareReals(value, args.Real(2)) <= 0;
    }
    case BuiltIn::kInString: return InStringCall(args);
    case BuiltIn::kInt: return args.Integer(0);
    case BuiltIn::kLen: return static_cast<std::int32_t>(args.TextView(0, scratch_a).size());
    case BuiltIn::kMatch:
      return MatchText(args.TextView(0, scratch_a), args.TextView(1, scratch_b),
                       args.Integer(2, kMatchWildcard));
    case BuiltIn::kMemory:
      RaiseExprError(kInvalidExpressionError);
      return 0;
    case BuiltIn::kNull: return args.Integer(0) == 0;
    case BuiltIn::kNumeric: return IsCompleteNumber(args.TextView(0, scratch_a));
    case BuiltIn::kRandom: return RandomBetween(args.Integer(0), args.Integer(1));
    case BuiltIn::kStrPos:
      return RegexPosition(args.TextView(0, scratch_a), args.TextView(1, scratch_b), args.Integer(2) != 0);
    case BuiltIn::kVal: {
      const std::string_view text = args.TextView(0, scratch_a);
      // Through unsigned char, a byte above 127 gives 128 to 255 and not a negative number.
      return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    }
    default:  // SQL: no value here
      return 0;
  }
}

double CallReal(const ExprNode& call) {
  const Arguments args(call);
  // Read before the switch, as every function of class real takes at least one argument. Values
  // outside a function's domain raise no expression error; SQRT(-1) is NaN.
  const double x = args.Real(0);
  switch (call.function) {
    case BuiltIn::kAbs: return std::fabs(x);
    case BuiltIn::kAcos: return std::acos(x);
    case BuiltIn::kAsin: return std::asin(x);
    case BuiltIn::kAtan: return std::atan(x);
    case BuiltIn::kCos: return std::cos(x);
    case BuiltIn::kSin: return std::sin(x);
    case BuiltIn::kTan: return std::tan(x);
    case BuiltIn::kLog10: return std::log10(x);
    case BuiltIn::kLogE: return std::log(x);
    case BuiltIn::kSqrt: return std::sqrt(x);
    // Without an order it rounds to whole numbers: ROUND(2.5) is 3.
    case BuiltIn::kRound: return RoundToOrder(x, args.Real(1, 1.0));
    default: return 0.0;
  }
}

std::string CallText(const ExprNode& call) {
  const Arguments args(call);
  std::string scratch;
  switch (call.function) {
    case BuiltIn::kAge: return AgeText(args.Integer(0), args.Integer(1, Today()));
    case BuiltIn::kAll: return RepeatToLength(args.TextView(0, scratch), args.Integer(1, 255));
    case BuiltIn::kCenter: return Justify(args, Center);
    case BuiltIn::kLeft: return Justify(args, LeftJustify);
    case BuiltIn::kRight: return Justify(args, RightJustify);
    case BuiltIn::kChoose: return Choose(args);
    // The cast keeps the low 8 bits, so CHR(321) gives the same byte as CHR(65).
    case BuiltIn::kChr: return std::string(1, static_cast<char>(args.Integer(0)));
    case BuiltIn::kClip: return std::string(platform::TrimRight(args.TextView(0, scratch)));
    case BuiltIn::kDeformat: return DeformatCall(args);
    case BuiltIn::kFormat: return FormatCall(args);
    case BuiltIn::kGetIni: return GetIniCall(args);
    case BuiltIn::kLower: return ToLower(args.TextView(0, scratch));
    case BuiltIn::kUpper: return ToUpper(args.TextView(0, scratch));
    case BuiltIn::kLongPath: return LongPath(platform::TrimRight(args.Text(0)));
    // PATH and SHORTPATH give the same result; a missing argument is passed on as an empty text.
    case BuiltIn::kPath:
    case BuiltIn::kShortPath: return ShortPath(platform::TrimRight(args.Text(0)));
    case BuiltIn::kSub: return SubCall(args);
    default: return {};
  }
}

}  // namespace norvane::views
