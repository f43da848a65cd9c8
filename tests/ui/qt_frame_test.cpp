// The Qt window system on the offscreen platform: a frame with its menu,
// toolbar and a document window showing a list, saved as a screenshot.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/runtime.h"

// The system's font configuration library keeps its caches to the end of the
// process; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace norvane::ui {
namespace {

// One row of the menu table in AppFrame. The parent field holds the number of the menu the row
// hangs under, and 0 puts it on the menu bar itself.
struct MenuLine {
  int number, parent;
  ControlType type;
  const char* text;
  const char* msg;
  StdAction action;
};

// Builds the frame's definition in two passes over tables, first the menu, then the toolbar.
// Nothing is opened here; the tests hand the result to OpenWindow.
WindowDef AppFrame() {
  WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P15$APPFRAME";
  def.caption = "Application";
  def.kind = WindowKind::kFrame;
  def.width = 400;
  def.height = 240;
  // Each menu stands before its own items, and an item finds it by number, not by position:
  // "&Copy" has parent -4 and so belongs to "&Edit". Numbers may have gaps, as between -7 and -9.
  const MenuLine menu[] = {
      {-1, 0, ControlType::kMenu, "&File", "", StdAction::kNone},
      {-2, -1, ControlType::kItem, "&Print Setup ...", "Setup printer", StdAction::kPrintSetup},
      {-3, -1, ControlType::kItem, "E&xit", "Exit this application", StdAction::kClose},
      {-4, 0, ControlType::kMenu, "&Edit", "", StdAction::kNone},
      {-5, -4, ControlType::kItem, "Cu&t", "Remove item to Windows Clipboard", StdAction::kCut},
      {-6, -4, ControlType::kItem, "&Copy", "Copy item to Windows Clipboard", StdAction::kCopy},
      {-7, -4, ControlType::kItem, "&Paste", "Paste contents of Windows Clipboard", StdAction::kPaste},
      {-9, 0, ControlType::kMenu, "&Browse", "", StdAction::kNone},
      {-10, -9, ControlType::kItem, "Browse the people file", "Browse people", StdAction::kNone},
      {-15, 0, ControlType::kMenu, "&Window", "Create and Arrange windows", StdAction::kNone},
      {-16, -15, ControlType::kItem, "T&ile", "Make all open windows visible", StdAction::kTile},
      {-17, -15, ControlType::kItem, "&Cascade", "Stack all open windows", StdAction::kCascade},
      {-19, 0, ControlType::kMenu, "&Help", "Windows Help", StdAction::kNone},
      {-20, -19, ControlType::kItem, "&Contents", "View the contents of the help file", StdAction::kHelpIndex},
  };
  for (const MenuLine& line : menu) {
    ControlDef& item = def.Add(line.type, line.number, line.text);
    item.parent = line.parent;
    item.msg = line.msg;
    item.action = line.action;
  }
  struct Tool {
    int number, x;
    const char* tip;
    const char* icon;
  };
  // The place on the bar comes from x, not from the control number. Neighbours are 16 units apart,
  // exactly a button's width, so they touch; the steps from 100 to 120 and from 168 to 188 leave 4
  // units free and split the bar into three groups.
  const Tool tools[] = {
      {3006, 4, "Go to the First Page", "VCRFIRST.ICO"}, {3008, 20, "Go to the Prior Page", "VCRPRIOR.ICO"},
      {3010, 36, "Go to the Prior Record", "VCRUP.ICO"}, {3011, 52, "Locate record", "FIND.ICO"},
      {3009, 68, "Go to the Next Record", "VCRDOWN.ICO"}, {3007, 84, "Go to the Next Page", "VCRNEXT.ICO"},
      {3005, 100, "Go to the Last Page", "VCRLAST.ICO"}, {3004, 120, "Select This Record", "MARK.ICO"},
      {3001, 136, "Insert a New Record", "INSERT.ICO"}, {3002, 152, "Edit This Record", "EDIT.ICO"},
      {3003, 168, "Delete This Record", "DELETE.ICO"}, {3012, 188, "Previous value", "DITTO.ICO"},
      {3013, 204, "Get Help", "HELP.ICO"},
  };
  for (const Tool& tool : tools) {
    ControlDef& button = def.Add(ControlType::kButton, tool.number);
    button.in_toolbar = true;
    button.x = tool.x;
    button.y = 2;
    button.width = 16;
    button.height = 14;
    button.tip = tool.tip;
    button.icon = tool.icon;
  }
  return def;
}

// Builds the browse: a sheet with two tabs, with the list and three record buttons laid over it by
// coordinates. The sheet ends at 4 + 144 = 148, so the buttons at 130 lie inside it, while Close
// and Help at 152 lie below.
WindowDef BrowseWindow() {
  WindowDef def;
  def.caption = "Browse the people File";
  def.width = 242;
  def.height = 172;
  def.x = 4;
  def.y = 4;
  def.resize = true;
  def.Add(ControlType::kSheet, 5).x = 4;
  // This is the sheet added on the line above. Its remaining fields are set before the next Add,
  // so the reference need not survive a change of the control list.
  ControlDef& sheet = def.controls.back();
  sheet.y = 4;
  sheet.width = 234;
  sheet.height = 144;
  // The parent is the sheet's control number, so it must change together with the 5 given to the
  // sheet.
  def.Add(ControlType::kTab, 6, "PEO:KeyId").parent = 5;
  def.Add(ControlType::kTab, 10, "PEO:KeyLastName").parent = 5;
  ControlDef& list = def.Add(ControlType::kList, 1);
  list.x = 8;
  list.y = 22;
  list.width = 226;
  list.height = 104;
  list.vscroll = true;
  list.imm = true;
  list.tip = "Browsing Records";
  // Four columns, in the order of the fields in the test's rows. The heading stands between tildes
  // and the picture between at signs: the third column has the heading "Last Name" and the picture
  // S30.
  list.format = "44L(2)|M~Id~L(2)@S10@80L(2)|M~First Name~L(2)@S30@80L(2)|M~Last Name~L(2)@S30@28L(2)|M~Gender~L(2)@S1@";
  struct Button {
    int number, x, y, width;
    const char* text;
    const char* icon;
  };
  // Buttons are 45 wide and 49 apart, which leaves a gap of 4. The screenshot test depends on the
  // first row twice: it finds the button by the text "&Insert" and recognises the press by the
  // number 2.
  const Button buttons[] = {{2, 89, 130, 45, "&Insert", "Insert.ico"}, {3, 138, 130, 45, "&Change", "Edit.ico"},
                            {4, 187, 130, 45, "&Delete", "Delete.ico"}, {11, 142, 152, 45, "Close", ""},
                            {12, 191, 152, 45, "Help", ""}};
  for (const Button& b : buttons) {
    ControlDef& button = def.Add(ControlType::kButton, b.number, b.text);
    button.x = b.x;
    button.y = b.y;
    button.width = b.width;
    button.height = 14;
    button.icon = b.icon;
  }
  return def;
}

// Builds the update form. The definition keeps the address of the variable passed in, so that
// variable must outlive the definition and the window opened from it.
WindowDef UpdateForm(TextVariable& use) {
  WindowDef def;
  def.caption = "Update the people File";
  def.width = 196;
  def.height = 100;
  // The browse starts at 4 and is 242 wide, so it ends at 246 and the two windows stand side by
  // side.
  def.x = 250;
  def.y = 4;
  ControlDef& image = def.Add(ControlType::kImage, 20);
  image.icon = icon::kExclamation;
  image.x = 4, image.y = 4, image.width = 20, image.height = 20;
  ControlDef& prompt = def.Add(ControlType::kPrompt, 3, "&First Name:");
  prompt.x = 30, prompt.y = 8;
  ControlDef& entry = def.Add(ControlType::kEntry, 4);
  entry.x = 80, entry.y = 6, entry.width = 108, entry.height = 12;
  entry.picture = "@S30";
  entry.use = &use;
  ControlDef& check = def.Add(ControlType::kCheck, 5, "&Exported");
  check.x = 30, check.y = 26;
  ControlDef& progress = def.Add(ControlType::kProgress, 6);
  progress.x = 30, progress.y = 44, progress.width = 158, progress.height = 10;
  ControlDef& print = def.Add(ControlType::kButton, 7, "&Print");
  print.icon = icon::kPrint;
  print.x = 30, print.y = 80, print.width = 50, print.height = 14;
  ControlDef& ok = def.Add(ControlType::kButton, 8, "OK");
  ok.x = 95, ok.y = 80, ok.width = 45, ok.height = 14;
  ok.is_default = true;
  ControlDef& cancel = def.Add(ControlType::kButton, 9, "Cancel");
  cancel.x = 144, cancel.y = 80, cancel.width = 45, cancel.height = 14;
  return def;
}

TEST(QtBackend, DialogUnitsFollowTheWindowFont) {
  // Qt reads this variable when the application object is made, so it has to be set before the
  // backend. The last argument replaces a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qt::QtBackend backend;  // makes the application
  qt::DialogUnits units(FontSpec{"MS Sans Serif", 8});
  // The bounds are loose because the pixel size depends on the fonts the machine has.
  EXPECT_GT(units.X(4), 2);
  EXPECT_LT(units.X(4), 20);
  EXPECT_GT(units.Y(8), 6);
  // Converting to pixels and back must give the same number of units, so rounding may not lose
  // one.
  EXPECT_EQ(units.UnitsX(units.X(400)), 400);
  EXPECT_EQ(units.UnitsY(units.Y(240)), 240);
  // The comparison uses 400 units, so that the difference between the fonts is not lost in
  // rounding to whole pixels.
  qt::DialogUnits bigger(FontSpec{"MS Sans Serif", 16});
  EXPECT_GT(bigger.X(400), units.X(400));
}

// The share of a picture's pixels that are not transparent.
double Painted(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  // A picture without pixels gives 0.0 / 0, which is not a number; a "greater than" check on it
  // fails, so an empty picture cannot pass for a painted one.
  return static_cast<double>(painted) / (image.width() * image.height());
}

TEST(QtBackend, StandardAndSystemIconsAreOurDrawings) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qt::QtBackend backend;  // makes the application and loads the icons
  for (const char* name : {"ICON:EXCLAMATION", "ICON:QUESTION", "ICON:ASTERISK", "ICON:HAND", "*Exclamation",
                           "*question", "*Information", "*Hand", "*Print", "VCRFIRST.ICO"}) {
    QIcon icon = qt::ResourceIcon(name);
    // Stops the test here, as a null icon has no picture to measure below.
    ASSERT_FALSE(icon.isNull()) << name;
    // For a full 32 by 32 picture this asks for at least 205 of the 1024 pixels.
    EXPECT_GT(Painted(icon.pixmap(32, 32).toImage()), 0.2) << name;
  }
  // An unknown name has to give a null icon, not a substitute drawing.
  EXPECT_TRUE(qt::ResourceIcon("ICON:NOTHING").isNull());
  EXPECT_TRUE(qt::ResourceIcon("*Nothing").isNull());
  // The same drawing, by either name.
  EXPECT_EQ(qt::ResourceIcon("ICON:HAND").pixmap(32, 32).toImage(), qt::ResourceIcon("*Hand").pixmap(32, 32).toImage());
}

// The program's window icon is the drawing the desktop shows for it: the
// installed icon, rendered by the desktop's own SVG renderer at build time,
// looks the same as our renderer's picture of it.
TEST(QtBackend, TheWindowIconLooksLikeTheInstalledDesktopIcon) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qt::QtBackend backend;
  // Must agree with the size in the path of the installed icon below.
  constexpr int kSide = 48;
  QImage desktop(QString(NORVANE_TEST_BINARY_DIR "/icons/48x48/norvane.png"));
  // A file that is missing or cannot be read loads as an image of size 0 by 0, so this also
  // catches a failed load before pixels are read.
  ASSERT_EQ(desktop.size(), QSize(kSide, kSide));
  desktop = desktop.convertToFormat(QImage::Format_ARGB32);
  QImage ours = qt::ResourceIcon("app").pixmap(kSide, kSide).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(ours.size(), desktop.size());
  // Sums the differences of the four channels over all pixels. The limit below is an average of 4
  // steps out of 255 per channel: with 48 * 48 * 4 = 9216 channels, the sum must stay under 36864.
  // That leaves room for two renderers smoothing edges differently.
  double difference = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      QRgb a = ours.pixel(x, y), b = desktop.pixel(x, y);
      difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
    }
  EXPECT_LT(difference / (kSide * kSide * 4), 4.0);
  // Two almost blank pictures would also look alike, so ours must cover more than half of its
  // area.
  EXPECT_GT(Painted(ours), 0.5);
}

// The frame starts the form and the browse on their own threads. The browse fills its list and
// notifies the frame, which saves the picture and has Insert clicked; the browse answers the click
// by asking the frame to close, and that ends the program.
TEST(QtBackend, FrameWithMenuToolbarAndDocumentWindowMakesAScreenshot) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path shot = std::filesystem::path(NORVANE_TEST_BINARY_DIR) / "ui_frame_screenshot.png";
  // A picture left by an earlier run would otherwise satisfy the checks at the end.
  std::filesystem::remove(shot);
  // The last row holds an e with acute accent as the single byte E9, to be checked as Unicode in
  // the view. The final argument makes cells return bare text, without the picture in front.
  testing::RowsSource people({{"1", "Ada", "Lovelace", "F"},
                              {"2", "Alan", "Turing", "M"},
                              {"3", "Grace", "Hopper", "F"},
                              {"4", "Edsger", "Dijkstra", "M"},
                              {"5", "Barbara", "Liskov", "F"},
                              {"6", "Donald", "Knuth", "M"},
                              {"7", "Ren\xE9", "Descartes", "M"}},
                             true);
  qt::QtBackend backend;
  bool saved = false;
  // These start at values the checks at the end reject, so a step that never ran shows up as a
  // failure. They live outside RunProgram because the threads write to them by reference.
  int insert_pressed_on = 0, browse = 0, shown_rows = 0, selected_row = -1;
  QString shown_cell, shown_heading;
  std::string first_name = "Grace";
  TextVariable first_name_use(first_name);
  int result = RunProgram(backend, [&] {
    Window& frame = OpenWindow(AppFrame());
    EventLoop loop(frame);
    while (loop.Next()) {
      if (CurrentEvent() == event::kOpenWindow) {
        StartThread(
            [&] {
              Window& window = OpenWindow(UpdateForm(first_name_use));
              SetNumber(6, prop::kProgress, 40);
              EventLoop form_loop(window);
              while (form_loop.Next())
                if (form_loop.EndTurn(0)) break;
            },
            50000);
        // The thread's number is kept to prove later that the press reached this thread.
        browse = StartThread(
            [&] {
              Window& window = OpenWindow(BrowseWindow());
              SetListSource(1, &people);
              // Rows count from 1 here but from 0 in the Qt view, so this selection is read back
              // as row 2.
              SetNumber(1, prop::kSelected, 3);
              SetNumber(1, prop::kVScrollPos, 30);
              // Sent to the frame's thread only after the list has its source and selection, since
              // the frame takes the picture when this arrives.
              PostToThread(1, event::kNotify);
              EventLoop browse_loop(window);
              while (browse_loop.Next()) {
                if (AcceptedControl() == 2) {
                  insert_pressed_on = ThreadNumber();
                  PostToThread(1, event::kCloseWindow);  // closing the frame closes the browse too
                }
                if (browse_loop.EndTurn(0)) break;
              }
            },
            50000);
      }
      if (CurrentEvent() == event::kNotify) {
        saved = backend.SaveScreenshot(shot.string());
        // What the list shows, read through its view; then a user clicks
        // the browse's Insert button.
        QMetaObject::invokeMethod(qApp, [&] {
          // Widgets may be touched only on the application's thread, so this part is passed to it
          // through invokeMethod.
          for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* view = qobject_cast<QTableView*>(widget)) {
              shown_rows = view->model()->rowCount();
              // View indexes count from 0: row 6 is the seventh person and column 1 is the first
              // name.
              shown_cell = view->model()->index(6, 1).data().toString();
              shown_heading = view->model()->headerData(2, Qt::Horizontal).toString();
              // With nothing selected, value(0) yields an invalid index whose row is -1, so the
              // check fails without a crash.
              selected_row = view->selectionModel()->selectedRows().value(0).row();
            }
          }
          // The click comes after the reading because it leads to the windows being closed.
          for (QWidget* widget : QApplication::allWidgets())
            if (auto* button = qobject_cast<QPushButton*>(widget); button && button->text() == "&Insert")
              button->click();
        });
      }
      if (loop.EndTurn(0)) break;
    }
    return 5;
  });
  EXPECT_EQ(result, 5);
  // Without this, the next check would also hold if both numbers had stayed 0.
  EXPECT_GT(browse, 0);
  EXPECT_EQ(insert_pressed_on, browse);
  EXPECT_EQ(shown_rows, 7);
  EXPECT_EQ(shown_cell, QString::fromUtf8("Ren\u00e9"));
  EXPECT_EQ(shown_heading, "Last Name");
  EXPECT_EQ(selected_row, 2);
  ASSERT_TRUE(saved);
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 300);
  EXPECT_GT(image.height(), 200);
}

// The program waits in MessageBox while a timer on the application's thread plays the user, so the
// box must be shown and answered there without the program's help.
TEST(QtBackend, MessageBoxIsAnsweredOnTheScreensThreadWhileTheProgramWaits) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qt::QtBackend backend;
  // A user answers No as soon as the box shows.
  QTimer user;
  // The timer repeats, so ticks that come before the box is visible do nothing and a later one
  // finds it. The text compared has a line break where the program passed a vertical bar.
  QObject::connect(&user, &QTimer::timeout, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box && box->isVisible() && box->text() == "Save the record?\nIt has changed.") box->button(QMessageBox::No)->click();
    }
  });
  user.start(10);
  int answer = 0;
  RunProgram(backend, [&] {
    WindowDef def = AppFrame();
    OpenWindow(def);
    // The default button is Cancel, so an answer of No can be told apart from the default.
    answer = MessageBox("Save the record?|It has changed.", "Save Record", BoxIcon::kQuestion,
                        button::kYes | button::kNo | button::kCancel, button::kCancel);
    // No event loop runs for this frame, so the program closes it itself before returning.
    CloseWindow(*TargetWindow());
    return 0;
  });
  EXPECT_EQ(answer, button::kNo);
}

}  // namespace
}  // namespace norvane::ui
