/*
 * Pins down the character tables of the platform layer: conversion between ANSI, Unicode, UTF-8
 * and OEM bytes, then classification, case mapping and sort order. Known pairs fix single values,
 * while loops over the byte values check properties that no short list can show, such as round
 * trips and a consistent comparison. Some tests lean on others: case mapping is checked against
 * the classification, and the order test sorts the characters with the comparison it examines.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace norvane::platform {
namespace {

TEST(CharsetTest, EveryAnsiCharacterSurvivesUnicodeAndUtf8) {
  for (int c = 0; c < 256; ++c) {
    auto byte = static_cast<unsigned char>(c);
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(byte)), byte) << c;
  }
  // The explicit length keeps the zero character in the string, so it takes part in the round trip
  // too.
  std::string all(256, '\0');
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CharsetTest, KnownAnsiCharacters) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {'A', U'A'},   {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x92, 0x2019},
      {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x81, 0x0081},
  };
  for (const auto& [ansi, unicode] : cases) EXPECT_EQ(AnsiToUnicode(ansi), unicode) << int(ansi);
  // The space after \x80 ends the hex escape; without it the letters c, a and f would be read as
  // more hex digits.
  EXPECT_EQ(AnsiToUtf8("\x80 caf\xE9"), "\xE2\x82\xAC caf\xC3\xA9");
}

TEST(CharsetTest, UnicodeWithoutAnsiCharacterGetsALookAlikeOrQuestionMark) {
  const std::pair<char32_t, unsigned char> cases[] = {
      {0x0141, 'L'},  // L with stroke
      {0x0151, 'o'},  // o with double acute
      {0x017A, 'z'},  // z with acute
      {0x2264, '<'},
      {0x03C0, 'p'},
      {0x4E2D, '?'},  // a CJK ideograph
      {0x1F600, '?'},
  };
  for (const auto& [unicode, ansi] : cases) EXPECT_EQ(UnicodeToAnsi(unicode), ansi) << std::uint32_t(unicode);
  // Malformed UTF-8 becomes one '?' per bad byte.
  EXPECT_EQ(Utf8ToAnsi("a\xC3(b\xFF\xE2\x82"), "a?(b???");
  EXPECT_EQ(Utf8ToAnsi("\xC0\x80"), "??");  // overlong form of NUL
}

TEST(CharsetTest, AnsiAndOemConversions) {
  // Characters found in both sets, so the mapping is checked both ways. The best fits further down
  // lose the original: 0xC0 becomes A, and A maps back to A.
  const std::pair<unsigned char, unsigned char> exact[] = {
      {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xC4, 0x8E}, {0xDF, 0xE1},
      {0xB5, 0xE6}, {0xB0, 0xF8}, {0xA0, 0xFF}, {0xA3, 0x9C}, {0xF1, 0xA4},
  };
  for (const auto& [ansi, oem] : exact) {
    EXPECT_EQ(AnsiToOem(ansi), oem) << int(ansi);
    EXPECT_EQ(OemToAnsi(oem), ansi) << int(oem);
  }
  // Best fits: accented capitals 437 lacks, box drawing, Greek.
  EXPECT_EQ(AnsiToOem(0xC0), 'A');
  EXPECT_EQ(AnsiToOem(0x80), '?');   // euro sign
  EXPECT_EQ(AnsiToOem(0x93), '"');
  EXPECT_EQ(OemToAnsi(0xC4), '-');
  EXPECT_EQ(OemToAnsi(0xBA), '|');
  EXPECT_EQ(OemToAnsi(0xC5), '+');
  EXPECT_EQ(OemToAnsi(0xE3), 'p');
  EXPECT_EQ(OemToAnsi(0xF9), 0xB7);  // bullet operator -> middle dot
  for (int c = 0; c < 128; ++c) {
    EXPECT_EQ(AnsiToOem(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(OemToAnsi(static_cast<unsigned char>(c)), c);
  }
  EXPECT_EQ(OemToAnsi(AnsiToOem("M\xFCller \xC9t\xE9")), "M\xFCller \xC9t\xE9");
}

TEST(CharsetTest, EveryOemCharacterThatAnsiHasComesBack) {
  for (int c = 0; c < 256; ++c) {
    auto oem = static_cast<unsigned char>(c);
    unsigned char ansi = OemToAnsi(oem);
    // A box character such as 0xC4 becomes '-', which maps to 0x2D and not back to 0xC4. Such a
    // loss is allowed only if the replacement is ASCII or one of the two characters named here.
    if (AnsiToOem(ansi) != oem) {
      // Only look-alikes may fail to come back, never real characters.
      EXPECT_TRUE(ansi < 0x80 || ansi == 0xB7 || ansi == 0xAC) << c;
    }
  }
}

TEST(CharsetTest, Classification) {
  for (unsigned char c : std::string("AZ\x8A\x8C\x8E\x9F\xC0\xC9\xD6\xD8\xDE")) {
    EXPECT_TRUE(IsSystemUpper(c)) << int(c);
    EXPECT_TRUE(IsSystemAlpha(c)) << int(c);
    EXPECT_FALSE(IsSystemLower(c)) << int(c);
  }
  // 0xDF and 0xB5 count as lower case although the case mapping leaves them unchanged in both
  // directions.
  for (unsigned char c : std::string("az\x9A\x9C\x9E\xFF\xE0\xE9\xF6\xF8\xFE\xDF\xB5")) {
    EXPECT_TRUE(IsSystemLower(c)) << int(c);
    EXPECT_TRUE(IsSystemAlpha(c)) << int(c);
    EXPECT_FALSE(IsSystemUpper(c)) << int(c);
  }
  for (unsigned char c : std::string("09 .\xD7\xF7\xA9\xB2")) EXPECT_FALSE(IsSystemAlpha(c)) << int(c);
  EXPECT_TRUE(IsSystemDigit('0') && IsSystemDigit('9'));
  EXPECT_FALSE(IsSystemDigit('a') || IsSystemDigit(0xB2));
}

TEST(CharsetTest, CaseMappingPairsEveryLetter) {
  // The distance between the cases varies: 0x20 for A, 0x10 for 0x8A and 0x60 for 0x9F, so the
  // pairs cover more than one rule.
  const std::pair<unsigned char, unsigned char> pairs[] = {
      {'A', 'a'}, {'Z', 'z'}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E},
      {0x9F, 0xFF}, {0xC0, 0xE0}, {0xD6, 0xF6}, {0xD8, 0xF8}, {0xDE, 0xFE},
  };
  for (const auto& [upper, lower] : pairs) {
    EXPECT_EQ(SystemToLower(upper), lower) << int(upper);
    EXPECT_EQ(SystemToUpper(lower), upper) << int(lower);
  }
  // 0xD7 and 0xF7 lie 0x20 apart like many letter pairs but are signs, so a mapping by fixed
  // distance alone would fail here.
  for (unsigned char c : std::string("\xDF\xB5\x83\xD7\xF7 1")) {
    EXPECT_EQ(SystemToUpper(c), c) << int(c);
    EXPECT_EQ(SystemToLower(c), c) << int(c);
  }
  for (int c = 0; c < 256; ++c) {  // the mapping is consistent with the classification
    auto byte = static_cast<unsigned char>(c);
    if (SystemToUpper(byte) != byte) {
      EXPECT_TRUE(IsSystemLower(byte));
      EXPECT_EQ(SystemToLower(SystemToUpper(byte)), byte);
    }
  }
}

// All 256 characters in the system's order.
std::vector<unsigned char> SortedBySystem() {
  std::vector<unsigned char> all(256);
  std::iota(all.begin(), all.end(), 0);
  // std::sort needs a consistent ordering from this comparison; the pair loop at the end of
  // LinguisticOrder checks part of what that takes.
  std::sort(all.begin(), all.end(),
            [](unsigned char a, unsigned char b) { return SystemCompareChars(a, b) < 0; });
  return all;
}

std::size_t Rank(const std::vector<unsigned char>& order, unsigned char c) {
  // A missing character would get the list's size as its rank, but SortedBySystem returns all 256.
  return std::find(order.begin(), order.end(), c) - order.begin();
}

TEST(CharsetTest, LinguisticOrder) {
  std::vector<unsigned char> order = SortedBySystem();
  auto before = [&](unsigned char a, unsigned char b) { return Rank(order, a) < Rank(order, b); };
  // Punctuation before digits before letters.
  EXPECT_TRUE(before(' ', '!') && before('~', '0') && before(0xA9, '0') && before('9', 'a'));
  // Letters alphabetically, case variants adjacent, lower first.
  EXPECT_EQ(Rank(order, 'A'), Rank(order, 'a') + 1);
  EXPECT_TRUE(before('A', 'b') && before('z', 'Z') && before('Z', 0xDE));
  // Accented forms beside their base letter.
  const std::pair<unsigned char, unsigned char> accented_forms[] = {
      {0xE0, 'a'}, {0xC0, 'a'}, {0xE9, 'e'}, {0xC9, 'e'}, {0xF6, 'o'}, {0xD6, 'o'},
      {0xF1, 'n'}, {0xD1, 'n'}, {0xE7, 'c'}, {0x9A, 's'}, {0x8A, 's'}, {0xFF, 'y'},
  };
  // Each accented form must fall between its base and the next letter: 0xE9 after e and before f.
  for (const auto& [accented, base] : accented_forms) {
    EXPECT_TRUE(before(base, accented)) << int(accented);
    EXPECT_TRUE(before(accented, base + 1)) << int(accented);
  }
  EXPECT_EQ(Rank(order, 0xC9), Rank(order, 0xE9) + 1);  // É right after é
  EXPECT_TRUE(before('2', 0xB2) && before(0xB2, '3'));  // superscript two with two
  // A total order: only a character equals itself.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      int ab = SystemCompareChars(a, b);
      EXPECT_EQ(ab == 0, a == b);
      // Compares the values and not just the signs, so swapping the arguments must give the exact
      // negative.
      EXPECT_EQ(ab, -SystemCompareChars(b, a));
    }
  }
}

}  // namespace
}  // namespace norvane::platform
