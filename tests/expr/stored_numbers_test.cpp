// Stored numbers: an expression assignment and a delimited import write the
// same bytes for the same value, in every real and packed decimal format.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/delimited_record.h"
#include "drivers/record_fields.h"
#include "expr/value_ref.h"

namespace norvane::views::test {
namespace {

using drivers::FieldType;

// One value as text, which both routes start from, and the bytes expected of both. The size is in
// bytes, and places counts the decimal places of the packed formats; the real formats give it as
// 0.
struct StoredCase {
  FieldType type;
  std::uint32_t size;
  std::uint8_t places;
  const char* value;
  const char* bytes;  // hexadecimal, in storage order
};

// In the packed formats the first half byte is the sign and each later one a digit, so n bytes
// hold 2n - 1 digits. For example, -12.5 with two places has the digits 1250, and four bytes hold
// them as F0 00 12 50.
constexpr StoredCase kCases[] = {
    {FieldType::kDecimal, 4, 2, "12.5", "00001250"},
    {FieldType::kDecimal, 4, 2, "-12.5", "F0001250"},
    {FieldType::kDecimal, 2, 2, "0.125", "0013"},    // halves away from zero
    {FieldType::kDecimal, 2, 2, "-0.125", "F013"},
    {FieldType::kDecimal, 2, 2, "1.005", "0101"},    // as written, not as the nearest double
    {FieldType::kDecimal, 2, 1, "9.96", "0100"},     // the carry adds a digit
    {FieldType::kDecimal, 2, 2, "-0.004", "0000"},   // rounds to zero: no sign
    {FieldType::kDecimal, 1, 0, "-7", "F7"},
    {FieldType::kDecimal, 3, 0, "12345", "012345"},
    {FieldType::kDecimal, 8, 3, "-1234567.891", "F000001234567891"},
    {FieldType::kDecimal, 2, 0, "1000", "0999"},     // too large: the largest value
    {FieldType::kDecimal, 2, 1, "-1e300", "F999"},
    {FieldType::kPDecimal, 2, 2, "0.125", "0013"},
    {FieldType::kSReal, 4, 0, "0.1", "CDCCCC3D"},
    {FieldType::kReal, 8, 0, "-2.5", "00000000000004C0"},
    {FieldType::kBFloat4, 4, 0, "0.1", "CDCC4C7D"},  // rounded to the nearest, not cut
    {FieldType::kBFloat4, 4, 0, "-0.1", "CDCCCC7D"},
    {FieldType::kBFloat4, 4, 0, "1e300", "FFFF7FFF"},  // saturates at the largest magnitude
    {FieldType::kBFloat4, 4, 0, "-1e300", "FFFFFFFF"},
    {FieldType::kBFloat4, 4, 0, "1e-60", "00000000"},  // too small: zero
    {FieldType::kBFloat8, 8, 0, "0.1", "D0CCCCCCCCCC4C7D"},
    {FieldType::kBFloat8, 8, 0, "-1.5", "000000000000C081"},
    {FieldType::kBFloat8, 8, 0, "1e300", "FFFFFFFFFFFF7FFF"},
};

std::string Hex(const std::vector<char>& bytes) {
  std::string text;
  char digits[3];
  for (char byte : bytes) {
    // Without the cast a negative char would widen to eight hexadecimal digits, and the buffer has
    // room for two and the NUL.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

std::vector<char> Assigned(const StoredCase& c) {
  // The fill makes a byte that Assign leaves unwritten show up as AA in the comparison.
  std::vector<char> field(c.size, '\xAA');
  double value = 0;
  const std::string_view text(c.value);
  // The double nearest to 1.005 lies slightly below it, yet the table expects 0101, so Assign has
  // to round the decimal form of the number and not its binary value.
  std::from_chars(text.data(), text.data() + text.size(), value);
  // The cast needs FieldType and VarType to give the same number to each storage type used in the
  // table.
  ValueRef(static_cast<VarType>(c.type), field.data(), c.size, c.places).Assign(value);
  return field;
}

// Takes the text through the delimited parser as a record with a single field, so the record
// buffer is exactly the bytes of that field.
std::vector<char> Imported(const StoredCase& c) {
  drivers::FieldDeclaration field;
  field.type = c.type;
  field.size = c.size;
  field.decimal_places = c.places;
  const std::vector<drivers::FieldDeclaration> fields{field};
  const drivers::DelimitedLayout layout = drivers::MakeDelimitedLayout(drivers::RecordElements(fields));
  // The line end closes the record, as in a real file.
  const std::string line = std::string(c.value) + "\r\n";
  std::vector<char> record(c.size, 0);
  // The reader is asked for a byte by its position and answers -1 past the end. The cast to
  // unsigned char keeps a byte of 0x80 or more from being negative and mistaken for that end mark.
  drivers::ParseDelimitedRecord(
      drivers::DelimitedSettings{}, layout,
      [&line](std::size_t at) { return at < line.size() ? static_cast<unsigned char>(line[at]) : -1; },
      record.data());
  return record;
}

TEST(StoredNumbersTest, AssignmentAndImportWriteTheSameBytes) {
  for (const StoredCase& c : kCases) {
    const std::string label = std::string(c.value) + " as type " + std::to_string(int(c.type)) +
                              " of " + std::to_string(c.size) + " bytes";
    EXPECT_EQ(Hex(Assigned(c)), c.bytes) << "assigned " << label;
    EXPECT_EQ(Hex(Imported(c)), c.bytes) << "imported " << label;
  }
}

// Only assignment is checked here, since the values are given as doubles and not as text. Two
// packed bytes hold three digits, so minus infinity becomes F999.
TEST(StoredNumbersTest, InfinityAndNaNStoreTheLargestValueAndZero) {
  struct Case {
    FieldType type;
    std::uint32_t size;
    double value;
    const char* bytes;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // The list type is named because nested braces alone give the loop no type to deduce.
  for (const Case& c : std::initializer_list<Case>{
           {FieldType::kDecimal, 2, -infinity, "F999"},
           {FieldType::kDecimal, 2, std::nan(""), "0000"},
           {FieldType::kBFloat4, 4, infinity, "FFFF7FFF"},
           {FieldType::kBFloat4, 4, std::nan(""), "00000000"},
       }) {
    std::vector<char> field(c.size, '\xAA');
    ValueRef(static_cast<VarType>(c.type), field.data(), c.size).Assign(c.value);
    EXPECT_EQ(Hex(field), c.bytes) << c.value;
  }
}

TEST(StoredNumbersTest, StoredDecimalsReadBackAsTheirValues) {
  // Sign nibbles other than 0 all mean negative, whoever wrote them.
  const char negative_d[] = "\xD0\x00\x12\x50";
  const char positive[] = "\x00\x00\x12\x50";
  char field[4];
  // The arrays decay to pointers inside the tuples, which gives both the same type, as a braced
  // list needs.
  for (const auto& [bytes, text, value] : {std::tuple{negative_d, "-12.5", -12.5},
                                          std::tuple{positive, "12.5", 12.5}}) {
    // The count comes from the field because the bytes contain zeros, which would end a string
    // copy early; it also leaves out the literal's closing NUL.
    std::copy_n(bytes, sizeof field, field);
    // With two places the digits 1250 are 12.50, and the text drops the trailing zero.
    const ValueRef ref(VarType::kDecimal, field, sizeof field, 2);
    EXPECT_EQ(ref.Text(), text);
    EXPECT_DOUBLE_EQ(ref.Real(), value);
  }
}

}  // namespace
}  // namespace norvane::views::test
