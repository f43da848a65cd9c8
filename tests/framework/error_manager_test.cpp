/*
 * Raises messages through an error manager on a headless window system and checks the returned
 * level, the boxes shown, the filled text, the history and the log. A shared helper creates the
 * manager inside a running program and hands it to a callback. Results needed later are copied to
 * variables outside the callback, because the manager is gone once the helper returns, while the
 * backend lives on and still lists its dialogs. Answers and window scripts are given to the
 * backend before the program starts. The last test runs in a process of its own, because its
 * message ends the program.
 */
#include "framework/error_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/error_state.h"
#include "test_support.h"
#include "text/dates.h"
#include "text/pictures.h"

namespace norvane::framework {
namespace {

using testing::RunAsProgram;

// Runs `body` with an initialised error manager on the headless window system,
// answering the message boxes from `answers`.
void WithErrors(ui::HeadlessBackend& backend, const std::function<void(ErrorManager&)>& body) {
  // The manager lives only inside the program, between init and kill, so a body must not keep a
  // reference to it. A failed ASSERT in a body returns from that body alone, and kill still runs.
  RunAsProgram(backend, [&] {
    ErrorManager errors;
    errors.init();
    body(errors);
    errors.kill();
  });
}

TEST(ErrorManager, LoadsTheBuiltInTableWithDefaults) {
  ui::HeadlessBackend backend;
  WithErrors(backend, [](ErrorManager& errors) {
    // The count covers the whole built-in table, so adding or removing a message there means
    // changing it here.
    EXPECT_EQ(errors.ERRORS.size(), 43u);
    EXPECT_EQ(errors.DEFAULTCATEGORY, "APX");
    EXPECT_EQ(errors.HISTORYTHRESHOLD, 0);
    EXPECT_EQ(errors.HISTORYVIEWLEVEL, 3);
    // By default the log in use is the one the manager owns.
    EXPECT_EQ(errors.ERRORLOG, errors.STDERRORLOG.get());
    EXPECT_EQ(errors.category_of(9), "APX");
    // The last three texts keep their trailing blank.
    EXPECT_EQ(errors.ERRORS.back().MESSAGE, "%Message ");
  });
}

struct LevelCase {
  int id;
  const char* answer;  // the button the user presses; empty: the default
  int result;
  ui::BoxIcon icon;
  int buttons;
  int default_button;
  const char* title;
};

TEST(ErrorManager, PresentsEachLevelWithItsIconButtonsAndResult) {
  // Message 9 asks a question: Yes gives the benign level and No the cancel level. Message 22 is a
  // notice with only an OK button and returns its own level.
  const LevelCase cases[] = {
      {9, "Yes", level::kBenign, ui::BoxIcon::kQuestion, ui::button::kYes | ui::button::kNo, ui::button::kYes,
       "Confirm Delete"},
      {9, "No", level::kCancel, ui::BoxIcon::kQuestion, ui::button::kYes | ui::button::kNo, ui::button::kYes,
       "Confirm Delete"},
      {22, "", level::kNotify, ui::BoxIcon::kExclamation, ui::button::kOk, ui::button::kOk, "No Records"},
  };
  for (const LevelCase& c : cases) {
    ui::HeadlessBackend backend;
    // The answer has to be queued before the raise, which does not return until its box is
    // answered.
    backend.QueueAnswer(c.answer);
    int result = -1;
    WithErrors(backend, [&](ErrorManager& errors) { result = errors.raise(c.id); });
    SCOPED_TRACE(c.id);
    EXPECT_EQ(result, c.result);
    // Stops the test here if no box was shown, since the next line takes the first one.
    ASSERT_EQ(backend.dialogs().size(), 1u);
    const ui::DialogRecord& box = backend.dialogs()[0];
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.default_button, c.default_button);
    EXPECT_EQ(box.caption, c.title);
  }
}

TEST(ErrorManager, BenignMessagesShowNothingAndUnknownIdsAreEmptyNotices) {
  ui::HeadlessBackend backend;
  std::vector<int> results;
  WithErrors(backend, [&](ErrorManager& errors) {
    // Static storage keeps the packed table alive until after the manager is killed.
    static const std::string table = PackMessageTable({{200, level::kBenign, "Quiet", "Nothing to see"}});
    errors.add_errors(table);
    results.push_back(errors.raise(200));
    results.push_back(errors.raise(999));
  });
  EXPECT_EQ(results, (std::vector<int>{level::kBenign, level::kNotify}));
  // Message 200 shows no box, so the single one recorded belongs to the unknown id 999.
  ASSERT_EQ(backend.dialogs().size(), 1u);
  EXPECT_EQ(backend.dialogs()[0].text, "");
  EXPECT_EQ(backend.dialogs()[0].caption, "");
}

TEST(ErrorManager, FillsThePlaceholders) {
  ui::HeadlessBackend backend;
  std::vector<std::string> texts;
  std::string runtime_text;
  WithErrors(backend, [&](ErrorManager& errors) {
    // %File is also the start of %FileError and %FILEERRORCODE, so the longer names must win, and
    // case must not matter: message 100 becomes "Disk says no/people/23". The second message 9
    // takes the place of the built-in one, whose text %Previous brings in.
    static const std::string table = PackMessageTable({
        {100, level::kNotify, "T", "%FileError/%File/%FILEERRORCODE"},
        {101, level::kNotify, "T", "%Procedure in %Field: %Message (%ErrorCode) %Category"},
        {9, level::kUser, "Confirm Delete", "Really? %Previous"},
    });
    errors.add_errors(table);
    // The trailing blanks must not reach the message, which reads "access to people so".
    errors.set_file_name("people   ");
    errors.raise(2);
    texts.push_back(errors.filled_text());

    // The error has to be posted before the raise, which fills in the error current at that
    // moment. For a file system error, that is the code and text given here: "Disk says no (23)".
    drivers::PostFileSystemError("people", nullptr, "23", "Disk says no");
    errors.raise(4);
    texts.push_back(errors.filled_text());
    errors.raise(100);
    texts.push_back(errors.filled_text());

    drivers::PostError(5, "people");
    // The text for code 5 comes from the runtime, so it is saved for the comparison instead of
    // being written out in the test.
    runtime_text = drivers::CurrentError().text;
    errors.raise(4);
    texts.push_back(errors.filled_text());

    errors.set_procedure_name("Browsepeople");
    errors.set_field_name("PEO:Id");
    errors.set_category(101, "Tests");
    // The given text fills %Message, while %ErrorCode is still the 5 posted above.
    errors.raise_with_text(101, "too big");
    texts.push_back(errors.filled_text());
    errors.clear_procedure_name();

    errors.raise(9);
    texts.push_back(errors.filled_text());
  });
  // The checks below index all six texts, so the count must hold first.
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "Could not get write access to people so trying read-only.");
  EXPECT_EQ(texts[1], "An error was experienced during the creation of a record.|File: people|Error: Disk says no (23).");
  EXPECT_EQ(texts[2], "Disk says no/people/23");
  EXPECT_EQ(texts[3], "An error was experienced during the creation of a record.|File: people|Error: " + runtime_text +
                          " (5).");
  EXPECT_EQ(texts[4], "Browsepeople in PEO:Id: too big (5) Tests");
  EXPECT_EQ(texts[5], "Really? Are you sure you want to delete the highlighted record?");
}

TEST(ErrorManager, ProcedureNamesAreKeptPerThread) {
  ui::HeadlessBackend backend;
  // Starting from "unset" shows that the other thread really ran, since the name it should find is
  // empty.
  std::string before = "unset", after = "unset", seen_here;
  WithErrors(backend, [&](ErrorManager& errors) {
    errors.set_procedure_name("Main");
    errors.set_procedure_name("Nested");
    // Clearing takes away only the latest name, so Main is current again on this thread.
    errors.clear_procedure_name();
    ui::Window& window = ui::OpenWindow(ui::WindowDef{});
    int main_thread = ui::ThreadNumber();
    ui::StartThread(
        [&] {
          before = errors.procedure_name();
          errors.set_procedure_name("Browsepeople");
          after = errors.procedure_name();
          // The other thread has done its work by now, and closing the window ends the loop below.
          ui::PostToThread(main_thread, ui::event::kCloseWindow);
        },
        50000);
    ui::EventLoop loop(window);  // lets the other thread run
    while (loop.Next())
      if (loop.EndTurn(0)) break;
    // The other thread never cleared its name, yet this one still reads its own.
    seen_here = errors.procedure_name();
  });
  EXPECT_EQ(before, "");
  EXPECT_EQ(after, "Browsepeople");
  EXPECT_EQ(seen_here, "Main");
}

TEST(ErrorManager, SilentManagerAnswersDefaultsWithoutShowingAnything) {
  ui::HeadlessBackend backend;
  int asked = 0, user = -1;
  WithErrors(backend, [&](ErrorManager& errors) {
    errors.SILENT = 1;
    // The last argument is the default button, and a silent manager returns it as the answer.
    asked = errors.ask(35, ui::button::kYes | ui::button::kNo | ui::button::kCancel, ui::button::kCancel);
    // The default button of message 9 is Yes, so the result is the benign level.
    user = errors.raise(9);
  });
  EXPECT_EQ(asked, ui::button::kCancel);
  EXPECT_EQ(user, level::kBenign);
  EXPECT_TRUE(backend.dialogs().empty());
}

TEST(ErrorManager, HistoryKeepsTheLastEntriesUpToTheThreshold) {
  ui::HeadlessBackend backend;
  std::vector<std::string> history;
  WithErrors(backend, [&](ErrorManager& errors) {
    errors.HISTORYTHRESHOLD = 2;
    errors.set_category(28, "Reads");
    // With room for two entries, the third message pushes out the oldest, 22, and leaves 2 and 28
    // in the order they were raised.
    for (int id : {22, 2, 28}) errors.raise(id);
    for (const HistoryEntry& entry : errors.HISTORY)
      history.push_back(std::to_string(entry.ID) + " " + entry.CATEGORY + " " + entry.TXT.substr(0, 12));
  });
  EXPECT_EQ(history, (std::vector<std::string>{"2 APX Could not ge", "28 Reads A record hel"}));
  // Notices are not of the view level (3): none was shown.
  EXPECT_TRUE(backend.dialogs().empty());
}

TEST(ErrorManager, ErrorsWindowShowsTheHistoryWithTheRequestedButtons) {
  // The script expects two windows in turn. The first, opened by the raised message, offers a
  // single button, so control 101 is hidden; the second, from view_history, offers Help and OK,
  // and pressing Help gives the returned value.
  ui::HeadlessBackend backend(R"(
wait window "No Records"
expect rows 200 2
expect row 200 2 1 "There are no records available to process."
expect row 200 2 2 "APX"
expect text 100 "O&k"
expect hidden 101
press 100
wait window "Errors History"
expect text 100 "&Help"
expect text 101 "O&k"
press "Help"
)");
  int notice = -1, viewed = -1;
  size_t history_after = 99;
  WithErrors(backend, [&](ErrorManager& errors) {
    // A threshold of -1 keeps both messages here; the script expects two rows.
    errors.HISTORYTHRESHOLD = -1;
    errors.raise(2);  // recorded, not shown: notices are not of the view level
    // Set between the two raises, so that only the second message opens the errors window, which
    // then takes the place of a message box.
    errors.HISTORYVIEWLEVEL = level::kNotify;
    notice = errors.raise(22);
    // Set after the raise, whose own window would otherwise empty the history before view_history
    // is called.
    errors.HISTORYRESETONVIEW = 1;
    viewed = errors.view_history();
    history_after = errors.HISTORY.size();
  });
  EXPECT_EQ(notice, level::kNotify);
  EXPECT_EQ(viewed, ui::button::kHelp);
  EXPECT_EQ(history_after, 2u);  // view_history does not empty it; only a raised message's window does
  EXPECT_TRUE(backend.dialogs().empty());
}

TEST(ErrorManager, LogsOneLineWithDateTimeArrowAndText) {
  testing::TempDir dir;
  // The log is created in the current directory. This object is declared after the temporary
  // directory, so it is destroyed first.
  testing::InDirectory here(dir.path());
  ui::HeadlessBackend backend;
  int today = 0;
  WithErrors(backend, [&](ErrorManager& errors) {
    errors.LOGERRORS = 1;
    today = views::Today();
    errors.raise(22);
    errors.set_file_name("people");
    errors.raise(2);
    EXPECT_EQ(errors.STDERRORLOG->USAGE, 0);
  });
  std::string log = testing::ReadFile(dir.path() / "APXError.Log");
  std::string date = views::FormatValue(views::CompilePicture("@D17"), std::to_string(today));
  // The time of writing cannot be known here, so only its width is used, to step over it.
  int time_width = views::PictureWidth(views::CompilePicture("@T8"));
  std::istringstream lines(log);
  std::vector<std::string> texts;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.substr(0, date.size() + 1), date + "@") << line;
    ASSERT_EQ(line.substr(date.size() + 1 + time_width, 5), " --> ") << line;
    // What remains after the date, the "@", the time and the five characters of the arrow is the
    // message text.
    texts.push_back(line.substr(date.size() + 1 + time_width + 5));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"There are no records available to process.",
                                             "Could not get write access to people so trying read-only."}));
}

TEST(ErrorManager, ALogThatCannotOpenIsIgnored) {
  testing::TempDir dir;
  testing::InDirectory here(dir.path());
  std::filesystem::create_directory(dir.path() / "APXError.Log");  // a directory cannot be opened as the log
  ui::HeadlessBackend backend;
  int result = -1;
  WithErrors(backend, [&](ErrorManager& errors) {
    errors.LOGERRORS = 1;
    result = errors.raise(22);
  });
  // Failing to log must change neither the returned level nor the box shown.
  EXPECT_EQ(result, level::kNotify);
  EXPECT_EQ(backend.dialogs().size(), 1u);
}

// Writes every message box to stderr, where the death test reads it.
class PrintingBackend : public ui::HeadlessBackend {
 public:
  // Prints before passing the request on, so the text is already out when the program ends during
  // the call.
  int MessageBox(const ui::MessageBoxRequest& request) override {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    return ui::HeadlessBackend::MessageBox(request);
  }
};

TEST(ErrorManagerDeathTest, FatalMessageShowsItsNoticeThenHaltsWithItsTitle) {
  // In this style the test program is started again for the child process instead of only being
  // forked, which suits code that may run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child has to end with code 0 from inside the raise; code 7 would mean that the raise
  // returned. The pattern also requires the notice to come before the halt box, whose text is the
  // title of the message.
  EXPECT_EXIT(
      {
        PrintingBackend backend;
        WithErrors(backend, [](ErrorManager& errors) {
          errors.set_file_name("people");
          errors.raise(10);
        });
        std::exit(7);  // not reached
      },
      ::testing::ExitedWithCode(0),
      "\\[File Creation Error\\] Error: \\(.*\\) creating people\\.  Press OK to end this application\n"
      "\\[Halt\\] File Creation Error");
}

}  // namespace
}  // namespace norvane::framework
