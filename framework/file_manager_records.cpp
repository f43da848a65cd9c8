// The record operations of the file manager: reading, fetching, priming
// with auto-numbering, inserting, updating and deleting.

#include <cstring>

#include "framework/error_manager.h"
#include "drivers/error_codes.h"
#include "framework/file_manager.h"
#include "framework/file_statement.h"
#include "framework/relation_manager.h"
#include "framework/value_extremes.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

// Another station can add the same number between the read in next_number and the add, so a failed
// add is tried again with a freshly read number.
constexpr int kNumberingAttempts = 3;

// A value of the record copy `saved` at the place `field` has in `record`.
views::ValueRef InCopy(const views::ValueRef& field, const char* record, std::vector<char>& saved) {
  // Works only for a field that lies inside `record`: one 12 bytes into the record is read 12
  // bytes into the copy, which must be as long as the record.
  const auto offset = static_cast<const char*>(field.address()) - record;
  return views::ValueRef(field.type(), saved.data() + offset, field.size(), field.decimals());
}

}  // namespace

// ---- Reading -----------------------------------------------------------------------------------

int FileManager::next() { return read_sequential(true, true); }
int FileManager::try_next() { return read_sequential(true, false); }
int FileManager::previous() { return read_sequential(false, true); }
int FileManager::try_previous() { return read_sequential(false, false); }

int FileManager::read_sequential(bool forward, bool report) {
  if (use_file(use_level::kRead)) return level::kFatal;
  for (;;) {
    state().ATEOF = 0;
    const int error = RunStatement(*FILE, forward ? Operation::kNEXT : Operation::kPREVIOUS);
    if (error == 0) return level::kBenign;
    // The end of the file is an expected outcome, so neither form shows a message; ATEOF tells it
    // apart from other kNotify results.
    if (error == drivers::error::kRecordNotAvailable) {
      state().ATEOF = 1;
      return level::kNotify;
    }
    if (error != drivers::error::kRecordHeld) {
      const int result = raise_message(file_message::kRetrievalError, report);
      // raise_message answers kNotify when quiet, which would look like the end of the file, so
      // the try form answers kFatal instead.
      return report ? result : level::kFatal;
    }
    // When held records are skipped, the loop simply reads on in the same direction.
    if (!SKIPHELDRECORDS) break;
  }
  return raise_message(file_message::kHeldRecord, report);
}

int FileManager::try_fetch(const drivers::KeyDeclaration& key) {
  if (use_file(use_level::kRead)) return level::kFatal;
  return RunWithKey(*FILE, Operation::kGETfilekey, key) == 0 ? level::kBenign : level::kNotify;
}

int FileManager::fetch(const drivers::KeyDeclaration& key) {
  const int result = try_fetch(key);
  // Also clears when the file could not be used, so no stale values remain after any failure.
  if (result != 0) clear_record();
  return result;
}

// ---- Priming and auto-numbering --------------------------------------------------------------------

int FileManager::prime_record(bool keep_buffer) {
  select_state();
  // The order matters: clearing first keeps the values prime_fields sets, and numbering comes last
  // because those values may choose the group in which next_number counts.
  if (!keep_buffer) clear_record();
  prime_fields();
  if (!HASAUTOINC) return 0;
  // A flag left from an earlier record would make prime_auto_inc return without numbering this
  // one.
  state().AUTOINCDONE = 0;
  return prime_auto_inc();
}

int FileManager::prime_auto_inc() { return prime_auto_inc_with(true); }
int FileManager::try_prime_auto_inc() { return prime_auto_inc_with(false); }

int FileManager::prime_auto_inc_with(bool report) {
  if (use_file(use_level::kRead)) return level::kFatal;
  if (!HASAUTOINC || state().AUTOINCDONE) return 0;
  // Each round makes three attempts. In the reporting form, a kBenign answer to the message starts
  // another round; any other answer gives up.
  for (;;) {
    for (int attempt = 0; attempt < kNumberingAttempts; ++attempt) {
      bool added = false;
      if (int result = number_record(report, added)) return result;
      if (added) {
        // The record now exists with its number; the insert writes it over.
        state().AUTOINCDONE = 1;
        return 0;
      }
    }
    set_error(file_message::kAutoIncrementError);
    if (!report || throw_last() != level::kBenign) return level::kNotify;
  }
}

// One attempt: numbers every auto-incremented key and adds the record.
int FileManager::number_record(bool report, bool& added) {
  for (const KeyEntry& key : KEYS) {
    if (!key.AUTOINC || key.FIELDS.empty()) continue;
    double value = 0;
    if (int result = next_number(key, report, value)) return result;
    // Only the last component is numbered; the ones before it are the group and stay as the caller
    // set them.
    key.FIELDS.back().FIELD.Assign(value);
  }
  // A failed add is not returned as an error. `added` stays false and the caller decides whether
  // to try again.
  added = RunStatement(*FILE, Operation::kADD) == 0;
  return 0;
}

// The number after the highest in the key (within the group of the buffer's
// higher components for a key of several components); 1 for an empty key.
int FileManager::next_number(const KeyEntry& key, bool report, double& value) {
  // The read below overwrites the record, so each way out copies this back. The copy holds no
  // memos, hence the NOMEMO before the read.
  std::vector<char> saved(BUFFER.address, BUFFER.address + BUFFER.length);
  RunStatement(*FILE, Operation::kNOMEMO);
  const KeyComponentEntry& last = key.FIELDS.back();
  // The highest value lies at the key's end, or at its start when descending.
  const Operation read = last.ASCEND ? Operation::kPREVIOUS : Operation::kNEXT;
  int error = 0;
  if (key.FIELDS.size() == 1) {
    error = RunWithKey(*FILE, Operation::kSETkey, *key.KEY);
  } else {
    // With the group fields in place and the last field at its extreme, the position falls at the
    // edge of the group, and one read should reach its highest number.
    SetToExtreme(last.FIELD, true);
    error = RunWithKey(*FILE, Operation::kSETkeykey, *key.KEY);
  }
  if (error == 0) error = RunStatement(*FILE, read);
  if (error == drivers::error::kRecordNotAvailable) {
    value = 1;
  } else if (error != 0) {
    std::memcpy(BUFFER.address, saved.data(), saved.size());
    const int result = raise_message(file_message::kRetrievalError, report);
    return report ? result : level::kNotify;
  } else {
    // The read may land in a neighbouring group. With group 7 in the copy, a record of group 7
    // numbered 12 gives 13, while a record of group 6 gives 1. A key of one component skips the
    // loop and always counts on.
    bool same_group = true;
    for (size_t i = 0; i + 1 < key.FIELDS.size(); ++i)
      same_group = same_group &&
                   views::CompareValues(key.FIELDS[i].FIELD, InCopy(key.FIELDS[i].FIELD, BUFFER.address, saved)) == 0;
    value = same_group ? last.FIELD.Real() + 1 : 1;
  }
  // Must follow the calculation of `value`, because last.FIELD points into this buffer.
  std::memcpy(BUFFER.address, saved.data(), saved.size());
  return 0;
}

int FileManager::cancel_auto_inc(RelationManager* deleter) {
  if (use_file(use_level::kRead) || !HASAUTOINC || !state().AUTOINCDONE) return 0;
  const int result = deleter ? deleter->delete_record(false) : delete_record();
  // The flag stays set when the delete fails, so the cancel can be tried again.
  if (result == 0) state().AUTOINCDONE = 0;
  return result;
}

// ---- Writing ----------------------------------------------------------------------------------------------

int FileManager::insert() { return insert_with(true); }
int FileManager::try_insert() { return insert_with(false); }

int FileManager::insert_with(bool report) {
  if (use_file(use_level::kRead)) return level::kFatal;
  int failing = 0;
  if (validate_record(failing)) return level::kNotify;
  int error = 0;
  // Without auto-numbering the record is added. If priming has already added it, PUT completes
  // that record. Otherwise it is numbered now, and the add inside number_record writes the filled
  // buffer, so no further write is needed.
  if (!HASAUTOINC)
    error = RunStatement(*FILE, Operation::kADD);
  else if (state().AUTOINCDONE)
    error = RunStatement(*FILE, Operation::kPUT);
  else if (prime_auto_inc_with(report) != 0)
    return level::kNotify;
  if (error == 0) {
    // From here the record is complete: cancel_auto_inc will no longer remove it, and the next
    // insert gets a number of its own.
    state().AUTOINCDONE = 0;
    return 0;
  }
  if (error == drivers::error::kDuplicateKey) return report_duplicate(report);
  return raise_message(file_message::kInsertError, report);
}

// Message 13 names the first key that the record duplicates.
int FileManager::report_duplicate(bool report) {
  set_error(file_message::kDuplicateKey);
  if (!report) return level::kNotify;
  std::string_view duplicated;
  // Keys are asked in the order they were added. If none reports a duplicate, the message is
  // raised with an empty name.
  for (const KeyEntry& key : KEYS) {
    std::int32_t duplicate = 0;
    RunStatement(*FILE, FileStatement{Operation::kDUPLICATEkey, key.KEY}, &duplicate);
    if (duplicate != 1) continue;
    duplicated = key.DESCRIPTION;
    break;
  }
  throw_message(file_message::kDuplicateKey, duplicated);
  return level::kNotify;
}

int FileManager::update() { return update_with(true); }
int FileManager::try_update() { return update_with(false); }

int FileManager::update_with(bool report) {
  if (use_file(use_level::kRead)) return level::kFatal;
  int failing = 0;
  if (validate_record(failing)) return level::kUser;
  // Taken before the write, because a conflict needs it to read the same record again.
  const std::string at = position();
  const int error = RunStatement(*FILE, Operation::kPUT);
  if (error == 0) return 0;
  if (error != drivers::error::kChangedByAnotherStation) return raise_message(file_message::kNotUpdated, report);
  set_error(file_message::kChangedElsewhere);
  if (report) throw_last();
  // Show the other station's version, watched again for the next attempt.
  RunStatement(*FILE, Operation::kWATCH);
  // This replaces the buffer, so the caller's unsaved changes give way to the stored version and
  // must be entered again.
  reget(at);
  return level::kNotify;
}

// Neither opens the file nor shows a message, so the caller must have done use_file first, as
// cancel_auto_inc does.
int FileManager::delete_record() {
  return RunStatement(*FILE, Operation::kDELETE) == 0 ? level::kBenign : level::kNotify;
}

// ---- Validation hooks -----------------------------------------------------------------------------------

int FileManager::validate_field(int field) { return validate_field_with(field, true); }
int FileManager::try_validate_field(int field) { return validate_field_with(field, false); }
// Accepts any field. Overriding this one method changes both the reporting and the try form.
int FileManager::validate_field_with(int, bool) { return 0; }

// Both bounds are included and fields count from 1. `failing` is written only on a failure, and an
// empty range passes.
int FileManager::validate_fields(int low, int high, int& failing) {
  for (int field = low; field <= high; ++field) {
    if (int result = validate_field(field)) {
      failing = field;
      return result;
    }
  }
  return 0;
}

int FileManager::validate_record(int& failing) {
  return validate_fields(1, static_cast<int>(FIELDS.size()), failing);
}

}  // namespace norvane::framework
