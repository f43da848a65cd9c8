// The lowest and highest values the managers position keys at: for each
// field type they encode at or below (above) every value the field holds.

#include "framework/value_extremes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/key_collation.h"
#include "store/key_encoding.h"
#include "text/dates.h"

namespace norvane::framework {
namespace {

using views::ValueRef;
using views::VarType;

// Checks SetToExtreme through key encoding rather than by comparing values directly. Each case
// gives a field type, its size and sample texts; the test sets one variable low and one high,
// assigns each text to a third, and compares the encoded keys.
struct ExtremeCase {
  VarType type;
  std::size_t size;
  int decimals;
  std::vector<std::string> values;  // assigned as texts
};

// Copies the variable's raw bytes and encodes them as a key field. The cast needs VarType and
// FieldType to share numeric values for the types tested. The collation tables are static, so
// every key in the run uses the same ones.
store::Bytes Encoded(const ValueRef& variable) {
  static const store::CollationTables tables = store::CurrentCollation();
  const store::Bytes stored(static_cast<const char*>(variable.address()), variable.size());
  return store::EncodeKeyField(static_cast<drivers::FieldType>(variable.type()), stored, false,
                               store::TextOrder{&tables, false, false});
}

TEST(ValueExtremesTest, LowestAndHighestBoundEveryValueInKeyOrder) {
  const std::string last_date = std::to_string(views::DateFromParts(12, 31, 9999));
  // Sizes are in bytes. A DECIMAL of 3 bytes packs five digits and a sign, so with 2 decimals it
  // ends at 999.99; a CSTRING of 4 leaves three characters before its terminator.
  const ExtremeCase cases[] = {
      {VarType::kShort, 2, 0, {"-32768", "-1", "0", "32767"}},
      {VarType::kLong, 4, 0, {"-2147483648", "0", "2147483647"}},
      {VarType::kReal, 8, 0, {"-1e308", "-1", "0", "1e308"}},
      {VarType::kSReal, 4, 0, {"-3e38", "0", "3e38"}},
      {VarType::kDecimal, 3, 2, {"-999.99", "-1", "0", "999.99"}},
      {VarType::kDate, 4, 0, {"4", "0", last_date}},
      {VarType::kULong, 4, 0, {"0", "4294967295"}},
      {VarType::kString, 4, 0, {"", "zzzz", "\xff\xff\xff\xff", "ZZZZ", "0"}},
      {VarType::kCString, 4, 0, {"", "zzz", "\xff\xff\xff"}},
  };
  for (const ExtremeCase& c : cases) {
    // Eight bytes fit the widest case, the REAL; a larger size in the table needs larger buffers.
    char lowest_bytes[8], highest_bytes[8], value_bytes[8];
    const ValueRef lowest(c.type, lowest_bytes, c.size, c.decimals);
    const ValueRef highest(c.type, highest_bytes, c.size, c.decimals);
    const ValueRef value(c.type, value_bytes, c.size, c.decimals);
    SetToExtreme(lowest, false);
    SetToExtreme(highest, true);
    for (const std::string& text : c.values) {
      value.Assign(std::string_view(text));
      SCOPED_TRACE("type " + std::to_string(int(c.type)) + " value " + text);
      EXPECT_LE(Encoded(lowest), Encoded(value));
      EXPECT_GE(Encoded(highest), Encoded(value));
    }
  }
}

}  // namespace
}  // namespace norvane::framework
