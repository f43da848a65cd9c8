// The export window alone and with its filter wizard open, the update form
// and the query window on the Qt window system (offscreen platform), each
// saved as a picture in the build directory for a look.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "app/dictionary.h"
#include "app/excel_export.h"
#include "app/filter_wizard.h"
#include "app/program.h"
#include "app/update_people.h"
#include "framework/hand_over.h"
#include "framework/query_by_example.h"
#include "framework/query_window.h"
#include "tests/framework/test_support.h"
#include "ui/input.h"
#include "ui/qt/qt_backend.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;

// Saves the screen once the window has the focus, then closes it.
template <typename Procedure>
class Photographed : public Procedure {
 public:
  // The backend and the path come first and whatever follows goes on to the procedure's own
  // constructor, so one template serves windows with different arguments. The backend is held by
  // reference and has to outlive the window.
  template <typename... Args>
  Photographed(ui::qt::QtBackend& backend, fs::path path, Args&&... args)
      : Procedure(std::forward<Args>(args)...), backend_(backend), path_(std::move(path)) {}

  // The procedure handles the event first, so its own work on gaining the focus is done before the
  // picture is taken. A failed save leaves `saved` false, and a later focus event would try again.
  // The close is posted after the save, and the procedure's result is returned unchanged.
  int take_window_event() override {
    int result = Procedure::take_window_event();
    if (ui::CurrentEvent() == ui::event::kGainFocus && !saved) {
      prepare();
      saved = backend_.SaveScreenshot(path_.string());
      ui::Post(ui::event::kCloseWindow);
    }
    return result;
  }
  // Runs just before the picture is taken, for a window that must be put into a certain state
  // first.
  virtual void prepare() {}

  bool saved = false;

 protected:
  ui::qt::QtBackend& backend_;
  fs::path path_;
};

// The wizard photographed with the range choice made and both values shown.
class PhotographedWizard final : public Photographed<FilterWizard> {
 public:
  using Photographed::Photographed;
  // The picture is taken as soon as this returns, within the same event, so the value fields are
  // unhidden here directly and don't depend on the posted event having been handled.
  void prepare() override {
    ui::SetNumber(wizard::kOption, ui::prop::kSelected, 3);  // "In Range"
    ui::Post(ui::event::kAccepted, wizard::kOption);
    ui::Unhide(wizard::kValue1, wizard::kValue2);
  }
};

// The export window, which opens the wizard on the Id field at once.
class ExportWithWizard final : public ExcelExportWindow {
 public:
  ExportWithWizard(ui::qt::QtBackend& backend, fs::path path) : backend_(backend), path_(std::move(path)) {}
  int take_window_event() override {
    int result = ExcelExportWindow::take_window_event();
    // `asked_` is set before anything else happens, so gaining the focus again, as when the wizard
    // closes, doesn't open a second wizard.
    if (ui::CurrentEvent() == ui::event::kGainFocus && !asked_) {
      asked_ = true;
      // First Name unticked, so that both tick marks show.
      ui::input::ClickRow(*WINDOW, exporter::kFieldList, 2, 1, ui::key::kLeftPress);
      ui::Post(ui::event::kAccepted, exporter::kWizard);
    }
    return result;
  }
  // Stands in for the window's own wizard call. The export window is photographed first, while
  // nothing covers it, into export_window.png beside `path_`; the wizard then runs to its end and
  // saves to `path_` itself. The empty result hands back no filter, and the posted close ends the
  // export window too.
  std::string run_filter_wizard(const std::string& field, const std::string& picture) override {
    window_saved = backend_.SaveScreenshot((path_.parent_path() / "export_window.png").string());
    PhotographedWizard wizard(backend_, path_, field, picture);
    wizard.run();
    saved = wizard.saved;
    ui::Post(ui::event::kCloseWindow);
    return {};
  }
  // `saved` tells of the wizard's picture, `window_saved` of the export window's own.
  bool saved = false, window_saved = false;

 private:
  ui::qt::QtBackend& backend_;
  fs::path path_;
  bool asked_ = false;
};

// A missing or unreadable file gives a null image. The ASSERT leaves only this function, so the
// caller still checks its other pictures.
void ExpectPicture(const fs::path& path) {
  QImage picture(QString::fromStdString(path.string()));
  ASSERT_FALSE(picture.isNull()) << path;
  EXPECT_GT(picture.width(), 100);
  EXPECT_GT(picture.height(), 60);
}

TEST(ScreensOnQt, TheExportWithItsWizardTheUpdateFormAndTheQueryWindow) {
  // Set before the backend is made, because Qt reads the platform's name when its application
  // object is created.
  framework::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  framework::testing::TempDir dir;
  // Declared after `dir`, so it is destroyed before it. The relative PEOPLE.KBF below depends on
  // this directory.
  framework::testing::InDirectory in_dir(dir.path());
  framework::testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  ASSERT_EQ(std::system((keel + " gen-people PEOPLE.KBF 3 > /dev/null").c_str()), 0);
  const fs::path export_shot = fs::path(NORVANE_TEST_BINARY_DIR) / "export_wizard.png";
  const fs::path form_shot = fs::path(NORVANE_TEST_BINARY_DIR) / "update_form.png";
  // A picture left by an earlier run would otherwise satisfy the checks at the end.
  fs::remove(export_shot);
  fs::remove(form_shot);
  ui::qt::QtBackend backend;
  const fs::path query_shot = fs::path(NORVANE_TEST_BINARY_DIR) / "query_window.png";
  fs::remove(query_shot);
  bool export_saved = false, form_saved = false, query_saved = false;
  ui::RunProgram(backend, [&] {
    StartUp();
    {
      ExportWithWizard window(backend, export_shot);
      window.run();
      export_saved = window.saved && window.window_saved;
    }
    PeopleRelation()->open();
    // The key value goes into the record before the fetch that looks it up; the request is set
    // before the form is made, so that it opens to change person 2 of the 3 generated.
    PEO.Id = 2;
    PeopleManager()->fetch(PeopleKeyId());
    framework::GlobalRequest() = framework::request::kChange;
    Photographed<UpdatePeople> form(backend, form_shot);
    form.run();
    form_saved = form.saved;
    PeopleRelation()->close();
    {
      framework::QueryByExample query;
      Photographed<framework::QueryWindow> window(backend, query_shot);
      query.init(&window, "Browsepeople", &GlobalSettings(), GlobalErrors());
      query.add_item("UPPER(PEO:FirstName)", "First Name", "@S50", false);
      query.add_item("UPPER(PEO:LastName)", "Last Name", "s50", false);
      query.add_item("UPPER(PEO:Gender)", "Gender", "@s1", false);
      // An operator may stand in front of the value, as in ">=Miller"; "F" is given without one.
      query.set_query("UPPER(PEO:LASTNAME)", "", "", ">=Miller", true, true, false);
      query.set_query("UPPER(PEO:GENDER)", "", "", "F", true, true, false);
      // The window runs inside this call, photographs itself and closes, so `saved` is read only
      // afterwards.
      query.ask(true);
      query_saved = window.saved;
      query.kill();
    }
    ShutDown();
    return 0;
  });
  EXPECT_TRUE(export_saved);
  EXPECT_TRUE(form_saved);
  EXPECT_TRUE(query_saved);
  ExpectPicture(query_shot);
  ExpectPicture(export_shot);
  ExpectPicture(form_shot);
  ExpectPicture(export_shot.parent_path() / "export_window.png");
}

}  // namespace
}  // namespace norvane::app
