/*
 * Turns one query text per field into a filter expression and keeps named sets of such texts in
 * the settings file. FIELDS is the shared state: add_item fills it after init, and set_query,
 * load_query, the query window or ask without a window then change its texts. get_filter reads it
 * without changing it, joining the terms of the fields with AND. The menu methods share POPUPLIST,
 * which maps menu item ids to query names, so that take_menu_choice can load the chosen set and
 * record it as the last query.
 */
#include "framework/query_by_example.h"

#include <algorithm>

#include "expr/eval.h"
#include "expr/parser.h"
#include "framework/error_manager.h"
#include "framework/filter_terms.h"
#include "framework/popup_menu.h"
#include "framework/query_window.h"
#include "framework/settings_file.h"
#include "platform/text_rules.h"
#include "text/locale.h"
#include "text/pictures.h"
#include "ui/events.h"

namespace norvane::framework {
namespace {

constexpr std::string_view kOperatorCharacters = "=<>~";
constexpr std::string_view kQueryType = "Query";
constexpr std::string_view kQueryEntry = "Query";
constexpr std::string_view kUpper = "UPPER(";
// Serves both as the menu item's name and as the query name that take_menu_choice hands to
// load_query.
constexpr const char* kClearItem = "tsQBEClear";
constexpr const char* kEmptyItem = "tsQBEEmpty";
constexpr const char* kClearSeparator = "ClearSeparator";
constexpr const char* kViewMenu = "View";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Trimmed(std::string_view text) { return std::string(platform::TrimRight(text)); }

// A picture as query fields keep it: no "@", a leading "s" as "S", "S255" for none.
std::string QueryPicture(std::string_view picture) {
  std::string text(platform::TrimRight(picture));
  if (!text.empty() && text[0] == '@') text.erase(0, 1);
  if (text.empty()) return "S255";
  if (text[0] == 's') text[0] = 'S';
  return text;
}

// The name shown on the menu: the menu text's own characters would split
// the item or change its kind, so they show as look-alikes, and a leading
// mark of a disabled or checked item is kept apart by a blank.
std::string MenuText(std::string_view name) {
  std::string text;
  if (!name.empty() && (name[0] == '~' || name[0] == '+' || name[0] == '-')) text += ' ';
  for (char c : name) {
    switch (c) {
      case '|': text += '\xA6'; break;  // broken bar
      case '{': case '[': text += '('; break;
      case '}': text += ')'; break;
      default: text += c;
    }
  }
  return text;
}

// The term of one field, empty when it adds nothing.
std::string FieldTerm(const QueryField& field) {
  const std::string text = field.HASMIDDLE ? field.QUERYSTRING : std::string();
  auto [characters, value] = SplitQueryText(text);
  std::string op = field.HASMIDDLE ? NormalisedOperator(characters) : std::string();
  bool no_case = false;
  if (!value.empty() && value[0] == '^') no_case = true, value = views::ToUpper(value.substr(1));
  if (Contains(field.NAME, kUpper)) no_case = true, value = views::ToUpper(value);
  const bool string_field = field.is_string();
  // False just for a non-string field with a forced edit picture. The query window gives such an
  // entry the field's own picture, so its value skips the deformatting below.
  const bool picture_used = !(field.FORCEEDITPICTURE && !string_field);
  if (!picture_used) no_case = false;
  // A star overrides any typed comparison: "*mit" becomes Contains with "mit", and "Smi*" becomes
  // Begins with "Smi". The leading star is tested first.
  if (!value.empty() && value[0] == '*') {
    op = "Contains", value.erase(0, 1);
  } else if (!value.empty() && value.back() == '*') {
    op = "Begins", value.pop_back();
  }
  if (op == "Contains" || op == "Begins") {
    // The caret may stand on either side of the star. "^*mit" was handled before the star was
    // removed, and "*^mit" is handled here.
    if (!value.empty() && value[0] == '^') no_case = true, value = views::ToUpper(value.substr(1));
  } else if (!string_field && picture_used) {
    value = Trimmed(views::DeformatText(views::CompilePicture("@" + field.PICTURE), value));
    no_case = false;
  }
  // Both are empty only for a field without a query text. A lone "=" still has an operator, so on
  // a string field it yields a comparison with the empty string.
  if (value.empty() && op.empty()) return {};
  std::string expression = Trimmed(field.NAME);
  if ((op == "Contains" || op == "Begins") && !string_field) {
    // Contains and Begins compare text, so a non-string field is matched in its formatted form, as
    // the user sees it.
    expression = "FORMAT(" + expression + ",@" + field.PICTURE + ")";
    no_case = true;
  }
  // "<>" without a value asks for filled fields. A non-string field needs an operand for that, so
  // it is compared with 0.
  if (op == "<>" && value.empty() && !string_field) value = "0";
  if (no_case) {
    value = views::ToUpper(value);
    // Drops a second caret, which load_query can add: ">=^smith" may come back as ">=^^smith", and
    // the first caret has gone by this point.
    if (!value.empty() && value[0] == '^') value.erase(0, 1);
    // An expression that already contains UPPER( is not wrapped twice.
    if (!Contains(expression, kUpper)) expression = "UPPER(" + expression + ")";
  }
  if (op == "Contains") return ContainsTerm(expression, value);
  if (op == "Begins") return BeginsTerm(expression, value);
  return "(" + expression + " " + op + " " + (string_field ? platform::Quoted(value) : value) + ")";
}

// The range terms of a field with bounds.
std::string RangeTerms(const QueryField& field) {
  const std::string expression = Trimmed(field.NAME);
  // In a range the query text is not compared with anything; its presence makes both bounds
  // inclusive. With LOW 10 and HIGH 20, an empty text gives "> 10 AND < 20", any other text ">= 10
  // AND <= 20".
  const bool inclusive = !field.QUERYSTRING.empty();
  auto bound = [&](const std::string& value) { return field.is_string() ? platform::Quoted(value) : value; };
  std::string terms;
  if (field.HASLOW) terms = expression + (inclusive ? " >= " : " > ") + bound(field.LOW);
  if (field.HASHIGH) {
    if (!terms.empty()) terms += " AND ";
    terms += expression + (inclusive ? " <= " : " < ") + bound(field.HIGH);
  }
  return terms;
}

}  // namespace

// Skips "=" while collecting and puts it back at the end, so "=>" and ">" both give ">=", and "="
// or no characters at all give "=".
std::string NormalisedOperator(std::string_view characters) {
  std::string op;
  for (char c : characters)
    if (c != '=' && op.find(c) == std::string::npos) op += c;
  const bool both = Contains(op, "<") && Contains(op, ">");
  if (!both) op += '=';
  return op;
}

std::pair<std::string, std::string> SplitQueryText(std::string_view text) {
  // A text made up of operator characters alone finds no end; min turns that npos into the text's
  // length, which leaves the value empty.
  const std::size_t end = std::min(text.find_first_not_of(kOperatorCharacters), text.size());
  return {std::string(text.substr(0, end)), std::string(text.substr(end))};
}

// Must run before add_item, because it empties FIELDS, and before load_query, which uses ERRORS
// without a check. The window, settings and error objects are kept as plain pointers and must
// outlive their use here. A null window makes ask read the fields' own values; null settings turn
// saving and loading off.
void QueryByExample::init(QueryWindow* window, std::string_view family, SettingsFile* settings,
                          ErrorManager& errors) {
  WIN = window;
  FAMILY = std::string(family);
  INIMGR = settings;
  ERRORS = &errors;
  if (WIN) WIN->QUERY = this;
  FIELDS.clear();
  POPUPLIST.clear();
}

void QueryByExample::kill() {
  // The window goes first: its kill saves its state under a name built from FAMILY, which is
  // cleared below.
  if (WIN) WIN->kill();
  FIELDS.clear();
  FAMILY.clear();
  POPUPLIST.clear();
}

void QueryByExample::add_item(std::string_view name, std::string_view title, std::string_view picture,
                              bool force_edit_picture) {
  QueryField field;
  // Names are stored in upper case, and field_named compares exactly, so callers of set_query have
  // to pass them in that form.
  field.NAME = views::ToUpper(platform::TrimRight(name));
  field.TITLE = std::string(title);
  field.PICTURE = QueryPicture(picture);
  field.FORCEEDITPICTURE = force_edit_picture;
  FIELDS.push_back(std::move(field));
}

std::string QueryByExample::get_filter() const {
  std::string filter;
  for (const QueryField& field : FIELDS) {
    // A bound takes precedence over the query text, which then merely decides whether the range is
    // inclusive.
    const std::string term = field.HASLOW || field.HASHIGH ? RangeTerms(field) : FieldTerm(field);
    if (term.empty()) continue;
    if (!filter.empty()) filter += " AND ";
    filter += term;
  }
  return filter;
}

// Replaces all three parts of the field at once, so setting a middle text alone also removes
// earlier bounds. A part that is empty or marked as absent ends with its flag off and its text
// cleared. An unknown name is ignored.
void QueryByExample::set_query(std::string_view name, std::string_view low, std::string_view high,
                               std::string_view middle, bool no_low, bool no_high, bool no_middle) {
  QueryField* field = field_named(name);
  if (!field) return;
  field->HASLOW = !no_low && !low.empty();
  field->LOW = field->HASLOW ? std::string(low) : std::string();
  field->HASHIGH = !no_high && !high.empty();
  field->HIGH = field->HASHIGH ? std::string(high) : std::string();
  field->HASMIDDLE = !no_middle && !middle.empty();
  field->QUERYSTRING = field->HASMIDDLE ? std::string(middle) : std::string();
}

void QueryByExample::clear_query(std::string_view name) { set_query(name, "", "", "", true, true, true); }

void QueryByExample::clear_queries() {
  for (QueryField& field : FIELDS) clear_query(field.NAME);
}

// Answers the first field of that name, or null. The pointer goes into FIELDS and is invalid once
// add_item grows the vector.
QueryField* QueryByExample::field_named(std::string_view name) {
  auto found = std::find_if(FIELDS.begin(), FIELDS.end(), [&](const QueryField& f) { return f.NAME == name; });
  return found == FIELDS.end() ? nullptr : &*found;
}

std::string QueryByExample::section_of(std::string_view name) const {
  return SettingsFile::section_name(FAMILY, name, kQueryType);
}

// Stores the name and query text of each field, including empty texts. Range bounds are not
// stored, so a query set up with LOW and HIGH does not come back through load_query.
void QueryByExample::save_query(std::string_view name) {
  if (!INIMGR) return;
  struct Row {
    std::string NAME, QUERYSTRING;
  };
  std::vector<Row> rows;
  for (const QueryField& field : FIELDS) rows.push_back({field.NAME, field.QUERYSTRING});
  const std::string section = section_of(name);
  INIMGR->catalogue_section(section);
  INIMGR->update_queue(section, kQueryEntry, rows, &Row::NAME, &Row::QUERYSTRING);
}

void QueryByExample::load_query(std::string_view name) {
  // Clears before the settings check, so old texts and bounds are gone even when nothing can be
  // loaded.
  clear_queries();
  if (!INIMGR) return;
  struct Row {
    std::string NAME, QUERYSTRING;
  };
  std::vector<Row> rows;
  INIMGR->fetch_queue(section_of(name), kQueryEntry, rows, &Row::NAME, &Row::QUERYSTRING);
  for (Row& row : rows) {
    const std::string saved = views::ToUpper(row.NAME);
    QueryField* field = field_named(saved);
    bool rewrapped = false;
    // A set may have been saved while the field was declared with or without UPPER(). A row for
    // "PEO:NAME" therefore also matches "UPPER(PEO:NAME)", and the branch below strips the wrapper
    // for the opposite case.
    if (!field) field = field_named("UPPER(" + saved + ")"), rewrapped = field != nullptr;
    if (!field && saved.starts_with(kUpper) && saved.ends_with(")")) {
      field = field_named(saved.substr(kUpper.size(), saved.size() - kUpper.size() - 1));
      rewrapped = field != nullptr;
    }
    if (!field) {
      // A row whose column is no longer among the fields is reported and skipped; the remaining
      // rows still load.
      ERRORS->set_field_name(row.NAME);
      ERRORS->raise(message::kUnsupportedQbeColumn);
      continue;
    }
    std::string text = row.QUERYSTRING;
    // After a match across the UPPER() difference a caret keeps the comparison free of case:
    // "=Smith" becomes "=^Smith". A caret among the first two characters, as in "^Smith" or
    // "=^Smith", is left alone.
    if (rewrapped && field->is_string() && text.substr(0, 2).find('^') == std::string::npos) {
      auto [characters, value] = SplitQueryText(text);
      text = characters + "^" + value;
    }
    field->QUERYSTRING = text;
    field->HASMIDDLE = !text.empty();
  }
}

void QueryByExample::delete_query(std::string_view name) {
  if (INIMGR) INIMGR->uncatalogue_section(section_of(name));
}

std::vector<std::string> QueryByExample::list_queries() const {
  std::vector<std::string> names;
  if (!INIMGR) return names;
  std::vector<SettingsFile::Sector> sectors;
  INIMGR->find_sections(FAMILY, "", kQueryType, sectors);
  // The last query is stored like a named one, so it has to be left out of the list here.
  // has_query consequently answers false for it.
  for (const SettingsFile::Sector& sector : sectors)
    if (sector.ITEM != kLastQuery) names.push_back(sector.ITEM);
  std::sort(names.begin(), names.end());
  return names;
}

bool QueryByExample::has_query(std::string_view name) const {
  const std::vector<std::string> names = list_queries();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::uint8_t QueryByExample::ask(bool keep) {
  if (WIN) {
    // A choice from the context menu has already loaded its texts, so the window is not opened and
    // the filter can be applied at once.
    if (!QKCURRENTQUERY.empty()) return 1;
    return WIN->ask_queries(keep);
  }
  // Without a window the fields' current values are the query: each name is evaluated as an
  // expression, and a result that is not blank becomes the field's text. "Smith" then means
  // equality, and "*mit" is read as a Contains search. `keep` has no effect on this path.
  clear_queries();
  for (QueryField& field : FIELDS) {
    views::ExprTree tree = views::ParseExpression(field.NAME).tree;
    const std::string value = tree ? Trimmed(views::EvaluateAsString(*tree)) : std::string();
    if (!value.empty()) set_query(field.NAME, "", "", value, true, true, false);
  }
  return 5;
}

void QueryByExample::add_menu_items(PopupMenu& popup, int query_control) {
  if (QKSUPPORT == 0) return;
  // A filled POPUPLIST means an earlier call built the menu. Its items are deleted and rebuilt,
  // but the "View" heading is not in the list and stays, so it is added just once.
  const bool listed_before = !POPUPLIST.empty();
  for (const PopupEntry& entry : POPUPLIST) popup.delete_item(entry.POPUPID);
  POPUPLIST.clear();
  const std::vector<std::string> queries = list_queries();
  if (!queries.empty() && !listed_before) {
    if (popup.items() > 0) popup.add_item("", "Separator1", "-", 1);
    popup.set_icon(popup.add_item("", kViewMenu, kViewMenu, 1), QKMENUICON);
  }
  std::string after = kViewMenu;
  for (const std::string& query : queries) {
    const std::string id = popup.add_item(after, "tsQBEQuery", MenuText(query), 2);
    popup.add_item_event(id, ui::event::kNewSelection, query_control);
    popup.set_icon(id, QKICON);
    POPUPLIST.push_back({query, id});
    // Each query is inserted after the one before it, which keeps the sorted order below the
    // heading.
    after = id;
  }
  // The heading remains after its last query was deleted, so it gets a disabled entry. This entry
  // also keeps POPUPLIST filled, so the next call knows the heading exists.
  if (queries.empty() && listed_before) {
    const std::string id = popup.add_item(kViewMenu, kEmptyItem, "Empty", 2);
    popup.set_item_enabled(id, false);
    POPUPLIST.push_back({kEmptyItem, id});
  }
  if (!queries.empty() || listed_before) {
    POPUPLIST.push_back({kClearSeparator, popup.add_item("", kClearSeparator, "-", 1)});
    const std::string id = popup.add_item("", kClearItem, "C&lear", 1);
    popup.add_item_event(id, ui::event::kNewSelection, query_control);
    popup.set_icon(id, QKICON);
    POPUPLIST.push_back({kClearItem, id});
  }
}

std::uint8_t QueryByExample::take_menu_choice(PopupMenu& popup) {
  if (QKSUPPORT == 0) return 0;
  // Holds the id of the menu item, not the query's name; ask tests whether it is empty.
  QKCURRENTQUERY = popup.get_last_selection();
  auto found = std::find_if(POPUPLIST.begin(), POPUPLIST.end(),
                            [&](const PopupEntry& entry) { return entry.POPUPID == QKCURRENTQUERY; });
  if (found == POPUPLIST.end())
    clear_queries();
  else
    load_query(found->QUERYNAME);
  // Runs after the texts are settled, so the last query records the result of the choice.
  save_query(kLastQuery);
  return 1;
}

}  // namespace norvane::framework
