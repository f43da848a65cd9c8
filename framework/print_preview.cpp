/*
 * Shows recorded page files in a preview window and reports whether they are to be printed. The
 * caller hands over its list of file names with init, then calls display, which opens the window,
 * runs its event loop and answers from PRINTOK. Accepted controls change the page, tile or zoom
 * state, and lay_out rebuilds the image controls from that state and ends in show_status, which
 * writes the state back into the entries. The page list stays the caller's own: choosing pages to
 * print erases the others from it, so the caller prints what is left.
 */
#include "framework/print_preview.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>

#include "framework/error_manager.h"
#include "framework/settings_file.h"
#include "platform/text_rules.h"
#include "report/page_file_player.h"
#include "ui/runtime.h"
#include "ui/variable.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

using ui::ControlType;
namespace p = preview;

// Layout distances are in the same dialog units as the control positions, and lay_out adds
// kPagesTop to each image's y so that its own arithmetic can start at 0.
constexpr int kGap = 3;          // between page images and around them
constexpr int kPagesTop = 36;    // the page area starts below the controls
constexpr int kPageWidthAt100 = 420;  // a page's width in dialog units at 100 %
constexpr int kDefaultAspect = 1414;  // height per 1000 of width: A4 upright

// Leading digits of `text`; -1 when there are none or the number is not whole.
int WholeNumber(std::string_view text) {
  int value = 0;
  // from_chars skips no blanks, so surrounding spaces have to be trimmed beforehand. "12" gives
  // 12, while "12a", an empty text or a number too large for int gives -1. A minus sign is
  // accepted, so callers test for values below 1 rather than for -1 alone.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

std::string Trimmed(std::string_view text) { return std::string(platform::Trim(text)); }

// Height per 1000 of width of a page file, from its header's bounds.
int Aspect(const std::string& file) {
  std::vector<std::uint8_t> bytes(report::kPlaceableHeaderBytes);
  std::ifstream in(file, std::ios::binary);
  // A missing or short file is laid out with the default shape instead of failing the preview.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return kDefaultAspect;
  report::PlaceableHeader header;
  std::string error;
  if (!report::ReadPlaceableHeader(bytes, header, error)) return kDefaultAspect;
  const int width = header.right - header.left, height = header.bottom - header.top;
  // Bounds 2100 wide and 2970 high give 2970 * 1000 / 2100 = 1414. Empty or reversed bounds take
  // the default, which also avoids dividing by zero.
  return width > 0 && height > 0 ? height * 1000 / width : kDefaultAspect;
}

}  // namespace

// The order matters beyond the menu: ZOOMINDEX is a position in this list plus one, and the menu
// item numbers count down along it. With this order 50% is ZOOMINDEX 3 and menu item -8.
const std::vector<ZoomEntry>& ZoomList() {
  static const std::vector<ZoomEntry> list = {
      {zoom::kTile, "Tile pages", "Zoom: Tile Pages"}, {zoom::kPageWidth, "Page Width", "Zoom: Page Width"},
      {50, "50% Zoom", "Zoom: 50%"},   {75, "75% Zoom", "Zoom: 75%"},   {100, "100% Zoom", "Zoom: 100%"},
      {200, "200% Zoom", "Zoom: 200%"}, {300, "300% Zoom", "Zoom: 300%"},
  };
  return list;
}

// With five pages, "1,3-4" gives true, false, true, true, false. Entries may overlap or come in
// any order, since each one just sets its pages to true.
std::vector<bool> PagesChosen(std::string_view text, int page_count) {
  std::vector<bool> chosen(std::max(page_count, 0), false);
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string entry = Trimmed(text.substr(0, comma));
    // The rest of the text is taken before the entry is judged, so a skipped entry cannot stall
    // the loop.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const auto dash = entry.find('-');
    int low = WholeNumber(entry.substr(0, dash));
    int high = dash == std::string::npos ? low : WholeNumber(Trimmed(entry.substr(dash + 1)));
    // "3-" runs to the last page.
    if (dash != std::string::npos && Trimmed(entry.substr(dash + 1)).empty()) high = page_count;
    // An unreadable number is -1 and fails here, as do "0", "4-2" and the empty entry between two
    // commas. The remaining entries still count.
    if (low <= 0 || high < low) continue;
    // The upper end is cut to the page count, so "3-99" of five pages selects 3 to 5 and a lone
    // "7" selects nothing.
    for (int page = low; page <= std::min(high, page_count); ++page) chosen[page - 1] = true;
  }
  return chosen;
}

// Tiled, pages 3 to 6 of 9 read "Page 3-6 of 9", and a tile holding one page drops the range.
// Otherwise first and last are ignored and the current page is named.
std::string PageStatus(bool tiled, int first, int last, int current, int count) {
  if (!tiled) return "Page " + std::to_string(current) + " of " + std::to_string(count);
  std::string text = "Page " + std::to_string(first);
  if (last > first) text += "-" + std::to_string(last);
  return text + " of " + std::to_string(count);
}

ui::WindowDef PrintPreviewDef() {
  ui::WindowDef def;
  def.module = "norvane$framework";
  def.name = "PREVIEWWINDOW";
  def.caption = kPreviewCaption;
  def.width = 440;
  def.height = 320;
  def.resize = true;
  def.scroll = true;  // a page larger than the window is scrolled into view
  def.fixed_top = kPagesTop;  // under the buttons and the status texts
  auto item = [&def](ControlType type, int number, const char* text, int parent) {
    def.Add(type, number, text).parent = parent;
  };
  item(ControlType::kMenu, p::kMenuFile, "&File", 0);
  item(ControlType::kItem, p::kMenuPages, "Pages to &Print...", p::kMenuFile);
  item(ControlType::kItem, p::kMenuPrint, "P&rint", p::kMenuFile);
  item(ControlType::kItem, p::kMenuExit, "E&xit", p::kMenuFile);
  item(ControlType::kMenu, p::kZoomMenu, "&Zoom", 0);
  int number = p::kFirstZoomItem;
  // Item numbers run downwards from kFirstZoomItem in list order; take_accepted turns a number
  // back into a list position and depends on this.
  for (const ZoomEntry& entry : ZoomList()) item(ControlType::kItem, number--, entry.MENUTEXT, p::kZoomMenu);
  // The returned reference is used within the same statement, before the next Add can change the
  // list of controls.
  auto add = [&def](ControlType type, int number, const char* text, int x, int y, int width) -> ui::ControlDef& {
    ui::ControlDef& control = def.Add(type, number, text);
    control.x = x, control.y = y, control.width = width, control.height = 12;
    return control;
  };
  add(ControlType::kButton, p::kPrint, "&Print", 3, 3, 36);
  add(ControlType::kButton, p::kExit, "E&xit", 42, 3, 36);
  add(ControlType::kButton, p::kPrevious, "<", 84, 3, 16).tip = "Previous page";
  add(ControlType::kButton, p::kNext, ">", 102, 3, 16).tip = "Next page";
  add(ControlType::kPrompt, p::kPagePrompt, "Page:", 122, 5, 22);
  add(ControlType::kEntry, p::kCurrentPage, "", 146, 3, 26).picture = "@n4";
  add(ControlType::kPrompt, p::kAcrossPrompt, "Across:", 180, 5, 28);
  add(ControlType::kEntry, p::kPagesAcross, "", 210, 3, 18).picture = "@n2";
  add(ControlType::kPrompt, p::kDownPrompt, "Down:", 232, 5, 24);
  add(ControlType::kEntry, p::kPagesDown, "", 258, 3, 18).picture = "@n2";
  add(ControlType::kPrompt, p::kZoomPrompt, "Zoom %:", 282, 5, 30);
  add(ControlType::kEntry, p::kZoom, "", 314, 3, 24).picture = "@n3";
  add(ControlType::kString, p::kPageStatus, "", 3, 20, 120);
  add(ControlType::kString, p::kZoomStatus, "", 130, 20, 120);
  return def;
}

// Keeps a pointer to the caller's vector, which must therefore outlive the preview. Zoom index 0
// means the custom percentage until display picks an entry.
void PrintPreview::init(std::vector<std::string>& pages) {
  IMAGEQUEUE = &pages;
  CURRENTPAGE = FIRSTPAGE = 1;
  ZOOMINDEX = 0;
}

// Pages are numbered from 1, and a number outside the list is ignored. Every later page moves down
// by one, so callers deleting several must work from the end.
void PrintPreview::delete_page(int page) {
  if (!IMAGEQUEUE || page < 1 || page > page_count()) return;
  IMAGEQUEUE->erase(IMAGEQUEUE->begin() + (page - 1));
}

bool PrintPreview::tiled() const { return ZOOMINDEX >= 1 && ZoomList()[ZOOMINDEX - 1].PERCENTILE == zoom::kTile; }

// Can answer the negative marks for tiling and page width as well as a percentage, so callers
// check for these before calculating with it.
int PrintPreview::zoom_percent() const { return ZOOMINDEX == 0 ? USERPERCENTILE : ZoomList()[ZOOMINDEX - 1].PERCENTILE; }

bool PrintPreview::display(int zoom) {
  // Cleared first, so that each early return and a plain close of the window answer false.
  PRINTOK = 0;
  if (page_count() == 0) return false;
  INITZOOM = zoom;
  ZOOMINDEX = 0;
  // A zoom of 75 matches a list entry and sets ZOOMINDEX to 4; 120 matches none and stays a custom
  // 120%. Zero, or a negative value that is not in the list, ends as a custom 100%.
  USERPERCENTILE = zoom > 0 ? zoom : 100;
  const auto& list = ZoomList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].PERCENTILE == zoom) ZOOMINDEX = i + 1;
  CURRENTPAGE = FIRSTPAGE = 1;
  DEAD = 0;
  // The base class has to be named because init(pages) hides its init.
  if (WindowController::init() != 0) return false;
  ui::WindowDef def = PrintPreviewDef();
  def.maximize = MAXIMIZE;
  // The window definition holds plain pointers to these variables, so they are declared before the
  // window opens and live until after it is closed. Holding them by unique_ptr keeps their
  // addresses fixed while the vector grows.
  std::vector<std::unique_ptr<ui::TextVariable>> uses;
  for (auto [control, text] : {std::pair{p::kCurrentPage, &current_text_}, {p::kPagesAcross, &across_text_},
                               {p::kPagesDown, &down_text_}, {p::kZoom, &zoom_text_}}) {
    uses.push_back(std::make_unique<ui::TextVariable>(*text));
    // The lookup has no branch for a number that is not found: the four entries must remain in
    // PrintPreviewDef.
    def.controls[std::find_if(def.controls.begin(), def.controls.end(),
                              [control](const ui::ControlDef& c) { return c.number == control; }) -
                 def.controls.begin()]
        .use = uses.back().get();
  }
  ui::Window& window = open_window(def);
  if (INIMGR) INIMGR->restore_window(kPreviewSection, window);
  OPENED = 1;
  // A single page leaves nothing to page through or tile, so those controls are hidden and only
  // zooming remains.
  if (page_count() == 1) {
    ui::Hide(p::kPrevious, p::kNext);
    ui::Hide(p::kPagePrompt, p::kPagesDown);
  } else {
    ui::SetProperty(p::kCurrentPage, ui::prop::kTip, "Enter a page number from 1 to " + std::to_string(page_count()));
  }
  lay_out();
  ask();
  // The image numbers belong to the window that is ending. They are forgotten here so that the
  // first lay_out of a later display does not try to destroy them.
  images_.clear();
  WindowController::kill();
  return PRINTOK != 0;
}

// Once DEAD is set a further kill does nothing but answer kNotify; display clears DEAD so that the
// same object can be shown again.
int PrintPreview::kill() {
  if (DEAD) return level::kNotify;
  return WindowController::kill();
}

int PrintPreview::take_window_event() {
  switch (ui::CurrentEvent()) {
    // Tile and page width sizes are taken from the client area, so a new window size needs a new
    // layout.
    case ui::event::kSized: lay_out(); break;
    case ui::event::kCloseWindow:
      // The placement is saved on the close event, while the window still exists to be read.
      if (INIMGR && WINDOW) INIMGR->save_window(kPreviewSection, *WINDOW);
      break;
    default: break;
  }
  return WindowController::take_window_event();
}

int PrintPreview::take_accepted() {
  const int control = ui::AcceptedControl();
  switch (control) {
    case p::kPrint:
    case p::kMenuPrint:
    case p::kMenuPages:
      // The menu choice asks for pages every time, the print button and item only when
      // CONFIRMPAGES is set. A cancelled choice leaves the preview open with nothing deleted.
      if ((control == p::kMenuPages || CONFIRMPAGES) && !select_pages()) break;
      print_chosen_pages();
      ui::Post(ui::event::kCloseWindow);
      break;
    case p::kExit:
    case p::kMenuExit: ui::Post(ui::event::kCloseWindow); break;
    case p::kNext: go_to(CURRENTPAGE + 1); break;
    case p::kPrevious: go_to(CURRENTPAGE - 1); break;
    // Text that is no number arrives as -1, which go_to rejects while putting the valid page
    // number back into the entry.
    case p::kCurrentPage: go_to(WholeNumber(Trimmed(current_text_))); break;
    case p::kPagesAcross:
    case p::kPagesDown:
      change_tile(WholeNumber(Trimmed(across_text_)), WholeNumber(Trimmed(down_text_)));
      break;
    case p::kZoom:
      // Zero or unreadable text leaves the zoom as it was. A typed percentage is custom even if
      // the list has the same value, hence index 0.
      if (int percent = WholeNumber(Trimmed(zoom_text_)); percent > 0) {
        USERPERCENTILE = percent;
        choose_zoom(0);
      }
      break;
    default:
      // Accepts the numbers -6 down to -12 for the seven entries. Item -8 gives -6 + 8 + 1 = 3,
      // the 1-based index of 50%.
      if (control <= p::kFirstZoomItem && control > p::kFirstZoomItem - static_cast<int>(ZoomList().size()))
        choose_zoom(static_cast<std::size_t>(p::kFirstZoomItem - control) + 1);
      break;
  }
  return WindowController::take_accepted();
}

bool PrintPreview::select_pages() {
  const std::string all = "1-" + std::to_string(page_count());
  std::string text = PAGESTOPRINT.empty() ? all : PAGESTOPRINT;
  // The entry edits a local text, so cancelling leaves PAGESTOPRINT unchanged.
  ui::TextVariable use(text);
  ui::WindowDef def;
  def.module = "norvane$framework";
  def.name = "PAGESWINDOW";
  def.caption = kPagesCaption;
  def.kind = ui::WindowKind::kWindow;
  def.width = 160, def.height = 48;
  ui::ControlDef& prompt = def.Add(ControlType::kPrompt, 4, "Pages (e.g. 1,3-4):");
  prompt.x = 4, prompt.y = 6, prompt.width = 70, prompt.height = 10;
  ui::ControlDef& entry = def.Add(ControlType::kEntry, p::kPagesChoice);
  entry.x = 76, entry.y = 4, entry.width = 80, entry.height = 12, entry.picture = "@s80", entry.use = &use;
  ui::ControlDef& ok = def.Add(ControlType::kButton, p::kPagesOk, "OK");
  ok.x = 60, ok.y = 28, ok.width = 45, ok.height = 14, ok.is_default = true;
  ui::ControlDef& cancel = def.Add(ControlType::kButton, p::kPagesCancel, "Cancel");
  cancel.x = 110, cancel.y = 28, cancel.width = 45, cancel.height = 14;
  bool chosen = false;
  ui::Window& window = ui::OpenWindow(def);
  {
    ui::EventLoop loop(window);
    // A loop of its own handles this window. Its control numbers 1 to 3 are also used in the
    // preview window, so they have meaning only while this window takes the events.
    while (loop.Next()) {
      int code = 0;
      if (ui::CurrentEvent() == ui::event::kAccepted && ui::AcceptedControl() == p::kPagesOk) {
        // The entry is updated before the loop ends, so that the text read below holds what was
        // typed.
        ui::Update(p::kPagesChoice);
        chosen = true;
        code = -1;
      } else if (ui::CurrentEvent() == ui::event::kAccepted && ui::AcceptedControl() == p::kPagesCancel) {
        code = -1;
      }
      if (loop.EndTurn(code)) break;
    }
  }
  // An OK with a blank entry stores an empty text, which print_chosen_pages treats as no
  // restriction.
  if (chosen) PAGESTOPRINT = Trimmed(text);
  return chosen;
}

void PrintPreview::print_chosen_pages() {
  // PagesChosen selects nothing for an empty text, so this test is what makes an empty choice keep
  // all pages.
  if (!PAGESTOPRINT.empty()) {
    const std::vector<bool> chosen = PagesChosen(PAGESTOPRINT, page_count());
    // Runs from the last page down because each deletion renumbers the pages after it. Choosing 1
    // and 3 of four deletes 4, then 2; going upwards, the old page 3 would have become 2 and the
    // flags would no longer match.
    for (int page = page_count(); page >= 1; --page)
      if (!chosen[page - 1]) delete_page(page);
  }
  PRINTOK = 1;
}

void PrintPreview::choose_zoom(std::size_t index) {
  ZOOMINDEX = index;
  // Paging outside tile mode does not move FIRSTPAGE, so on entering it the tile is made to start
  // no later than the current page.
  if (tiled()) FIRSTPAGE = std::max(1, std::min(FIRSTPAGE, CURRENTPAGE));
  lay_out();
}

void PrintPreview::go_to(int page) {
  if (page < 1 || page > page_count()) {
    // Nothing moves, but the status is written again so that a rejected number in the entry is
    // replaced by the current page.
    show_status();
    return;
  }
  CURRENTPAGE = page;
  const int shown = PAGESACROSS * PAGESDOWN;
  // A page already inside the tile changes only CURRENTPAGE. With 2 by 2 tiles and nine pages,
  // going from the first tile to page 9 sets FIRSTPAGE to 9, then back to 9 - 4 + 1 = 6, showing
  // pages 6 to 9.
  if (tiled() && (page < FIRSTPAGE || page >= FIRSTPAGE + shown)) {
    FIRSTPAGE = page;
    // Moved back so that the tile does not run past the last page.
    if (FIRSTPAGE + shown - 1 > page_count()) FIRSTPAGE = std::max(1, page_count() - shown + 1);
  }
  lay_out();
}

void PrintPreview::change_tile(int across, int down) {
  if (across < 1 || down < 1) {
    show_status();
    return;
  }
  const auto reaches_past = [&] { return FIRSTPAGE + across * down - 1 > page_count(); };
  // Lowered one step at a time while the tile still reaches past the last page.
  while (reaches_past() && (across > 2 || down > 2)) {
    if (across >= down && across > 2)
      --across;
    else if (down > 2)
      --down;
  }
  PAGESACROSS = across, PAGESDOWN = down;
  lay_out();
}

void PrintPreview::remove_images() {
  for (int image : images_) ui::DestroyControl(image);
  images_.clear();
}

// Rebuilds all images from the current state, so callers change the state first and then call
// this. Without an open window it does nothing.
void PrintPreview::lay_out() {
  if (!WINDOW) return;
  remove_images();
  const int width = static_cast<int>(ui::GetNumber(0, ui::prop::kClientWidth));
  const int height = static_cast<int>(ui::GetNumber(0, ui::prop::kClientHeight)) - kPagesTop;
  auto place = [this](int page, int x, int y, int w, int h) {
    const int image = ui::CreateControl(ControlType::kImage);
    ui::SetProperty(image, ui::prop::kText, (*IMAGEQUEUE)[page - 1]);
    ui::SetNumber(image, ui::prop::kXpos, x);
    ui::SetNumber(image, ui::prop::kYpos, kPagesTop + y);
    // A very small window can make the computed size zero or negative, so at least one unit is
    // kept.
    ui::SetNumber(image, ui::prop::kWidth, std::max(w, 1));
    ui::SetNumber(image, ui::prop::kHeight, std::max(h, 1));
    ui::SetProperty(image, ui::prop::kTip, "Page " + std::to_string(page));
    // Shown only once its file, place and size are set.
    ui::Unhide(image);
    images_.push_back(image);
  };
  if (tiled()) {
    // There is one gap more than there are columns. At width 440 with 2 across, (440 - 9) / 2 =
    // 215, and the second column starts at 3 + 218 = 221.
    const int w = (width - (kGap * PAGESACROSS + kGap)) / PAGESACROSS;
    const int h = (height - (kGap * PAGESDOWN + kGap)) / PAGESDOWN;
    for (int row = 0; row < PAGESDOWN; ++row)
      for (int column = 0; column < PAGESACROSS; ++column) {
        const int page = FIRSTPAGE + row * PAGESACROSS + column;
        // Cells past the last page stay empty.
        if (page <= page_count()) place(page, kGap + column * (w + kGap), kGap + row * (h + kGap), w, h);
      }
  } else {
    const int aspect = Aspect((*IMAGEQUEUE)[CURRENTPAGE - 1]);
    // At 75% the width is 420 * 75 / 100 = 315, and an A4 page becomes 315 * 1414 / 1000 = 445
    // high. Page width ignores percentages and fills the client area between the gaps.
    const int w = zoom_percent() == zoom::kPageWidth ? width - 2 * kGap : kPageWidthAt100 * zoom_percent() / 100;
    place(CURRENTPAGE, kGap, kGap, w, static_cast<int>(static_cast<long>(w) * aspect / 1000));
  }
  show_status();
}

void PrintPreview::show_status() {
  const int last = std::min(page_count(), FIRSTPAGE + PAGESACROSS * PAGESDOWN - 1);
  ui::SetProperty(p::kPageStatus, ui::prop::kText, PageStatus(tiled(), FIRSTPAGE, last, CURRENTPAGE, page_count()));
  ui::SetProperty(p::kZoomStatus, ui::prop::kText,
                  ZOOMINDEX ? std::string(ZoomList()[ZOOMINDEX - 1].STATUSTEXT)
                            : "Zoom: " + std::to_string(USERPERCENTILE) + "%");
  // The entries are bound to these texts, so assigning them and calling Display also overwrites
  // input that was rejected.
  current_text_ = std::to_string(CURRENTPAGE);
  across_text_ = std::to_string(PAGESACROSS);
  down_text_ = std::to_string(PAGESDOWN);
  // Tiling and page width have no percentage to show, so the entry keeps the last custom one.
  zoom_text_ = std::to_string(zoom_percent() > 0 ? zoom_percent() : USERPERCENTILE);
  ui::Display();
}

}  // namespace norvane::framework
