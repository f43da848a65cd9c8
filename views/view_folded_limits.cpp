#include "views/view_folded_limits.h"

#include <array>
#include <vector>

#include "text/locale.h"

namespace norvane::views {
namespace {

// What a text written so far still shares with the bounds: while it equals
// a bound's first characters (by weight), the next character decides.
enum : int { kLowTight = 1, kHighTight = 2, kStateCount = 4 };

// The states a search has reached, each with a text written so far that
// reaches it.
struct Reached {
  std::array<bool, kStateCount> has{};
  std::array<std::string, kStateCount> texts;

  void Add(int state, std::string text) {
    has[state] = true;
    texts[state] = std::move(text);
  }
};

class LimitSearch {
 public:
  LimitSearch(std::size_t length, const std::optional<TextBound>& low,
              const std::optional<TextBound>& high)
      : length_(length), low_(low), high_(high) {
    positions_ = std::max({length, low ? low->text.size() : 0, high ? high->text.size() : 0});
    for (int c = 0; c < 256; ++c) weight_[c] = CollatingWeight(static_cast<unsigned char>(c));
    initial_ = (low ? kLowTight : 0) | (high ? kHighTight : 0);
    MarkCompletions();
  }

  bool AdmitsAny() const { return completes_[0][initial_]; }

  // The admitted text whose folded form comes first (or last).
  std::string Extreme(bool greatest) const {
    Reached reached;
    reached.Add(initial_, std::string());
    for (std::size_t i = 0; i < positions_; ++i) {
      int best = -1;
      ForEachStep(reached, i, [&](int, unsigned char c, int) {
        const int weight = folded_.weight(c);
        if (best < 0 || (greatest ? weight > best : weight < best)) best = weight;
      });
      Reached next_reached;
      ForEachStep(reached, i, [&](int state, unsigned char c, int next) {
        if (folded_.weight(c) != best || next_reached.has[next]) return;
        std::string text = reached.texts[state];
        if (i < length_) text.push_back(static_cast<char>(c));
        next_reached.Add(next, std::move(text));
      });
      reached = std::move(next_reached);
    }
    for (int state = 0; state < kStateCount; ++state)
      if (reached.has[state] && Accepted(state)) return reached.texts[state];
    return {};  // not reached: every step kept to texts that complete
  }

 private:
  static unsigned char BoundCharacter(const TextBound& bound, std::size_t i) {
    return static_cast<unsigned char>(i < bound.text.size() ? bound.text[i] : ' ');
  }

  // The state after character `c` at position `i`; -1 when `c` leaves the range.
  int Step(int state, std::size_t i, unsigned char c) const {
    if (state & kLowTight) {
      const int order = weight_[c] - weight_[BoundCharacter(*low_, i)];
      if (order < 0) return -1;
      if (order > 0) state &= ~kLowTight;
    }
    if (state & kHighTight) {
      const int order = weight_[c] - weight_[BoundCharacter(*high_, i)];
      if (order > 0) return -1;
      if (order < 0) state &= ~kHighTight;
    }
    return state;
  }

  // A text that ends equal to a bound is admitted only by an inclusive one.
  bool Accepted(int state) const {
    return (!(state & kLowTight) || low_->inclusive) && (!(state & kHighTight) || high_->inclusive);
  }

  // Calls visit(state, c, next) for each reached state and character at
  // position `i` after which the text can still be completed. Past the
  // field's length the text compares as blanks.
  template <typename Visit>
  void ForEachStep(const Reached& reached, std::size_t i, Visit visit) const {
    const int first = i < length_ ? 0 : ' ';
    const int last = i < length_ ? 255 : ' ';
    for (int state = 0; state < kStateCount; ++state) {
      if (!reached.has[state]) continue;
      for (int c = first; c <= last; ++c) {
        const int next = Step(state, i, static_cast<unsigned char>(c));
        if (next >= 0 && completes_[i + 1][next]) visit(state, static_cast<unsigned char>(c), next);
      }
    }
  }

  // completes_[i][state]: some admitted text goes on from position i in that state.
  void MarkCompletions() {
    completes_.assign(positions_ + 1, {});
    Reached every;  // every state the given bounds allow
    for (int state = 0; state < kStateCount; ++state) every.has[state] = (state & ~initial_) == 0;
    for (int state = 0; state < kStateCount; ++state)
      completes_[positions_][state] = every.has[state] && Accepted(state);
    for (std::size_t i = positions_; i-- > 0;)
      ForEachStep(every, i, [&](int state, unsigned char, int) { completes_[i][state] = true; });
  }

  std::size_t length_;
  const std::optional<TextBound>& low_;
  const std::optional<TextBound>& high_;
  std::size_t positions_ = 0;
  int initial_ = 0;
  std::array<int, 256> weight_{};
  FoldedOrder folded_;
  std::vector<std::array<bool, kStateCount>> completes_;
};

}  // namespace

std::optional<FoldedLimits> FindFoldedLimits(std::size_t length,
                                             const std::optional<TextBound>& low,
                                             const std::optional<TextBound>& high) {
  const LimitSearch search(length, low, high);
  if (!search.AdmitsAny()) return std::nullopt;
  return FoldedLimits{search.Extreme(false), search.Extreme(true)};
}

bool FoldedLimitsApply() {
  std::string every(256, '\0');
  for (int c = 0; c < 256; ++c) every[c] = static_cast<char>(c);
  return ExpandDigraphs(every).size() == every.size();
}

FoldedOrder::FoldedOrder() {
  for (int c = 0; c < 256; ++c)
    weights_[c] = CollatingWeight(ToLower(static_cast<unsigned char>(c)));
}

int FoldedOrder::Compare(std::string_view a, std::string_view b) const {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (weights_[x] != weights_[y]) return weights_[x] - weights_[y];
  }
  return 0;
}

}  // namespace norvane::views
