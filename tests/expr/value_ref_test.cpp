// Value references: reading and assigning every storage type with the
// runtime's conversions, and the typed comparison of two variables.

#include <cmath>
#include <cstring>

#include "expr_fixture.h"
#include "expr/value_ref.h"

namespace norvane::views::test {
namespace {

// Assigns a double to each storage type and reads it back as text, so both directions of the
// conversion have to agree.
TEST(ValueRefTest, NumbersRoundTripThroughTheirStorage) {
  unsigned char buffer[16] = {};
  struct Case {
    VarType type;
    std::size_t size;
    double assigned;
    std::string_view text;
  };
  // The one- and two-byte integers wrap: 300 - 256 = 44 and -40000 + 65536 = 25536. The long drops
  // its fraction, so -7.9 gives -7, while the decimal rounds -12.345 to two places, away from
  // zero.
  for (const Case& c : std::initializer_list<Case>{
           {VarType::kByte, 1, 300, "44"},
           {VarType::kShort, 2, -40000, "25536"},
           {VarType::kUShort, 2, 65535, "65535"},
           {VarType::kLong, 4, -7.9, "-7"},
           {VarType::kULong, 4, 4294967295.0, "4294967295"},
           {VarType::kSReal, 4, 0.5, "0.5"},
           {VarType::kReal, 8, 0.1, "0.1"},
           {VarType::kDecimal, 4, -12.345, "-12.35"},
           {VarType::kDecimal, 4, 0.0, "0"},
           {VarType::kBFloat4, 4, -3.25, "-3.25"},
           {VarType::kBFloat8, 8, 1234.5, "1234.5"},
           {VarType::kBFloat4, 4, 0.0, "0"},
       }) {
    // Refilled for each case, so that bytes left by the case before cannot pass for a correct
    // result.
    std::memset(buffer, 0xAA, sizeof buffer);
    const ValueRef ref(c.type, buffer, c.size, 2);
    ref.Assign(c.assigned);
    EXPECT_EQ(ref.Text(), c.text) << static_cast<int>(c.type);
  }
}

// The four-byte integers stop at their limits, unlike the shorter ones, which wrap. NaN becomes 0.
TEST(ValueRefTest, IntegersOutOfRangeSaturate) {
  unsigned char buffer[8] = {};
  struct Case {
    VarType type;
    std::size_t size;
    double assigned;
    // This is a signed 32-bit number, so an unsigned long of 4294967295 reads as 2147483647 here
    // while its text shows the full value.
    std::int32_t integer;  // as an expression reads it
    std::string_view text;
  };
  // The smallest integer is written as -2147483647 - 1 because the literal 2147483648 does not fit
  // in an int.
  for (const Case& c : std::initializer_list<Case>{
           {VarType::kLong, 4, 1e20, 2147483647, "2147483647"},
           {VarType::kLong, 4, -1e20, -2147483647 - 1, "-2147483648"},
           {VarType::kLong, 4, std::nan(""), 0, "0"},
           {VarType::kULong, 4, 1e20, 2147483647, "4294967295"},
           {VarType::kULong, 4, -5, 0, "0"},
           {VarType::kReal, 8, -1e20, -2147483647 - 1, "-1e+20"},
       }) {
    const ValueRef ref(c.type, buffer, c.size);
    ref.Assign(c.assigned);
    EXPECT_EQ(ref.Integer(), c.integer) << c.assigned << " as " << static_cast<int>(c.type);
    EXPECT_EQ(ref.Text(), c.text) << c.assigned << " as " << static_cast<int>(c.type);
  }
}

TEST(ValueRefTest, PackedDatesAndTimesReadAsStandardValues) {
  std::uint32_t packed = 0;
  const ValueRef date(VarType::kDate, &packed, 4);
  const int day = DateFromParts(5, 1, 2004);
  date.Assign(day);
  // The year fills the upper 16 bits, the month the next 8 and the day the lowest 8; Integer and
  // Real give the standard day number instead of this packed form.
  EXPECT_EQ(packed, (2004u << 16) | (5u << 8) | 1u);
  EXPECT_EQ(date.Integer(), day);
  EXPECT_DOUBLE_EQ(date.Real(), day);
  // Uses the same four bytes as the date reference, so assigning the time overwrites the date.
  const ValueRef time(VarType::kTime, &packed, 4);
  time.Assign(TimeFromParts(13, 5, 0, 0));
  EXPECT_EQ(time.Integer(), TimeFromParts(13, 5, 0, 0));
  // The shared word still holds the time at this point, so the check that follows depends on Clear
  // writing to it.
  date.Clear();
  EXPECT_TRUE(date.IsZeroOrBlank());
}

TEST(ValueRefTest, TextsOfEachStringType) {
  char string[6], cstring[6], pstring[6];
  const ValueRef s(VarType::kString, string, 6);
  const ValueRef c(VarType::kCString, cstring, 6);
  const ValueRef p(VarType::kPString, pstring, 6);
  // Eight characters go into six bytes of each type, so every one of them has to cut the text.
  for (const ValueRef& ref : {s, c, p}) ref.Assign(std::string_view("abcdefgh"));
  EXPECT_EQ(s.Text(), "abcdef");
  EXPECT_EQ(c.Text(), "abcde");  // room for the NUL
  EXPECT_EQ(p.Text(), "abcde");  // room for the length byte
  // The fixed string pads the number with blanks to its full size; the other two types keep its
  // real length.
  for (const ValueRef& ref : {s, c, p}) ref.Assign(std::int32_t{42});
  EXPECT_EQ(s.Text(), "42    ");
  EXPECT_EQ(c.Text(), "42");
  EXPECT_EQ(p.Text(), "42");
  // The trailing blanks do not disturb reading the text as a number.
  EXPECT_EQ(s.Integer(), 42);
  s.Clear();
  EXPECT_TRUE(s.IsZeroOrBlank());
  EXPECT_EQ(s.Text(), "      ");
}

TEST(ValueRefTest, DynamicTextIsStoredTrimmed) {
  std::string text;
  // The reference writes through to the caller's string, which the checks below read directly.
  const ValueRef ref = ValueRef::Of(text);
  ref.Assign(std::string_view("abc   "));
  EXPECT_EQ(text, "abc");
  ref.Assign(2.5);
  EXPECT_EQ(text, "2.5");
  EXPECT_DOUBLE_EQ(ref.Real(), 2.5);
}

TEST(ValueRefTest, AssignFromConvertsByTheSourceClass) {
  // Five packed bytes hold nine digits, enough for the eight of 1234.5678 at four places.
  unsigned char decimal[5] = {};
  const ValueRef amount(VarType::kDecimal, decimal, 5, 4);
  amount.Assign(std::string_view("1234.5678"));
  char text[12];
  const ValueRef label(VarType::kString, text, sizeof text);
  label.AssignFrom(amount);
  EXPECT_EQ(label.Text(), "1234.5678   ");
  std::int32_t whole = 0;
  // Going to an integer cuts the fraction: 1234.5678 gives 1234, not 1235.
  ValueRef::Of(whole).AssignFrom(amount);
  EXPECT_EQ(whole, 1234);
  double real = 0;
  ValueRef::Of(real).AssignFrom(label);
  EXPECT_DOUBLE_EQ(real, 1234.5678);
  // Texts of the same length are copied; of another length cut or padded.
  char same[12], shorter[4], longer[14];
  ValueRef(VarType::kString, same, sizeof same).AssignFrom(label);
  ValueRef(VarType::kString, shorter, sizeof shorter).AssignFrom(label);
  ValueRef(VarType::kString, longer, sizeof longer).AssignFrom(label);
  // The buffers carry no NUL, so each string is built with an explicit length.
  EXPECT_EQ(std::string(same, sizeof same), "1234.5678   ");
  EXPECT_EQ(std::string(shorter, sizeof shorter), "1234");
  EXPECT_EQ(std::string(longer, sizeof longer), "1234.5678     ");
}

TEST(ValueRefTest, NullReferenceReadsAsNothing) {
  const ValueRef none;
  EXPECT_TRUE(none.is_null());
  EXPECT_EQ(none.Text(), "");
  EXPECT_EQ(none.Integer(), 0);
  EXPECT_TRUE(none.IsZeroOrBlank());
  none.Assign(std::int32_t{5});  // ignored
  // A null address makes the reference null even when a type and a size are given.
  EXPECT_TRUE(ValueRef(VarType::kLong, nullptr, 4).is_null());
}

TEST(ValueRefTest, CompareValuesByClass) {
  // The order of letters depends on the locale, so it is reset first to keep an earlier test from
  // changing the last result.
  ResetLocale();
  std::int32_t a = 5, b = 7;
  // Doubles near 5 are about 9e-16 apart, so this literal is stored as exactly 5 and compares
  // equal to the integer.
  double r = 5.0000000000000001;
  char s1[5], s2[3];
  const ValueRef t1(VarType::kString, s1, 5), t2(VarType::kString, s2, 3);
  // The fields differ in length, five characters against three, so equality here needs the shorter
  // one to count as blank padded.
  t1.Assign(std::string_view("ab"));
  t2.Assign(std::string_view("ab"));
  EXPECT_EQ(CompareValues(ValueRef::Of(a), ValueRef::Of(b)), -1);
  EXPECT_EQ(CompareValues(ValueRef::Of(a), ValueRef::Of(r)), 0);
  EXPECT_EQ(CompareValues(t1, t2), 0);  // blank padded
  t2.Assign(std::string_view("B"));
  EXPECT_EQ(CompareValues(t1, t2), 1);  // 'a' sorts after 'B' by default
}

}  // namespace
}  // namespace norvane::views::test
