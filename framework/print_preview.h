#pragma once
// The print preview: shows the page files a report recorded in a window of
// its own, one page at a zoom or several pages tiled across and down, lets
// the user page through them and choose the pages to print, and answers
// whether the report is to be printed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/window_controller.h"
#include "ui/window_def.h"

namespace norvane::framework {

class SettingsFile;

// One entry of the zoom list.
struct ZoomEntry {
  int PERCENTILE;  // -2 tile pages, -1 page width, else a percentage
  const char* MENUTEXT;
  const char* STATUSTEXT;
};

namespace zoom {
inline constexpr int kTile = -2;
inline constexpr int kPageWidth = -1;
}  // namespace zoom

// The zoom list in menu order.
const std::vector<ZoomEntry>& ZoomList();

// Which of `page_count` pages a page choice such as "1,3-4" selects:
// entries are page numbers or ranges a-b (a > 0, b >= a); an empty text
// selects none. Element 0 is page 1.
std::vector<bool> PagesChosen(std::string_view text, int page_count);

// The status line's page part.
std::string PageStatus(bool tiled, int first, int last, int current, int count);

// Controls of the preview window.
namespace preview {
inline constexpr int kMenuFile = -1;
inline constexpr int kMenuPages = -2;
inline constexpr int kMenuPrint = -3;
inline constexpr int kMenuExit = -4;
inline constexpr int kZoomMenu = -5;
inline constexpr int kFirstZoomItem = -6;  // one item per zoom entry, downwards
inline constexpr int kPrint = 1;
inline constexpr int kExit = 2;
inline constexpr int kPrevious = 3;
inline constexpr int kNext = 4;
inline constexpr int kPagePrompt = 5;
inline constexpr int kCurrentPage = 6;
inline constexpr int kAcrossPrompt = 7;
inline constexpr int kPagesAcross = 8;
inline constexpr int kDownPrompt = 9;
inline constexpr int kPagesDown = 10;
inline constexpr int kZoomPrompt = 11;
inline constexpr int kZoom = 12;
inline constexpr int kPageStatus = 13;
inline constexpr int kZoomStatus = 14;
inline constexpr int kPagesChoice = 1;  // the page choice window's entry
inline constexpr int kPagesOk = 2;
inline constexpr int kPagesCancel = 3;
}  // namespace preview

inline constexpr const char* kPreviewSection = "_PreviewWindow_";
inline constexpr const char* kPreviewCaption = "Print Preview";
inline constexpr const char* kPagesCaption = "Pages to Print";

ui::WindowDef PrintPreviewDef();

class PrintPreview : public WindowController {
 public:
  void init(std::vector<std::string>& pages);
  // Shows the pages; 1: print them, 0 not.
  virtual bool display(int zoom);
  void delete_page(int page);
  // Asks which pages to print; false when the user cancels.
  bool select_pages();
  int take_accepted() override;
  int take_window_event() override;
  int kill() override;

  std::uint8_t ALLOWUSERZOOM = 0;
  std::uint8_t CONFIRMPAGES = 0;
  int CURRENTPAGE = 1;
  int FIRSTPAGE = 1;
  std::vector<std::string>* IMAGEQUEUE = nullptr;
  SettingsFile* INIMGR = nullptr;
  int INITZOOM = 0;
  std::uint8_t MAXIMIZE = 0;
  int PAGESACROSS = 2;
  int PAGESDOWN = 2;
  std::string PAGESTOPRINT;
  std::uint8_t PRINTOK = 0;
  int USERPERCENTILE = 100;
  std::size_t ZOOMINDEX = 0;  // 1-based entry of the zoom list; 0 the custom percentage

 private:
  int page_count() const { return IMAGEQUEUE ? static_cast<int>(IMAGEQUEUE->size()) : 0; }
  bool tiled() const;
  int zoom_percent() const;
  void choose_zoom(std::size_t index);
  void go_to(int page);
  void change_tile(int across, int down);
  void lay_out();
  void show_status();
  void remove_images();
  // Keeps only the pages PAGESTOPRINT chooses and lets the report print them.
  void print_chosen_pages();

  std::vector<int> images_;  // the page image controls shown
  std::string current_text_, across_text_, down_text_, zoom_text_;
};

}  // namespace norvane::framework
