#pragma once
// The part of a case-insensitive key that holds the texts a range of
// case-sensitive comparisons admits.
//
// Such a key orders texts by their lower-cased forms, while a comparison in
// a filter orders them as they stand (by collating weight, blank padded).
// The two orders disagree: with the default order 'H' <= name < 'P' admits
// "Hall" and "Oz", but not "hall" (lower case sorts after upper case), and
// lower-cased "Hall" sorts after "[x]", which the range does not admit. So
// the range's own bounds do not bound its texts in the key. Instead, among
// all texts of the field's length that the range admits, the one whose
// lower-cased form comes first and the one whose lower-cased form comes last
// are found, character by character; every admitted text lies between them
// in key order. The filter still tests each row: the limits only spare the
// reads outside them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norvane::views {

// One side of a range: text <= bound (or <) for the high side, text >= bound
// (or >) for the low side.
struct TextBound {
  std::string_view text;
  bool inclusive = true;
};

// Two admitted texts: every admitted text folds to neither less than
// `least` folds to, nor more than `greatest` does.
struct FoldedLimits {
  std::string least;
  std::string greatest;
};

// The limits of the texts of exactly `length` characters that lie within the
// bounds; nothing when the bounds admit no such text.
std::optional<FoldedLimits> FindFoldedLimits(std::size_t length,
                                             const std::optional<TextBound>& low,
                                             const std::optional<TextBound>& high);

// False when the locale has digraphs: a character that compares as two then
// shifts the positions the search goes by, and no limits are found.
bool FoldedLimitsApply();

// The order of a case-insensitive key's texts: characters lower-cased, then
// compared by collating weight, the shorter text padded with blanks. Its
// tables are the locale's when it is made; it holds only where folded
// limits apply (no digraphs).
class FoldedOrder {
 public:
  FoldedOrder();

  int weight(unsigned char c) const { return weights_[c]; }
  // Negative, zero or positive.
  int Compare(std::string_view a, std::string_view b) const;

 private:
  std::array<unsigned char, 256> weights_{};
};

}  // namespace norvane::views
