#pragma once
// When an open file commits: after every operation, unless stream mode
// defers the commit while the changes are few or a deferred build runs; and
// whether ENDVIEW flushes (after INVIEW outside stream mode).

#include <cstddef>
#include <utility>

namespace norvane::store {

class CommitPacing {
 public:
  // Whether the commit after an operation waits; counts the operations that
  // wait in a row.
  bool Postpones(bool streaming, bool build_running, std::size_t changed_pages) {
    const bool postponed = build_running || (streaming && changed_pages < kStreamPageLimit &&
                                             postponed_operations_ < kStreamOperationLimit);
    postponed_operations_ = postponed ? postponed_operations_ + 1 : 0;
    return postponed;
  }
  // Whether the last operation's commit waits, and so changes are pending.
  bool postponed() const { return postponed_operations_ != 0; }
  // A flush or an open starts counting afresh.
  void Restart() { postponed_operations_ = 0; }

  void BeginView(bool streaming) { flush_at_end_of_view_ = !streaming; }
  // Whether ENDVIEW flushes; once per INVIEW.
  bool EndView() { return std::exchange(flush_at_end_of_view_, false); }

 private:
  static constexpr std::size_t kStreamPageLimit = 40;
  static constexpr int kStreamOperationLimit = 5000;

  int postponed_operations_ = 0;
  bool flush_at_end_of_view_ = false;
};

}  // namespace norvane::store
