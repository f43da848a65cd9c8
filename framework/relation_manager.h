#pragma once
// The relation manager: sits above one file manager and knows the file's
// relations to other files. Procedures open and close files through it, and
// delete and update records through it, so that related files are opened
// along, related records are restricted, cleared or cascaded by the
// relation's modes, and the whole change is framed in a transaction when
// USELOGOUT is set.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "drivers/declaration.h"
#include "framework/form_files.h"
#include "framework/value_pair_list.h"

namespace norvane::framework {

class FileManager;

// What a change of a parent record does to its related records.
namespace relation_mode {
inline constexpr int kNone = 0;
inline constexpr int kClear = 1;     // their linking fields are cleared
inline constexpr int kRestrict = 2;  // the change is refused while they exist
inline constexpr int kCascade = 3;   // they follow: new linking values, or deleted
}  // namespace relation_mode

class RelationManager;

struct RelationEntry {
  RelationManager* FILE = nullptr;
  // LEFT this file's linking field, RIGHT the related file's, BUFFER the saved LEFT.
  BufferedPairList FIELDS;
  // The related file's key through which its related records are found;
  // null when this file is the child side.
  const drivers::KeyDeclaration* HISKEY = nullptr;
  std::uint8_t UPDATEMODE = relation_mode::kNone;
  std::uint8_t DELETEMODE = relation_mode::kNone;
};

class RelationManager : public FormRelation {
 public:
  // ---- Virtual operations, in slot order ---------------------------------------------
  int cancel_auto_inc() override;
  virtual int close(bool continue_walk = false);
  // Deletes the current record with the relations' delete modes, after the
  // question "Confirm Delete" when `ask` is set.
  int delete_record(bool ask) override;
  // Run on a related manager: applies a delete mode to the records related
  // to the parent whose linking fields `pairs` hold.
  virtual int cascade_delete(const drivers::KeyDeclaration& key, BufferedPairList& pairs, int mode);
  virtual void kill();
  virtual int open(bool continue_walk = false);
  void save_link_values() override;
  virtual void set_quick_scan(bool on, int which);
  int update(bool from_form) override;
  virtual int cascade_update(const drivers::KeyDeclaration& key, BufferedPairList& pairs, int mode);

  // ---- Operations -------------------------------------------------------------------------
  void init(FileManager& file, bool use_transactions);
  // Adds a relation to `related`, whose linking fields follow with add_link.
  void add_relation(RelationManager& related, int update_mode, int delete_mode,
                    const drivers::KeyDeclaration* his_key);
  void add_link(const views::ValueRef& mine, const views::ValueRef& his);
  FormFile& file() override;

  // ---- Fields -------------------------------------------------------------------------------
  FileManager* ME = nullptr;
  std::vector<RelationEntry> RELATIONS;
  std::uint8_t USELOGOUT = 0;
  long LASTTOUCHED = 0;

 private:
  int walk(bool continue_walk, bool opening);
  int delete_attempt();
  int delete_framed(const std::string& position);
  // Writes the current record back, then follows its changed links.
  int write_with_cascades();
  int cascade_changed_links();
  int delete_related();
  // Runs `change` on each record of this (related) file linked to the
  // parent's values (its old ones, or its current ones), found through `key`;
  // answers the first failure. The file's position and record are kept.
  int for_each_linked(const drivers::KeyDeclaration& key, BufferedPairList& pairs, bool old_values,
                      const std::function<int()>& change);
  void quick_scan(bool on, int which, bool fresh);

  // The transaction around a delete or an update.
  int begin_transaction(bool deleting);
  void enlist_for_delete(std::set<RelationManager*>& files);
  void enlist_for_update(std::set<RelationManager*>& files);
  void end_transaction(bool commit);

  FileManager* transaction_file_ = nullptr;  // the member through which the transaction ends
};

}  // namespace norvane::framework
