#pragma once
// Query by example: one query text per query field ("=Smith", ">=3",
// "*mit", "Smi*", "^smith"), turned into a filter expression that a browse
// applies as its named filter "9 - QBE"; named sets of query texts saved in
// the settings file and offered on the browse's context menu.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::framework {

class ErrorManager;
class PopupMenu;
class QueryWindow;
class SettingsFile;

// The named filter of the view manager that holds the query.
inline constexpr std::string_view kQueryFilter = "9 - QBE";
// The saved query that holds the texts in force when the window closed.
inline constexpr std::string_view kLastQuery = "tsMRU";

struct QueryField {
  std::string NAME;     // the field's expression, upper-cased ("UPPER(PEO:FIRSTNAME)")
  std::string TITLE;    // the prompt of the query window
  std::string PICTURE;  // without "@"; "S..." marks a string field
  std::string QUERYSTRING;  // operator characters, then the value
  std::string LOW, HIGH;    // range bounds, set only through set_query
  bool HASLOW = false, HASMIDDLE = false, HASHIGH = false;
  bool FORCEEDITPICTURE = false;

  bool is_string() const { return !PICTURE.empty() && PICTURE[0] == 'S'; }
};

// The comparison a query text's operator characters ask for: "<", ">" and
// "~" each once in the order given, then "=" unless both "<" and ">" occur
// (every text counts as giving "="): "" "=", ">" ">=", "<>" "<>".
std::string NormalisedOperator(std::string_view characters);
// A query text split into its leading operator characters and its value.
std::pair<std::string, std::string> SplitQueryText(std::string_view text);

class QueryByExample {
 public:
  struct PopupEntry {
    std::string QUERYNAME, POPUPID;
  };

  void init(QueryWindow* window, std::string_view family, SettingsFile* settings, ErrorManager& errors);
  void kill();
  void add_item(std::string_view name, std::string_view title, std::string_view picture, bool force_edit_picture);

  // 0 when the user cancelled, non-zero when the filter is to be applied.
  std::uint8_t ask(bool keep);
  std::string get_filter() const;

  void set_query(std::string_view name, std::string_view low, std::string_view high, std::string_view middle,
                 bool no_low, bool no_high, bool no_middle);
  void clear_query(std::string_view name);
  void clear_queries();

  void save_query(std::string_view name);
  void load_query(std::string_view name);
  void delete_query(std::string_view name);
  // The saved queries of this family by name, without the last query.
  std::vector<std::string> list_queries() const;
  bool has_query(std::string_view name) const;

  void add_menu_items(PopupMenu& popup, int query_control);
  std::uint8_t take_menu_choice(PopupMenu& popup);

  ErrorManager* ERRORS = nullptr;
  std::vector<QueryField> FIELDS;
  std::string FAMILY;
  SettingsFile* INIMGR = nullptr;
  std::vector<PopupEntry> POPUPLIST;
  std::uint8_t QKSUPPORT = 0;
  std::string QKICON, QKMENUICON;
  std::uint16_t QKSUBMENUPOS = 0;
  std::string QKCURRENTQUERY;
  QueryWindow* WIN = nullptr;

 private:
  std::string section_of(std::string_view name) const;
  QueryField* field_named(std::string_view name);
};

}  // namespace norvane::framework
