#pragma once
// The view manager: the class-library layer over a runtime view. It owns a
// list of sort orders for one primary file; each carries a key, the view's
// order text, optional range limits on the leading key components and named
// filters. From these it builds the view's filter text, applies the order,
// opens the view, positions it and reads it in either direction, asking a
// validation hook about every record read. Errors are reported through the
// primary file's manager; reads answer 0 (a record), 3 (fatal) or 5 (no
// further record).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/driver.h"
#include "framework/value_pair_list.h"
#include "framework/window_component.h"

namespace norvane::framework {

class FileManager;
class RelationManager;

// Kinds of range limit of a sort order.
namespace limit_type {
inline constexpr int kNone = 0;
inline constexpr int kCurrent = 1;   // the values the components had when the range was added
inline constexpr int kSingle = 2;
inline constexpr int kRange = 3;     // the last two cells: low and high limit of one component
inline constexpr int kBuffered = 4;
}  // namespace limit_type

// The identifiers of the class library's named filters.
inline constexpr std::string_view kStandardFilter = "5 Standard";

struct NamedFilter {
  std::string ID;      // compared as a STRING(30)
  std::string FILTER;  // without trailing blanks
};

struct SortOrder {
  virtual ~SortOrder() = default;
  // Ordered by ID, descending; absent until the first filter is set.
  std::unique_ptr<std::vector<NamedFilter>> FILTER;
  views::ValueRef FREEELEMENT;  // the key component not fixed by range limits
  std::uint8_t LIMITTYPE = limit_type::kNone;
  const drivers::KeyDeclaration* MAINKEY = nullptr;
  std::string ORDER;  // the view's order text; empty: none
  BufferedPairList RANGELIST;
};

// The sort orders with the current one.
struct SortOrderList {
  std::vector<std::unique_ptr<SortOrder>> entries;
  std::size_t current = 0;  // 1-based; 0 when empty
};

class ViewManager {
 public:
  virtual ~ViewManager() = default;

  // ---- Virtual operations, in slot order ---------------------------------------------
  virtual void append_order(std::string_view text);
  virtual void apply_filter();
  virtual void apply_order();
  // True when the range values changed and the filter was applied again.
  virtual bool apply_range();
  virtual void close();
  virtual std::string free_element_label();
  virtual int free_element_position();
  virtual void kill();
  virtual int next();
  virtual void open();
  virtual int previous();
  virtual int prime_record(bool suppress_clear = false);
  // Positions the view on the first `components` of the current order from
  // the values now in the record buffers; 0: the order's beginning.
  virtual void reset(int components);
  virtual void reset() { reset(0); }
  virtual void set_filter(std::string_view text) { set_filter(text, kStandardFilter); }
  virtual void set_filter(std::string_view text, std::string_view id);
  virtual void set_order(std::string_view text);
  // True when the current sort order changed.
  virtual bool set_sort(int number);
  // 0 accept, 1 out of range (ends the read), 2 filtered out (skip).
  virtual int validate_record() { return 0; }

  // ---- Operations -----------------------------------------------------------------------
  void init(drivers::FileDeclaration& view, RelationManager& primary, SortOrderList* orders = nullptr);
  // Adds a sort order on `key` and makes it current; answers the number of sort orders.
  int add_sort_order(const drivers::KeyDeclaration& key);
  // Limits the current sort order to the present values of the key's
  // components up to and including `field`.
  void add_range(const views::ValueRef& field);
  SortOrder& current_order() { return *ORDER->entries[ORDER->current - 1]; }
  // The managers of the view's files, the primary first.
  std::vector<FileManager*> file_managers();
  // The filter text the current sort order gives (what apply_filter sets).
  std::string filter_text();

  // ---- Fields -------------------------------------------------------------------------------
  std::uint8_t DISPOSEORDER = 0;
  std::uint8_t OPENED = 0;
  SortOrderList* ORDER = nullptr;
  std::uint16_t PAGESAHEAD = 0;
  std::uint16_t PAGESBEHIND = 2;
  std::uint16_t PAGESIZE = 20;
  RelationManager* PRIMARY = nullptr;
  std::uint16_t TIMEOUT = 60;
  drivers::FileDeclaration* VIEW = nullptr;
  WindowComponent* WINDOWCOMPONENT = nullptr;

 protected:
  // A new, cleared sort order; derived managers extend SortOrder.
  virtual std::unique_ptr<SortOrder> make_sort_order() { return std::make_unique<SortOrder>(); }

  // While one lives, the reads of the view share one INVIEW/ENDVIEW on
  // its files, and each read that finds a row leaves the row's view position
  // in `position`: a page of rows read with their positions.
  class PageRead {
   public:
    PageRead(ViewManager& manager, std::string& position);
    ~PageRead();
    PageRead(const PageRead&) = delete;
    PageRead& operator=(const PageRead&) = delete;

   private:
    ViewManager& manager_;
    std::string* outer_;  // a page read this one runs inside, if any
  };

 private:
  FileManager& primary_file();
  std::string range_text(SortOrder& order);
  std::string literal(SortOrder& order, std::size_t cell, int component);
  void report_if_failed(int error, int message);
  int read(bool forward);
  // One read of the view; within a PageRead with the row's position.
  int read_row(bool forward);

  std::unique_ptr<SortOrderList> own_orders_;
  std::string* row_position_ = nullptr;  // while a PageRead lives
  drivers::DriverCall row_read_;         // the reads of a PageRead, kept for their room
};

}  // namespace norvane::framework
