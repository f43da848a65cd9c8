#pragma once
// Where NEXT and PREVIOUS read from on a server table, in record order or a
// key's order: the start a SET... or RESET... fixed, then strictly after (or
// before) the row read last. Rows are read a page ahead by keyset: each
// page continues from the last row's key values and record pointer, never
// by skipping rows. The rows a view keeps (row_condition.h) narrow the
// pages of the sequence they came with; the first row of a sequence that
// starts at an entry (RESET...) is read whatever they say, as the view
// expects to find the entry it saved.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drivers/row_condition.h"
#include "server/connection.h"
#include "server/server_table.h"

namespace norvane::server {

class ServerCursor {
 public:
  enum class Start { kEnds, kRecord, kKeyValue, kEntry, kContinue };

  // key -1: record order. `values` are the key components' values.
  void StartAt(int key, Start start, std::vector<Parameter> values = {}, std::int64_t rec = 0,
               bool then_by_number = false);
  // The rows the sequence just started keeps; none: every row.
  void KeepRows(const drivers::RowCondition* kept);
  void Clear() { *this = ServerCursor(); }
  // Drops the rows read ahead (after a change of this connection's own).
  void Forget() {
    ahead_ = Rows();
    ahead_complete_ = false;
  }

  int key() const { return key_; }

  // The next row in the direction: 0 with `rows` and `row` set, 33 at the
  // end, or a server error.
  int Locate(Connection& connection, const ServerTable& table, bool backward, Rows& rows, int& row);
  // Moves past the row just read.
  void MoveTo(const ServerTable& table, const Rows& rows, int row);

  // The key values of a row as parameters.
  static std::vector<Parameter> KeyValues(const TableKey& key, const Rows& rows, int row);

 private:
  std::string Condition(const ServerTable& table, bool backward,
                        std::vector<Parameter>& parameters) const;
  // The part of the condition the kept rows make; empty for none.
  std::string KeptCondition(const Connection& connection, const ServerTable& table,
                            std::vector<Parameter>& parameters) const;

  int key_ = -1;
  Start start_ = Start::kEnds;
  std::vector<Parameter> values_;
  std::int64_t rec_ = 0;
  bool then_by_number_ = false;
  std::optional<drivers::RowCondition> kept_;
  bool entry_unfiltered_ = false;  // the start entry is still to be read as it is

  Rows ahead_;
  int next_ = 0;
  bool ahead_backward_ = false;
  // The page held every row left in its direction when it was read: past
  // its end the sequence ends without asking again (rows read ahead are a
  // snapshot in any case).
  bool ahead_complete_ = false;
  int page_ = 0;
};

}  // namespace norvane::server
