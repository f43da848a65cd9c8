#pragma once
// The browse people procedure ("Browsepeople"): the people in a scrolling
// list, by identifier or by last name as two tabs choose, found by typing
// (a step locator on the identifier, a filter locator on the last name),
// and inserted, changed and deleted in the list itself. The frame starts
// it on a thread of its own; several may run at once.

#include <cstdint>
#include <string>

#include "framework/browse_manager.h"
#include "framework/edit_in_place.h"
#include "framework/list_queue.h"
#include "framework/locators.h"
#include "framework/query_by_example.h"
#include "framework/query_window.h"
#include "framework/step_distribution.h"
#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "framework/window_resizer.h"
#include "ui/window_def.h"
#include "views/view_declaration.h"

namespace norvane::app {

namespace browse_window {
inline constexpr int kList = 1;
inline constexpr int kInsert = 2;
inline constexpr int kChange = 3;
inline constexpr int kDelete = 4;
inline constexpr int kSheet = 5;
inline constexpr int kTabById = 6;
inline constexpr int kToolbox = 7;
inline constexpr int kPrint = 8;
inline constexpr int kQuery = 9;
inline constexpr int kTabByLastName = 10;
inline constexpr int kClose = 11;
inline constexpr int kHelp = 12;
}  // namespace browse_window

ui::WindowDef BrowsePeopleDef();

#pragma pack(push, 1)
// The list queue's buffer: the four people fields and the mark.
struct PeopleQueueRecord {
  std::int32_t Id;
  char FirstName[30];
  char LastName[30];
  char Gender[1];
  std::uint8_t MARK;
};
#pragma pack(pop)

class PeopleBrowse final : public framework::BrowseManager {
 public:
  // The current tab decides the order: last names on the second tab, identifiers otherwise.
  void reset_sort(bool force) override;
};

class BrowsePeople final : public framework::WindowController {
 public:
  BrowsePeople();
  ~BrowsePeople() override;

  int init() override;
  int kill() override;
  int take_close_event() override;
  // Runs procedure 1, the update form, or 2, the report by last name, on
  // this thread with the request. A browse opened to view answers cancelled
  // to the update form.
  int run(int number, int request) override;
  using framework::WindowController::run;

  // For the benchmark, which works the browse without its event loop.
  framework::BrowseManager& browse() { return browse_; }
  framework::FilterLocator& last_name_locator() { return last_name_locator_; }

 private:
  PeopleQueueRecord queue_record_{};
  std::string queue_position_;
  framework::ListQueue queue_;
  views::ViewFile view_;
  PeopleBrowse browse_;
  framework::EditInPlaceManager edit_in_place_;
  framework::EntryEditor id_editor_;
  framework::FilterLocator last_name_locator_;
  framework::StepLocator id_locator_;
  framework::StringStep last_name_thumb_;
  framework::LongStep id_thumb_;
  framework::QueryWindow query_window_;
  framework::QueryByExample query_;
  framework::ToolbarDispatcher toolbar_;
  framework::WindowResizer resizer_;
};

// Runs the procedure on this thread until its window closes.
void RunBrowsePeople();

}  // namespace norvane::app
