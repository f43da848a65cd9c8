#pragma once
// What a window controller needs of the files a form changes: the file
// managers' buffer, insert and position operations and the primary file's
// relation manager. The file and relation managers implement these; results
// are the error manager's levels (0 success).

#include <string>

namespace norvane::framework {

class FormFile {
 public:
  virtual ~FormFile() = default;
  // Makes the file usable at a level (3: the caller is about to change records).
  virtual int use_file(int level) = 0;
  // Saves a copy of the record buffer and answers its id.
  virtual unsigned save_buffer() = 0;
  // Drops the copy `id`, first copying it back into the buffer when `restore`
  // is set; `id` becomes 0.
  virtual void restore_buffer(unsigned& id, bool restore) = 0;
  virtual bool equal_buffer(unsigned id) = 0;
  // Inserts the record buffer, reporting a failure.
  virtual int insert() = 0;
  // Primes a new record: draws the next auto-increment number and adds it.
  virtual int prime_auto_inc() = 0;
  virtual std::string position() = 0;
  virtual int reget(const std::string& position) = 0;
};

class FormRelation {
 public:
  virtual ~FormRelation() = default;
  virtual FormFile& file() = 0;  // the relation manager's own file (ME)
  virtual void save_link_values() = 0;
  virtual int delete_record(bool ask) = 0;
  virtual int update(bool from_form) = 0;
  virtual int cancel_auto_inc() = 0;
};

// A record whose fields the history ("ditto") can copy: the form's record
// and its saved copy.
class HistoryRecord {
 public:
  virtual ~HistoryRecord() = default;
  virtual void assign(const HistoryRecord& source) = 0;
  virtual void assign_field(const HistoryRecord& source, int field) = 0;
};

}  // namespace norvane::framework
