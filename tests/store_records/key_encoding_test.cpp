// Key encodings: byte order of the encoded values must be the order of the
// values themselves, for every field type, ascending and descending.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "store/key_encoding.h"
#include "tests/store_records/layout_builder.h"

namespace norvane::store {
namespace {

using testing::DefaultTables;
using testing::LayoutBuilder;

// Two upper-case digits a byte, separated by single spaces, so failures read like the expected
// strings in KnownEncodings. Taking each byte as unsigned char keeps c >> 4 within 0 to 15 for
// bytes above 7F.
std::string Hex(BytesView bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Copies the value in the host's byte order, as a record holds it. On a little-endian host Raw of
// the 32-bit value 1 is 01 00 00 00, which shows why stored bytes cannot be compared directly and
// need an encoding.
template <typename T>
Bytes Raw(T value) {
  Bytes bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A value of a field type together with its stored bytes.
struct Sample {
  // Used only to rank samples against each other. Integers and reals convert to it exactly, while
  // dates and times use a number that grows in the same order as the field.
  long double value;
  Bytes stored;
};

// Sorts the samples by value and checks that the encodings are strictly
// increasing between different values (decreasing when descending) and
// equal between equal values.
void ExpectOrderPreserved(FieldType type, std::vector<Sample> samples) {
  CollationTables tables = DefaultTables();
  TextOrder text{&tables, false, false};
  // Generators return samples in random order. Once they are sorted, comparing neighbours is
  // enough, because an order that holds between each pair of neighbours holds across the whole
  // list.
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.value < b.value; });
  for (bool descending : {false, true}) {
    for (std::size_t i = 1; i < samples.size(); ++i) {
      const Sample& low = samples[i - 1];
      const Sample& high = samples[i];
      Bytes a = EncodeKeyField(type, low.stored, descending, text);
      Bytes b = EncodeKeyField(type, high.stored, descending, text);
      // Encoding keeps the length of the field, so components can be joined at fixed positions in
      // a key.
      ASSERT_EQ(a.size(), low.stored.size());
      if (low.value == high.value) {
        ASSERT_EQ(a, b) << "equal values " << static_cast<double>(low.value);
      } else if (descending) {
        ASSERT_GT(a, b) << static_cast<double>(low.value) << " < " << static_cast<double>(high.value);
      } else {
        ASSERT_LT(a, b) << static_cast<double>(low.value) << " < " << static_cast<double>(high.value);
      }
    }
  }
}

// Random draws per generator; the integer and real generators add their edge values on top.
constexpr int kSamples = 3000;

// T(-1) is the maximum of an unsigned type, so there it repeats an edge and gives the equal-values
// branch a sure case. For signed types it is the neighbour of zero, where the sign changes.
template <typename T>
std::vector<Sample> IntegerSamples(std::mt19937_64& random) {
  std::vector<Sample> samples;
  for (T edge : {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1), T(-1)}) {
    samples.push_back({static_cast<long double>(edge), Raw(edge)});
  }
  for (int i = 0; i < kSamples; ++i) {
    T value = static_cast<T>(random());
    // For a signed type the remainder keeps its sign, so these values lie from -299 to 299 and
    // crowd around zero. A one-byte value is below 300 already and stays as drawn.
    if (i % 3 == 0) value = static_cast<T>(value % 300);  // many near-equal and equal values
    samples.push_back({static_cast<long double>(value), Raw(value)});
  }
  return samples;
}

// Bits must be an unsigned type as wide as T. Filling a real from random bits spreads the samples
// over the whole exponent range, where drawing from a numeric interval would leave tiny and huge
// values nearly untested.
template <typename T, typename Bits>
std::vector<Sample> RealSamples(std::mt19937_64& random) {
  std::vector<Sample> samples;
  for (T edge : {T(0), T(1), T(-1), T(-2), T(0.5), std::numeric_limits<T>::max(),
                 -std::numeric_limits<T>::max(), std::numeric_limits<T>::infinity(),
                 -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::denorm_min(),
                 -std::numeric_limits<T>::denorm_min()}) {
    samples.push_back({static_cast<long double>(edge), Raw(edge)});
  }
  for (int i = 0; i < kSamples; ++i) {
    auto bits = static_cast<Bits>(random());
    T value;
    std::memcpy(&value, &bits, sizeof value);
    // A NaN compares false with everything, which would break the ordering that std::sort relies
    // on and leave no expected place for it.
    if (std::isnan(value) || value == 0) continue;  // -0 equals 0 but is stored apart
    samples.push_back({static_cast<long double>(value), Raw(value)});
  }
  return samples;
}

// Packed decimals of `size` bytes: a sign nibble, then 2 * size - 1 digits.
std::vector<Sample> DecimalSamples(std::mt19937_64& random, int size) {
  std::vector<Sample> samples;
  for (int i = 0; i < kSamples; ++i) {
    Bytes stored(size, '\0');
    long double value = 0;
    for (int digit = 0; digit < 2 * size - 1; ++digit) {
      int d = static_cast<int>(random() % 10);
      // Even-numbered samples keep only their last two digits, so with size 3 the first three of
      // five digits are zero and the value is below 100. With size 1 the bound is negative and
      // nothing is cleared.
      if (i % 2 == 0 && digit < 2 * size - 3) d = 0;  // small values, many collisions
      value = value * 10 + d;
      // Digits start at nibble 1, since nibble 0 holds the sign. Odd nibbles are the low half of a
      // byte: digits 1, 2, 3 in two bytes give 01 23.
      int nibble = digit + 1;
      stored[nibble / 2] = static_cast<char>(stored[nibble / 2] | (nibble % 2 ? d : d << 4));
    }
    // Any sign nibble from 1 to 15 marks a negative number. Two samples of -5 can therefore differ
    // in their stored bytes, and ExpectOrderPreserved still demands equal encodings for them. Zero
    // is left with sign nibble 0, so it has one stored form.
    if (value != 0 && random() % 2) {
      stored[0] = static_cast<char>(stored[0] | (1 + random() % 15) << 4);
      value = -value;
    }
    samples.push_back({value, stored});
  }
  return samples;
}

// The year takes the high half of the word, then month and day one byte each. 17 May 2004 is
// stored as 0x07D40511 and ranked as 20040517; both numbers grow with the calendar. Days stop at
// 28 so that each drawn date exists in its month.
std::vector<Sample> DateSamples(std::mt19937_64& random) {
  std::vector<Sample> samples;
  for (int i = 0; i < kSamples; ++i) {
    int year = 1801 + static_cast<int>(random() % 8199);
    int month = 1 + static_cast<int>(random() % 12);
    int day = 1 + static_cast<int>(random() % 28);
    std::uint32_t packed = static_cast<std::uint32_t>(year) << 16 | month << 8 | day;
    samples.push_back({static_cast<long double>(year * 10000 + month * 100 + day), Raw(packed)});
  }
  return samples;
}

// Hour, minute, second and hundredth take one byte each from the top down. The rank is the count
// of hundredths since midnight: 13:05:07.42 gives 4710742.
std::vector<Sample> TimeSamples(std::mt19937_64& random) {
  std::vector<Sample> samples;
  for (int i = 0; i < kSamples; ++i) {
    std::uint32_t h = random() % 24, m = random() % 60, s = random() % 60, c = random() % 100;
    std::uint32_t packed = h << 24 | m << 16 | s << 8 | c;
    samples.push_back({static_cast<long double>(((h * 60 + m) * 60 + s) * 100 + c), Raw(packed)});
  }
  return samples;
}

TEST(KeyEncodingTest, EveryNumericTypeKeepsValueOrder) {
  // A fixed seed makes failures repeatable. The calls below share the one generator, so adding or
  // moving a call changes the samples of those after it.
  std::mt19937_64 random(20240601);
  ExpectOrderPreserved(FieldType::kByte, IntegerSamples<std::uint8_t>(random));
  ExpectOrderPreserved(FieldType::kShort, IntegerSamples<std::int16_t>(random));
  ExpectOrderPreserved(FieldType::kUShort, IntegerSamples<std::uint16_t>(random));
  ExpectOrderPreserved(FieldType::kLong, IntegerSamples<std::int32_t>(random));
  ExpectOrderPreserved(FieldType::kULong, IntegerSamples<std::uint32_t>(random));
  ExpectOrderPreserved(FieldType::kSReal, RealSamples<float, std::uint32_t>(random));
  ExpectOrderPreserved(FieldType::kReal, RealSamples<double, std::uint64_t>(random));
  ExpectOrderPreserved(FieldType::kDate, DateSamples(random));
  ExpectOrderPreserved(FieldType::kTime, TimeSamples(random));
  // These sizes hold 1, 5 and 13 digits: a field where sign and digit share the only byte, and two
  // longer ones. The trace puts the size into a failure message.
  for (int size : {1, 3, 7}) {
    SCOPED_TRACE(size);
    ExpectOrderPreserved(FieldType::kDecimal, DecimalSamples(random, size));
  }
}

// The lowest and highest values of a field encode at or below (above) every
// sample, with the process's collation for text, folded or not.
void ExpectExtremesBound(FieldType type, std::size_t size, const std::vector<Sample>& samples) {
  const CollationTables tables = CurrentCollation();
  for (bool nocase : {false, true}) {
    const TextOrder text{&tables, false, nocase};
    // The buffers start with a filler other than zero, so a byte that SetKeyExtreme did not write
    // would not pass for a lowest value by chance.
    Bytes lowest(size, '\x55'), highest(size, '\x55');
    SetKeyExtreme(type, lowest.data(), size, false);
    SetKeyExtreme(type, highest.data(), size, true);
    const Bytes low = EncodeKeyField(type, lowest, false, text);
    const Bytes high = EncodeKeyField(type, highest, false, text);
    for (const Sample& sample : samples) {
      const Bytes encoded = EncodeKeyField(type, sample.stored, false, text);
      // The bounds are inclusive, because the integer samples contain the type's own minimum and
      // maximum.
      ASSERT_LE(low, encoded) << "type " << int(type) << ": " << Hex(sample.stored);
      ASSERT_GE(high, encoded) << "type " << int(type) << ": " << Hex(sample.stored);
    }
  }
}

// The rank is 0 in each sample, because ExpectExtremesBound looks only at the stored bytes. These
// samples are of no use to ExpectOrderPreserved, which would take them for equal values.
std::vector<Sample> TextSamples(std::mt19937_64& random, FieldType type, std::size_t size) {
  std::vector<Sample> samples;
  for (int i = 0; i < kSamples; ++i) {
    Bytes stored(size, ' ');
    for (char& c : stored) c = static_cast<char>(random() % 256);
    // Guarantees a terminator inside the field. Random bytes may contain an earlier zero, which
    // just makes the text shorter.
    if (type == FieldType::kCString) stored[random() % size] = '\0';
    // The count runs from 0 to size - 1, the number of characters that fit after the count byte;
    // for size 6 that is at most 5.
    if (type == FieldType::kPString) stored[0] = static_cast<char>(random() % size);
    samples.push_back({0, stored});
  }
  return samples;
}

// Unlike the order test, this one also covers the three string types, whose extremes depend on the
// collation and on case folding.
TEST(KeyEncodingTest, ExtremeValuesSortBeforeAndAfterEveryValue) {
  std::mt19937_64 random(20270103);
  ExpectExtremesBound(FieldType::kByte, 1, IntegerSamples<std::uint8_t>(random));
  ExpectExtremesBound(FieldType::kShort, 2, IntegerSamples<std::int16_t>(random));
  ExpectExtremesBound(FieldType::kUShort, 2, IntegerSamples<std::uint16_t>(random));
  ExpectExtremesBound(FieldType::kLong, 4, IntegerSamples<std::int32_t>(random));
  ExpectExtremesBound(FieldType::kULong, 4, IntegerSamples<std::uint32_t>(random));
  ExpectExtremesBound(FieldType::kSReal, 4, RealSamples<float, std::uint32_t>(random));
  ExpectExtremesBound(FieldType::kReal, 8, RealSamples<double, std::uint64_t>(random));
  ExpectExtremesBound(FieldType::kDate, 4, DateSamples(random));
  ExpectExtremesBound(FieldType::kTime, 4, TimeSamples(random));
  for (int size : {1, 3, 7}) ExpectExtremesBound(FieldType::kDecimal, size, DecimalSamples(random, size));
  for (FieldType type : {FieldType::kString, FieldType::kCString, FieldType::kPString})
    ExpectExtremesBound(type, 6, TextSamples(random, type, 6));
}

// Integers are written high byte first, and signed ones have their sign bit flipped so that
// negatives come first: -1 is FF FF FF FF and becomes 7F FF FF FF, just below 80 00 00 00 for 0.
// Descending inverts each byte of the result: 80 00 00 01 for 1 turns into 7F FF FF FE.
TEST(KeyEncodingTest, KnownEncodings) {
  CollationTables tables = DefaultTables();
  TextOrder text{&tables, false, false};
  // A positive real gets its sign bit set: 1.0 is 3F F0 and zeros, encoded BF F0. A negative one
  // is inverted whole, so that larger magnitudes sort lower: -1.0 is BF F0 and zeros, encoded 40
  // 0F FF and so on. Decimals work alike: +123 encodes as 81 23, and -123 as its inversion, 7E DC.
  struct Case {
    FieldType type;
    Bytes stored;
    bool descending;
    const char* encoded;
  } cases[] = {
      {FieldType::kLong, Raw<std::int32_t>(-1), false, "7F FF FF FF"},
      {FieldType::kLong, Raw<std::int32_t>(0), false, "80 00 00 00"},
      {FieldType::kLong, Raw<std::int32_t>(1), false, "80 00 00 01"},
      {FieldType::kLong, Raw<std::int32_t>(1), true, "7F FF FF FE"},
      {FieldType::kShort, Raw<std::int16_t>(-2), false, "7F FE"},
      {FieldType::kUShort, Raw<std::uint16_t>(0x1234), false, "12 34"},
      {FieldType::kReal, Raw(1.0), false, "BF F0 00 00 00 00 00 00"},
      {FieldType::kReal, Raw(-1.0), false, "40 0F FF FF FF FF FF FF"},
      // A descending negative real: the two inversions cancel.
      {FieldType::kReal, Raw(-1.0), true, "BF F0 00 00 00 00 00 00"},
      {FieldType::kSReal, Raw(2.0f), false, "C0 00 00 00"},
      // DECIMAL(3): +123 is 01 23, -123 with sign nibble 0xD is D1 23.
      {FieldType::kDecimal, Bytes("\x01\x23", 2), false, "81 23"},
      {FieldType::kDecimal, Bytes("\xD1\x23", 2), false, "7E DC"},
      {FieldType::kByte, Bytes("\x7F", 1), false, "7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodeKeyField(c.type, c.stored, c.descending, text)), c.encoded);
  }
}

// Always encodes ascending, with the length of the given bytes as the field size. The parameters
// take nocase before oem, while TextOrder takes oem first, so mind the order when passing both.
Bytes EncodeText(FieldType type, BytesView stored, const CollationTables& tables,
                 bool nocase = false, bool oem = false) {
  return EncodeKeyField(type, stored, false, TextOrder{&tables, oem, nocase});
}

TEST(KeyEncodingTest, TextFollowsTheCollatingTables) {
  CollationTables tables = DefaultTables();
  // Identity order: every upper-case letter before every lower-case one.
  EXPECT_LT(EncodeText(FieldType::kString, "Z   ", tables), EncodeText(FieldType::kString, "a   ", tables));
  // NOCASE folds upper case to lower case, so both spellings collide.
  EXPECT_EQ(EncodeText(FieldType::kString, "Smith", tables, true),
            EncodeText(FieldType::kString, "SMITH", tables, true));
  // The folded form is lower case, which decides where letters fall against the characters between
  // 'Z' and 'a', such as the underscore.
  EXPECT_EQ(EncodeText(FieldType::kString, "SMITH", tables, true), "smith");
  EXPECT_NE(EncodeText(FieldType::kString, "Smith", tables), EncodeText(FieldType::kString, "SMITH", tables));
  // Folding turns Z into z, 7A, which follows a, 61. Without it Z is 5A and would come first.
  EXPECT_LT(EncodeText(FieldType::kString, "a", tables, true), EncodeText(FieldType::kString, "Z", tables, true));

  // An order that puts a before A before b before B.
  CollationTables custom = DefaultTables();
  // The weights need only increase, not be adjacent: a, A, b, B become 41, 42, 61, 62.
  custom.ansi_weights['a'] = 'A';
  custom.ansi_weights['A'] = 'B';
  custom.ansi_weights['b'] = 'a';
  custom.ansi_weights['B'] = 'b';
  std::vector<Bytes> words = {"a", "A", "b", "B"};
  for (std::size_t i = 1; i < words.size(); ++i) {
    EXPECT_LT(EncodeText(FieldType::kString, words[i - 1], custom),
              EncodeText(FieldType::kString, words[i], custom));
  }
  // OEM tables use the OEM weights.
  custom.oem_weights['x'] = 0x01;
  // The ANSI weight of x is unchanged, so 01 can come only from the OEM table.
  EXPECT_EQ(EncodeText(FieldType::kString, "x", custom, false, true), "\x01");
}

TEST(KeyEncodingTest, DigraphsSortAsTheirTwoCharacters) {
  CollationTables tables = DefaultTables();
  tables.digraphs[0] = {0xC6, 'A', 'E'};  // a ligature sorting as "AE"
  Bytes ligature = "\xC6Z";
  // The ligature alone fills both bytes of the field with A and E, and the Z is pushed out.
  EXPECT_EQ(EncodeText(FieldType::kString, ligature, tables), "AE");  // cut at the field size
  // This text also encodes as AE, which puts it between AD here and AF below.
  EXPECT_GT(EncodeText(FieldType::kString, "\xC6X", tables), EncodeText(FieldType::kString, "AD", tables));
  EXPECT_LT(EncodeText(FieldType::kString, "\xC6X", tables), EncodeText(FieldType::kString, "AF", tables));
}

// A table's collation gives every byte the form the step-by-step transform
// gives it, for each case rule and character set, digraphs or none.
TEST(KeyEncodingTest, KeyCollationTransformsAsTheTablesDo) {
  CollationTables reordered = DefaultTables();
  for (int c = 0; c < 256; ++c) {
    // Reverses the ANSI order. The OEM weights below use another rule, c * 7 modulo 256, which
    // still gives each byte a weight of its own because 7 is odd. With the two differing, a mix-up
    // of the character sets would show.
    reordered.ansi_weights[c] = static_cast<std::uint8_t>(255 - c);
    reordered.oem_weights[c] = static_cast<std::uint8_t>(c * 7);
  }
  CollationTables with_digraph = reordered;
  with_digraph.digraphs[0] = {0xC6, 'A', 'E'};
  Bytes text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  // After each byte value once, the digraph character comes twice more, before other text and at
  // the very end. Where it expands, later bytes move along in a buffer of fixed length, so both
  // shifting and cutting are covered.
  text += "\xC6Smith \xC6";
  for (const CollationTables* tables : {&reordered, &with_digraph}) {
    for (bool oem : {false, true}) {
      // One collation serves both case rules: the character set is settled here, and Order picks
      // the folding afterwards.
      const KeyCollation collation(*tables, oem);
      for (bool nocase : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "digraphs " << (tables == &with_digraph) << " oem " << oem
                                        << " nocase " << nocase);
        // TransformKeyText rewrites its buffer in place, so each path needs a fresh copy for each
        // case rule.
        Bytes expected = text;
        Bytes got = text;
        TransformKeyText(TextOrder{tables, oem, nocase}, reinterpret_cast<std::uint8_t*>(expected.data()),
                         expected.size());
        TransformKeyText(collation.Order(nocase), reinterpret_cast<std::uint8_t*>(got.data()), got.size());
        EXPECT_EQ(Hex(got), Hex(expected));
      }
    }
  }
}

TEST(KeyEncodingTest, CountedAndTerminatedStringsIgnoreBytesAfterTheirText) {
  CollationTables tables = DefaultTables();
  // The bytes after the terminator, x and y, come out as zeros, so leftovers in a field cannot
  // make equal texts differ as keys.
  EXPECT_EQ(EncodeText(FieldType::kCString, Bytes("ab\0xy", 5), tables), Bytes("ab\0\0\0", 5));
  // The count byte is dropped and the text moves to the front. The literal is split because a and
  // b are hex digits and would otherwise be read as part of the escape.
  EXPECT_EQ(EncodeText(FieldType::kPString, Bytes("\x02" "abxy", 5), tables), Bytes("ab\0\0\0", 5));
  // A shorter text sorts before a longer one that extends it.
  EXPECT_LT(EncodeText(FieldType::kCString, Bytes("ab\0zz", 5), tables),
            EncodeText(FieldType::kCString, Bytes("ab!\0\0", 5), tables));
  // A count beyond the field takes what the field holds.
  EXPECT_EQ(EncodeText(FieldType::kPString, Bytes("\xFF" "ab", 3), tables), Bytes("ab\0", 3));
}

TEST(KeyEncoderTest, ComponentsConcatenateInDeclarationOrder) {
  // Fields: 1 LONG at 0, 2 STRING(4) at 4, 3 SHORT at 8.
  TableLayout layout = LayoutBuilder()
                           .Add(FieldType::kLong, 4, "ID")
                           .Add(FieldType::kString, 4, "NAME")
                           .Add(FieldType::kShort, 2, "AGE")
                           .Key({2, -1})
                           .Key({3}, kKeyOpt)
                           .Build();
  const KeyCollation collation(DefaultTables(), false);
  KeyEncoder encoder(layout, collation);
  // The image follows field order, ID first, while the key puts NAME first. It has 10 bytes, of
  // which the key uses 8: four of NAME and four of ID.
  Bytes image = Raw<std::int32_t>(3) + "Ann " + Raw<std::int16_t>(0);
  EXPECT_EQ(encoder.EncodedLength(layout.keys[0]), 8u);
  // "Ann " keeps its bytes under the identity order. The ID 3 encodes as 80 00 00 03 and, being
  // descending, is inverted to 7F FF FF FC.
  EXPECT_EQ(Hex(encoder.Encode(layout.keys[0], image)), "41 6E 6E 20 7F FF FF FC");

  // A descending LONG component orders 3, 2, 1 among equal names.
  std::vector<Bytes> encoded;
  // The ids are listed from high to low, so ascending keys prove the descending component: they
  // end in FC, FD and FE.
  for (std::int32_t id : {3, 2, 1}) {
    encoded.push_back(encoder.Encode(layout.keys[0], Raw(id) + "Ann " + Raw<std::int16_t>(0)));
  }
  EXPECT_TRUE(std::is_sorted(encoded.begin(), encoded.end()));
}

// A STRING is blank when it holds only spaces, a CSTRING when it starts with the terminator, a
// PSTRING when its count is 0 and a number when it is 0. The zz bytes after an empty text must not
// count.
TEST(KeyEncoderTest, BlankValuesOfOptionalKeys) {
  TableLayout layout = LayoutBuilder()
                           .Add(FieldType::kString, 3, "S")
                           .Add(FieldType::kCString, 3, "C")
                           .Add(FieldType::kPString, 3, "P")
                           .Add(FieldType::kLong, 4, "L")
                           .Key({1}, kKeyOpt)
                           .Key({2}, kKeyOpt)
                           .Key({3}, kKeyOpt)
                           .Key({4}, kKeyOpt)
                           .Key({1, 4}, kKeyOpt)
                           .Key({1})
                           .Build();
  const KeyCollation collation(DefaultTables(), false);
  KeyEncoder encoder(layout, collation);
  // The third image has a blank S but L is 7, so the key over both is not blank: each component
  // has to be. The last key lacks kKeyOpt and is not blank even where S is. In the second image
  // 256 has a zero low byte, which catches a test that reads only one byte of the number.
  struct Case {
    Bytes image;
    std::vector<bool> blank;  // per key
  } cases[] = {
      {Bytes("   ") + Bytes("\0zz", 3) + Bytes("\0zz", 3) + Raw<std::int32_t>(0),
       {true, true, true, true, true, false}},
      {Bytes("  x") + Bytes("a\0\0", 3) + Bytes("\x01zz", 3) + Raw<std::int32_t>(256),
       {false, false, false, false, false, false}},
      {Bytes("   ") + Bytes("a\0\0", 3) + Bytes("\0zz", 3) + Raw<std::int32_t>(7),
       {true, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
      EXPECT_EQ(encoder.IsBlankForKey(layout.keys[k], c.image), c.blank[k]) << "key " << k;
    }
  }
}

}  // namespace
}  // namespace norvane::store
