#pragma once
// The process's transaction: store files joined by LOGOUT whose commits are
// held back until COMMIT makes them permanent together, or ROLLBACK drops
// them. A commit that changes several files is made atomic through control
// files: the number is listed in the control file of every member's
// directory (or the one set by "TCF"), and while the deciding one, the
// first listed, still lists it, the redo logs of the members (each marked
// with the number and the deciding control file) are undecided and are
// dropped by recovery; once the number is gone there, they are applied.

#include <memory>
#include <string>
#include <string_view>

#include "store/page_store.h"

namespace norvane::store {

inline constexpr std::string_view kControlFileName = "keelbase.tcf";
// Stored in a member's marker when each directory has its own control file.
inline constexpr std::string_view kControlPlaceholder = "C:\\keelBasE.TCF";

// The control file set by the "TCF" option; empty: one per directory.
const std::string& ControlFileOption();
void SetControlFileOption(std::string_view name);

// Joins the store file `full_name` to the transaction (once) and puts it
// in write access.
int JoinTransaction(const std::shared_ptr<PageStore>& file, const std::string& full_name);
// True while `file` takes part in the transaction.
bool InTransaction(const PageStore& file);
// Takes `file` out of the transaction without committing it (its changes
// are discarded).
void LeaveTransaction(const PageStore& file);

// Commits every member (atomically across files through the control files)
// and ends the transaction. Returns 0 or the first error; on an error no
// member keeps a change.
int CommitTransaction();
// Drops every member's changes and ends the transaction.
void RollbackTransaction();

// The recovery check for a store file: true when the pending log found in
// `pending` belongs to a transaction that has not reached its commit point.
bool CommitUndecided(PageStore& pending, const std::string& data_file_name);

}  // namespace norvane::store
