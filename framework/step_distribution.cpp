/*
 * Converts values of a sort order to percentiles from 1 to 100 and back, by arithmetic between two
 * limits for numbers and by a table of 100 entries for strings. StringStep needs init first, which
 * loads a fixed table or collects the characters of a computed one; set_limits then fills the
 * computed table and leaves the fixed ones alone. REF stays ascending even for descending orders,
 * where the percentile is mirrored instead. After kill, init must run again.
 */
#include "framework/step_distribution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text_rules.h"
#include "text/locale.h"

namespace norvane::framework {
namespace {

constexpr int kEntries = 100;
constexpr int kComputedLength = 4;

// The starting letters of a typical surname list at every percentile.
constexpr std::string_view kThreeCharacterTable =
    "   ALBAMEARNBAKBATBENBIABOBBRABROBUACACCARCENCHRCOECONCORCRUDASDELDIADONDURELDEVEFELFISFLOFREFUTGARGIBGOLGOSGREGUT"
    "HAMHEMHOBHOTINGJASJONKAGKEAKIRKORKYOLATLEOLIGLOUMACMAQMARMAUMCKMERMILMONMORNATNOLOKEPAGPAUPETPINPORPULRAUREYROB"
    "ROSRUBSALSCASCHSCRSHASIGSKISNASOUSTESTISUNTAYTIRTUCVANWACWASWEIWIEWIMWOLYOR";

// Punctuation in the order the computed table uses it.
constexpr unsigned char kPunctuation[] = {0x60, 0x21, 0x22, 0xA3, 0x24, 0x25, 0x25, 0x5E, 0x26, 0x2A, 0x28,
                                          0x29, 0x27, 0x2D, 0x3D, 0x5F, 0x2B, 0x5D, 0x5B, 0x23, 0x3B, 0x7E,
                                          0x40, 0x3A, 0x2F, 0x2E, 0x2C, 0x3F, 0x5C, 0x7C, 0x20};

// Two blanks, AF, AN, AT, then each letter B to Z followed by a blank, F,
// N and T (Q and Z only by a blank and N).
std::string TwoCharacterTable() {
  std::string table = "  AFANAT";
  // 23 letters with four entries and two with two make 96, which with the four in front give the
  // 100 that entry() counts on.
  for (char letter = 'B'; letter <= 'Z'; ++letter) {
    bool short_letter = letter == 'Q' || letter == 'Z';
    for (char second : std::string_view(short_letter ? " N" : " FNT")) table += std::string{letter, second};
  }
  return table;
}

bool IsPunctuation(unsigned char c) { return std::find(std::begin(kPunctuation), std::end(kPunctuation), c) != std::end(kPunctuation); }

}  // namespace

void RealStep::set_limits(std::string_view first, std::string_view last) {
  LOW = std::strtod(std::string(first).c_str(), nullptr);
  HIGH = std::strtod(std::string(last).c_str(), nullptr);
}

int RealStep::get_percentile(std::string_view value) {
  // One value, or none, stands at the start: there is no distance to divide.
  if (HIGH == LOW) return 1;
  // Also holds when LOW is above HIGH, as both differences change sign. With limits 0 and 200, 50
  // has share 0.25 and gives 1 + int(24.75) = 25; 250 would give 124 and is clamped to 100.
  const double share = (std::strtod(std::string(value).c_str(), nullptr) - LOW) / (HIGH - LOW);
  return std::clamp(1 + static_cast<int>(share * (kEntries - 1)), 1, kEntries);
}

double RealStep::value_at(int percentile) const {
  // Between 1 and 100 lie 99 steps, so the ends give LOW and HIGH. With limits 0 and 200,
  // percentile 25 gives about 48.5, the lower edge of its band.
  return LOW + (std::clamp(percentile, 1, kEntries) - 1) * (HIGH - LOW) / (kEntries - 1);
}

std::string RealStep::get_value(int percentile) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value_at(percentile));
  return text;
}

std::string LongStep::get_value(int percentile) { return std::to_string(std::llround(value_at(percentile))); }

void StringStep::init(int controls, int mode) {
  CONTROLS = static_cast<std::uint8_t>(controls);
  LOOKUPMODE = static_cast<std::uint8_t>(mode);
  ROOT.clear();
  SORTCHARS.clear();
  switch (mode) {
    case lookup_mode::kThreeCharacters:
      TESTLEN = 3;
      REF = kThreeCharacterTable;
      return;
    case lookup_mode::kTwoCharacters:
      TESTLEN = 2;
      REF = TwoCharacterTable();
      return;
    default:
      TESTLEN = kComputedLength;
      // Blank entries trim to empty, so until set_limits fills the table the search in
      // get_percentile passes all 100.
      REF.assign(kEntries * TESTLEN, ' ');
      // Ascending codes keep SORTCHARS in the order std::string compares by, so a character's
      // position can serve as its digit and the computed table comes out sorted.
      for (int code = 1; code <= 255; ++code) {
        const unsigned char c = static_cast<unsigned char>(code);
        bool used = (IsPunctuation(c) && (controls & step_controls::kPunctuation)) ||
                    (views::IsDigit(c) && (controls & step_controls::kDigits)) ||
                    (views::IsUpper(c) && (controls & step_controls::kLetters)) ||
                    (views::IsLower(c) && (controls & step_controls::kLetters) &&
                     (controls & step_controls::kCaseSensitive));
        if (used) SORTCHARS += static_cast<char>(c);
      }
      // With no characters chosen every character counts, so that the
      // table still spans the values instead of dividing by zero.
      if (SORTCHARS.empty())
        for (int code = 1; code <= 255; ++code) SORTCHARS += static_cast<char>(code);
      return;
  }
}

void StringStep::kill() {
  REF.clear();
  SORTCHARS.clear();
  ROOT.clear();
}

int StringStep::get_percentile(std::string_view value) {
  std::string text(value);
  // Drops as many characters as ROOT has without comparing them; a value no longer than ROOT
  // becomes empty, which sorts lowest.
  if (!ROOT.empty()) text = text.size() > ROOT.size() ? text.substr(ROOT.size(), TESTLEN + 1) : std::string();
  if (!case_sensitive()) text = views::ToUpper(text);
  text = std::string(platform::TrimRight(text));
  // Counts the entries not above the text, both sides trimmed because "B " would sort after "B".
  // In the three-character table BAKER passes the blank entry, ALB, AME, ARN and BAK and stops at
  // BAT: 5, or 95 when descending.
  int i = 0;
  while (i < kEntries && std::string(platform::TrimRight(entry(i + 1))) <= text) ++i;
  if (CONTROLS & step_controls::kDescending) i = kEntries - i;
  return std::max(i, 1);
}

std::string StringStep::get_value(int percentile) {
  // Mirrors as get_percentile does, so 95 finds entry 5 again; 100 becomes 0 and is clamped to 1.
  if (CONTROLS & step_controls::kDescending) percentile = kEntries - percentile;
  percentile = std::clamp(percentile, 1, kEntries);
  return ROOT + std::string(entry(percentile));
}

// Missing places take the fill character, and characters outside SORTCHARS count as 0. With
// SORTCHARS A to Z and fill A, "AB" reads as ABAA, 1 * 26 * 26 = 676.
double StringStep::read_digits(std::string_view value, char fill) const {
  const double base = static_cast<double>(SORTCHARS.size());
  double number = 0;
  for (int i = 0; i < kComputedLength; ++i) {
    char c = i < static_cast<int>(value.size()) ? value[i] : fill;
    if (!case_sensitive()) c = static_cast<char>(views::ToUpper(static_cast<unsigned char>(c)));
    std::size_t digit = SORTCHARS.find(c);
    number = number * base + (digit == std::string::npos ? 0 : static_cast<double>(digit));
  }
  return number;
}

// Takes the digits from the last place forward, turning 676 back into ABAA. The number must not be
// negative, or the index would leave SORTCHARS.
std::string StringStep::write_digits(double number) const {
  const double base = static_cast<double>(SORTCHARS.size());
  std::string digits(kComputedLength, SORTCHARS.front());
  for (int i = kComputedLength - 1; i >= 0; --i) {
    double digit = std::fmod(number, base);
    digits[i] = SORTCHARS[static_cast<std::size_t>(digit)];
    number = std::floor(number / base);
  }
  return digits;
}

void StringStep::set_limits(std::string_view first_value, std::string_view last_value) {
  if (LOOKUPMODE != lookup_mode::kComputed) return;
  const std::string first = std::string(platform::TrimRight(first_value)), last = std::string(platform::TrimRight(last_value));
  std::size_t common = 0;
  while (common < first.size() && common < last.size() && first[common] == last[common]) ++common;
  ROOT = first.substr(0, common);
  const double low = read_digits(std::string_view(first).substr(common), SORTCHARS.front());
  // Filling up with the highest character lets an ascending range take in longer values that begin
  // with the last one.
  const double high = read_digits(std::string_view(last).substr(common), SORTCHARS.back());
  const double step = (high - low) / kEntries;
  REF.clear();
  for (int k = 0; k < kEntries; ++k) {
    // Descending limits make the step negative, so the positions run backwards to keep REF
    // ascending: from 200 to 100, entry 1 gets 200 - 99 = 101 and entry 100 gets 200.
    int position = (CONTROLS & step_controls::kDescending) ? kEntries - 1 - k : k;
    REF += write_digits(std::floor(low + position * step));
  }
}

}  // namespace norvane::framework
