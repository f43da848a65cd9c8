/*
 * Appends lines to a log file that is shared through a count of opens, so nested users can open
 * and close it without cutting each other off.
 */
#include "framework/error_log.h"

#include "drivers/error_codes.h"

namespace norvane::framework {

StandardErrorLog::~StandardErrorLog() { file_.Close(); }

int StandardErrorLog::open(bool force) {
  if (USAGE == 0 || force) {
    if (!file_.is_open() && file_.Open(kErrorLogName, platform::kShareDenyNone) != 0) return drivers::error::kAccessDenied;
  }
  ++USAGE;
  return 0;
}

int StandardErrorLog::close(bool force) {
  if (USAGE == 1 || force) {
    if (file_.Close() != 0) return drivers::error::kAccessDenied;
    // After a forced close with three opens, 1 here and the decrement below give 0.
    USAGE = 1;
  }
  if (USAGE > 0) --USAGE;  // a close without an open must not block the next open
  return 0;
}

int StandardErrorLog::take(std::string_view text) {
  if (USAGE == 0) return drivers::error::kAccessDenied;
  return file_.Append(text) == 0 ? 0 : drivers::error::kAccessDenied;
}

}  // namespace norvane::framework
