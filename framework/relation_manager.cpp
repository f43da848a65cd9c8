/*
 * Carries opens, closes, deletes and updates from one file to its related files by recursive calls
 * on the managers in RELATIONS. A delete handles linked records before the record itself, while an
 * update writes the record first and then follows the links that changed. Both open the files,
 * begin a transaction if USELOGOUT is set, do the work, end the transaction and close.
 * save_link_values must run before an edit, because cascade_changed_links detects changes by
 * comparing the fields with the values buffered then.
 */
#include "framework/relation_manager.h"
#include "drivers/error_codes.h"

#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/file_statement.h"
#include "framework/value_extremes.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

// Stamps the recursive walks, so that cyclic relations are walked once.
long& VisitStamp() {
  static long stamp = 0;
  return stamp;
}

// True for modes 1 to 3. Restrict is included although it writes nothing, because the related file
// must be searched to know whether to refuse.
bool Changes(int mode) { return mode >= relation_mode::kClear && mode <= relation_mode::kCascade; }

}  // namespace

void RelationManager::init(FileManager& file, bool use_transactions) {
  ME = &file;
  RELATIONS.clear();
  USELOGOUT = use_transactions;
}

void RelationManager::kill() { RELATIONS.clear(); }

void RelationManager::add_relation(RelationManager& related, int update_mode, int delete_mode,
                                   const drivers::KeyDeclaration* his_key) {
  RelationEntry entry;
  entry.FILE = &related;
  entry.HISKEY = his_key;
  entry.UPDATEMODE = static_cast<std::uint8_t>(update_mode);
  entry.DELETEMODE = static_cast<std::uint8_t>(delete_mode);
  RELATIONS.push_back(std::move(entry));
}

void RelationManager::add_link(const views::ValueRef& mine, const views::ValueRef& his) {
  // The pair joins the relation added last, so add_relation must come first. Pairs must follow the
  // order of the key's leading components, which for_each_linked relies on.
  RELATIONS.back().FIELDS.add_pair(mine, his);
}

FormFile& RelationManager::file() { return *ME; }

int RelationManager::cancel_auto_inc() { return ME->cancel_auto_inc(this); }

void RelationManager::save_link_values() {
  for (RelationEntry& relation : RELATIONS) relation.FIELDS.assign_left_to_buffer();
}

// ---- Opening and closing along the relations ----------------------------------------------

int RelationManager::open(bool continue_walk) { return walk(continue_walk, true); }
int RelationManager::close(bool continue_walk) { return walk(continue_walk, false); }

int RelationManager::walk(bool continue_walk, bool opening) {
  // A fresh walk takes a new stamp, and LASTTOUCHED is set before the recursion. If A and B relate
  // to each other, open(false) on A reaches B, whose call back to A returns 0 here.
  if (continue_walk && LASTTOUCHED == VisitStamp()) return 0;
  if (!continue_walk) ++VisitStamp();
  LASTTOUCHED = VisitStamp();
  int result = 0;
  if (opening) {
    result = ME->open();
    // The file the walk started from is opened at once; related files wait for their first use.
    if (result == 0 && !continue_walk) result = ME->use_file(use_level::kRead);
  } else {
    result = ME->close();
  }
  for (RelationEntry& relation : RELATIONS) {
    if (result != 0) break;
    result = opening ? relation.FILE->open(true) : relation.FILE->close(true);
  }
  return result;
}

// Bit 128 joins the walk already under way: 129 keeps the current stamp and selects targets 1.
void RelationManager::set_quick_scan(bool on, int which) { quick_scan(on, which, (which & 128) == 0); }

void RelationManager::quick_scan(bool on, int which, bool fresh) {
  if (!fresh && LASTTOUCHED == VisitStamp()) return;
  if (fresh) ++VisitStamp();
  LASTTOUCHED = VisitStamp();
  RunStatement(*ME->FILE, FileStatement{Operation::kSEND, nullptr, {}, {on ? "QUICKSCAN=on" : "QUICKSCAN=off"}});
  // 0 stops at this file, 1 follows relations without a key (parents), 2 those with one
  // (children), other values both.
  const int targets = which & 127;
  if (targets == 0) return;
  for (RelationEntry& relation : RELATIONS) {
    if (targets == 1 && relation.HISKEY) continue;
    if (targets == 2 && !relation.HISKEY) continue;
    relation.FILE->quick_scan(on, which, false);
  }
}

// ---- Transactions ----------------------------------------------------------------------------

void RelationManager::enlist_for_delete(std::set<RelationManager*>& files) {
  if (!files.insert(this).second) return;
  for (RelationEntry& relation : RELATIONS) {
    if (!relation.HISKEY) continue;
    // Cascaded children are deleted, so their own delete modes count in turn. Cleared children are
    // rewritten, so their update modes count from there. Restricted ones are not enlisted, as
    // nothing is written to them.
    if (relation.DELETEMODE == relation_mode::kCascade) relation.FILE->enlist_for_delete(files);
    if (relation.DELETEMODE == relation_mode::kClear) relation.FILE->enlist_for_update(files);
  }
}

void RelationManager::enlist_for_update(std::set<RelationManager*>& files) {
  if (!files.insert(this).second) return;
  for (RelationEntry& relation : RELATIONS) {
    if (!relation.HISKEY) continue;
    if (relation.UPDATEMODE == relation_mode::kClear || relation.UPDATEMODE == relation_mode::kCascade)
      relation.FILE->enlist_for_update(files);
  }
}

int RelationManager::begin_transaction(bool deleting) {
  if (!USELOGOUT) return 0;
  std::set<RelationManager*> files;
  deleting ? enlist_for_delete(files) : enlist_for_update(files);
  for (RelationManager* member : files) {
    int error = member->ME->use_file(use_level::kNoUsage);
    if (error == 0) error = RunStatement(*member->ME->FILE, Operation::kLOGOUT);
    if (error == 0) {
      // The latest member replaces the one before, and end_transaction issues its single COMMIT or
      // ROLLBACK through it.
      transaction_file_ = member->ME;
      continue;
    }
    end_transaction(false);
    // A driver without transactions: the work goes on without one.
    if (error == drivers::error::kUnsupportedFunction) {
      USELOGOUT = 0;
      return 0;
    }
    ME->throw_error(file_message::kTransactionCancelled);
    return level::kNotify;
  }
  return 0;
}

void RelationManager::end_transaction(bool commit) {
  if (!transaction_file_) return;
  RunStatement(*transaction_file_->FILE, commit ? Operation::kCOMMIT : Operation::kROLLBACK);
  transaction_file_ = nullptr;
}

// ---- Deleting ---------------------------------------------------------------------------------------

int RelationManager::delete_record(bool ask) {
  if (ask && ME->throw_error(file_message::kConfirmDelete) != level::kBenign) return level::kNotify;
  // A benign answer to the error message means another try. The busy cursor is popped before that
  // question is put.
  for (;;) {
    ui::PushBusyCursor();
    const int result = delete_attempt();
    ui::PopBusyCursor();
    if (result == 0) return 0;
    if (ME->throw_error(file_message::kDeleteError) != level::kBenign) return level::kNotify;
  }
}

int RelationManager::delete_attempt() {
  const std::string at = ME->position();
  if (open(false) != 0) return level::kNotify;
  const int result = delete_framed(at);
  close(false);
  return result;
}

int RelationManager::delete_framed(const std::string& position) {
  if (begin_transaction(true)) return level::kNotify;
  // Fetched again before delete_related, which finds the children by the linking values in this
  // record's fields.
  ME->reget(position);
  // Children go first, so a restricting relation can refuse while the parent still exists; the
  // rollback then undoes changes made through earlier relations.
  if (delete_related() != 0) {
    end_transaction(false);
    return level::kNotify;
  }
  if (ME->delete_record() != 0) {
    ME->throw_error(file_message::kNotDeleted);
    end_transaction(false);
    return level::kNotify;
  }
  end_transaction(true);
  return 0;
}

int RelationManager::delete_related() {
  for (RelationEntry& relation : RELATIONS) {
    if (!relation.HISKEY || !Changes(relation.DELETEMODE)) continue;
    if (int result = relation.FILE->cascade_delete(*relation.HISKEY, relation.FIELDS, relation.DELETEMODE))
      return result;
  }
  return 0;
}

int RelationManager::for_each_linked(const drivers::KeyDeclaration& key, BufferedPairList& pairs, bool old_values,
                                     const std::function<int()>& change) {
  if (ME->use_file(use_level::kRead)) return level::kNotify;
  unsigned saved = ME->save_file();
  ME->clear_record();
  // The linking components take the parent's values, the others their lowest.
  old_values ? pairs.assign_buffer_to_right() : pairs.assign_left_to_right();
  const KeyEntry* entry = ME->key_entry(key);
  // With one pair and a key of three components, 2 and 3 are filled, using FIELDS[1] and
  // FIELDS[2]. A descending component gets its highest value, since that sorts first, so the
  // search starts ahead of the first linked record.
  for (int component = static_cast<int>(pairs.LIST.size()) + 1; component <= ME->key_component_count(key);
       ++component)
    SetToExtreme(ME->key_field(key, component), !entry->FIELDS[component - 1].ASCEND);
  RunWithKey(*ME->FILE, Operation::kSETkeykey, key);
  int result = 0;
  for (;;) {
    const int read = ME->try_next();
    // Only a fatal read counts as failure. Another nonzero read, or a record with different
    // linking values, ends the loop with success.
    if (read == level::kFatal) result = level::kNotify;
    if (read != 0 || !(old_values ? pairs.equal_right_buffer() : pairs.equal())) break;
    // Buffers this record's links to its own children before change edits them, so that
    // write_with_cascades can see which ones moved.
    save_link_values();
    if ((result = change()) != 0) break;
  }
  ME->restore_file(saved, true);
  return result;
}

int RelationManager::cascade_delete(const drivers::KeyDeclaration& key, BufferedPairList& pairs, int mode) {
  // In a delete the parent's fields still hold the values its children carry, so the search uses
  // LEFT rather than BUFFER.
  return for_each_linked(key, pairs, false, [&] {
    if (mode == relation_mode::kRestrict) {
      ME->throw_error(file_message::kDeleteRestricted);
      return level::kNotify;
    }
    if (mode == relation_mode::kClear) {
      pairs.clear_right();
      return write_with_cascades();
    }
    if (int result = delete_related()) return result;
    if (ME->delete_record() == 0) return 0;
    ME->throw_error(file_message::kNotDeleted);
    return level::kNotify;
  });
}

// ---- Updating ------------------------------------------------------------------------------------------

int RelationManager::update(bool from_form) {
  if (int result = open(false)) return result;
  if (begin_transaction(false)) {
    close(false);
    return level::kNotify;
  }
  int result = ME->try_update();
  if (result != 0) {
    end_transaction(false);
    FileState& state = ME->state();
    // Swapped before throw_last, so that a form gets the other message. Both codes are tested
    // below, as either means kNotify.
    if (from_form && state.LASTERROR == file_message::kChangedElsewhere)
      state.LASTERROR = file_message::kChangedElsewhereShown;
    if (result == level::kNotify) ME->throw_last();
    close(false);
    const bool changed_elsewhere = state.LASTERROR == file_message::kChangedElsewhere ||
                                   state.LASTERROR == file_message::kChangedElsewhereShown;
    return changed_elsewhere ? level::kNotify : level::kUser;
  }
  result = cascade_changed_links();
  end_transaction(result == 0);
  close(false);
  return result;
}

int RelationManager::write_with_cascades() {
  if (ME->try_update() != 0) return level::kNotify;
  return cascade_changed_links();
}

int RelationManager::cascade_changed_links() {
  for (RelationEntry& relation : RELATIONS) {
    // Unchanged links need no search. If a key goes from 5 to 7, BUFFER holds 5 and LEFT 7:
    // children are found by 5, and a cascade sets their RIGHT to 7.
    if (!relation.HISKEY || !Changes(relation.UPDATEMODE) || relation.FIELDS.equal_left_buffer()) continue;
    if (int result = relation.FILE->cascade_update(*relation.HISKEY, relation.FIELDS, relation.UPDATEMODE)) {
      relation.FIELDS.assign_buffer_to_left();
      return result;
    }
  }
  return 0;
}

int RelationManager::cascade_update(const drivers::KeyDeclaration& key, BufferedPairList& pairs, int mode) {
  return for_each_linked(key, pairs, true, [&] {
    if (mode == relation_mode::kRestrict) {
      ME->throw_error(file_message::kUpdateRestricted);
      pairs.assign_buffer_to_left();
      return level::kNotify;
    }
    if (mode == relation_mode::kClear)
      pairs.clear_right();
    else
      pairs.assign_left_to_right();
    return write_with_cascades();
  });
}

}  // namespace norvane::framework
