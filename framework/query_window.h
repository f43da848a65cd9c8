#pragma once
// The query window ("Query by Example Settings") of query by example: a
// prompt, a value entry and an operator button per query field on the
// "Query Settings" tab, and the saved queries on the "Saved Queries" tab.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/window_controller.h"
#include "ui/events.h"
#include "ui/list_source.h"
#include "ui/variable.h"
#include "ui/window_def.h"

namespace norvane::framework {

class QueryByExample;

namespace query_window {
inline constexpr int kSheet = 1;
inline constexpr int kSavedTab = 2;
inline constexpr int kSettingsTab = 3;
inline constexpr int kOk = 4;
inline constexpr int kCancel = 5;
inline constexpr int kClear = 6;
inline constexpr int kSavedList = 7;
inline constexpr int kSave = 8;
inline constexpr int kDelete = 9;
inline constexpr int kLoad = 10;
inline constexpr int kNamePrompt = 11;
inline constexpr int kName = 12;
// Field i (from 1) has its prompt, entry and operator button at these plus 3i.
inline constexpr int kPromptBase = 1015;
inline constexpr int kEntryBase = 1016;
inline constexpr int kOperatorBase = 1017;
inline constexpr int kF7 = ui::key::kF1 + 6;
}  // namespace query_window

class QueryWindow : public WindowController {
 public:
  QueryWindow();
  ~QueryWindow() override;

  int init() override;
  int kill() override;
  void reset(bool force) override;
  int take_accepted() override;
  int take_completed() override;
  int take_field_event() override;
  int take_new_selection() override;
  int take_window_event() override;

  // Runs the window for the query object: 0 when the user cancelled, else 5.
  std::uint8_t ask_queries(bool keep);
  // Every field's query text into its controls, and back.
  void show_queries();
  void collect_queries();

  QueryByExample* QUERY = nullptr;
  ui::Window* PARENTWINDOW = nullptr;

 private:
  ui::WindowDef window_def() const;
  void refresh_saved();
  // "&Save" and "&Load" need a name, "&Delete" a saved query of that name.
  void enable_saved_buttons();
  // The query field of a value entry or operator button, -1 for none.
  int field_of(int control, int base) const;
  void fill_from_record(int field);

  struct Saved;
  std::unique_ptr<Saved> saved_;
  std::deque<std::string> values_;  // the value entries' variables
  std::vector<std::string> record_values_;  // each field's value in the current record
  std::deque<ui::TextVariable> uses_;
  std::string name_;
  ui::TextVariable name_use_{name_};
  bool keep_ = true;
};

}  // namespace norvane::framework
