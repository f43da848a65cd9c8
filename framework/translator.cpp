/*
 * Replaces the texts of windows and controls with translations looked up by the original text.
 * init loads the built-in texts without replacements, add_translation and add_translations supply
 * them, and the translate methods read a property, expand it and write it back. Expansion also
 * resolves parts enclosed in percent signs. When EXTRACTTEXT names a file, unknown texts are
 * collected on the way and kill writes everything still lacking a replacement there, so init must
 * come before adding and kill last.
 */
#include "framework/translator.h"

#include <algorithm>
#include <memory>

#include "framework/packed_table.h"
#include "platform/file.h"
#include "platform/text_rules.h"
#include "ui/properties.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

// Ends replacements that refer to themselves: if A is replaced by "x%A%", the innermost level
// gives nothing and the result is 33 times x.
constexpr int kMaxDepth = 32;

// Entered with empty replacements, these texts stay as they are until a translation is added, but
// they appear in the extraction file even if no window showed them.
const char* const kBuiltInTexts[] = {
    "&Across", "Align all window Icons", "Arrange Icons", "Browse", "&Browse", "Browse The", "Browse the",
    "Cancel", "&Cascade", "&Change", "Change Display", "Change the number of pages displayed", "Changing a",
    "Close", "&Contents", "&Copy", "Copy item to Windows Clipboard", "Create and Arrange Windows", "Cu&t",
    "&Delete", "Delete This Record", "&Down", "&Edit", "Edit This Record", "E&xit", "Exit this application",
    "Exit without printing the report", "&File", "General", "Get help", "Go to the", "Go to the First Page",
    "Go to the Last Page", "Go to the Next Page", "Go to the Next Record", "Go to the Prior Page",
    "Go to the Prior Record", "&Help", "Help", "How to use Windows Help", "&How to use Windows Help",
    "&Insert", "Insert a new Record", "&Jump to a page", "Jump to a specific page of the report",
    "Make all open windows visible", "&Next Page(s)", "OK", "&Page", "&Paste",
    "Paste Contents of Windows Clipboard", "&Previous Page(s)", "Print orderer by", "&Print Setup",
    "Print this report", "Select this Record", "Remove item to Windows Clipboard", "Report", "Report data",
    "Report Preview", "&Reports", "&Search for Help On...", "Setup Printer", "Stack all open windows", "&Tile",
    "&View", "View the next page or pages of the report", "&Window", "&Zoom", "Zoom in on a page of the report",
};

// Which properties of which control types hold text.
using Type = ui::ControlType;
constexpr Translator::TypeProperty Holds(Type type, int property) {
  return {static_cast<int>(type), property};
}
// Entry, list, combo, spin and text controls are listed for message and tip only, so their kText
// property is left alone.
const Translator::TypeProperty kTypeMapping[] = {
    Holds(Type::kString, ui::prop::kText), Holds(Type::kImageText, ui::prop::kText),
    Holds(Type::kEntry, ui::prop::kMsg),   Holds(Type::kEntry, ui::prop::kTip),
    Holds(Type::kButton, ui::prop::kText), Holds(Type::kButton, ui::prop::kMsg),
    Holds(Type::kButton, ui::prop::kTip),  Holds(Type::kPrompt, ui::prop::kText),
    Holds(Type::kOption, ui::prop::kText), Holds(Type::kOption, ui::prop::kMsg),
    Holds(Type::kOption, ui::prop::kTip),  Holds(Type::kCheck, ui::prop::kText),
    Holds(Type::kCheck, ui::prop::kMsg),   Holds(Type::kCheck, ui::prop::kTip),
    Holds(Type::kGroup, ui::prop::kText),  Holds(Type::kGroup, ui::prop::kMsg),
    Holds(Type::kGroup, ui::prop::kTip),   Holds(Type::kList, ui::prop::kMsg),
    Holds(Type::kList, ui::prop::kTip),    Holds(Type::kCombo, ui::prop::kMsg),
    Holds(Type::kCombo, ui::prop::kTip),   Holds(Type::kSpin, ui::prop::kMsg),
    Holds(Type::kSpin, ui::prop::kTip),    Holds(Type::kText, ui::prop::kMsg),
    Holds(Type::kText, ui::prop::kTip),    Holds(Type::kMenu, ui::prop::kText),
    Holds(Type::kMenu, ui::prop::kMsg),    Holds(Type::kItem, ui::prop::kText),
    Holds(Type::kItem, ui::prop::kMsg),    Holds(Type::kRadio, ui::prop::kText),
    Holds(Type::kRadio, ui::prop::kMsg),   Holds(Type::kRadio, ui::prop::kTip),
    Holds(Type::kTab, ui::prop::kText),    Holds(Type::kTab, ui::prop::kMsg),
    Holds(Type::kTab, ui::prop::kTip),
};

// The drop-down types have no rows in kTypeMapping, so with the built-in mapping only their column
// headings are translated.
bool IsListLike(int type) {
  switch (static_cast<Type>(type)) {
    case Type::kList: case Type::kCombo: case Type::kDropCombo: case Type::kDropList: return true;
    default: return false;
  }
}

// Runs `body` with `window` as the runtime's target window.
template <typename Body>
void WithTarget(ui::Window& window, Body body) {
  ui::Window* previous = ui::TargetWindow();
  ui::SetTarget(&window);
  body();
  // If the window was already the target, the target is reset to null rather than kept. Calls for
  // the same window must therefore not be nested: the rest of the outer body would run without its
  // target.
  ui::SetTarget(previous == &window ? nullptr : previous);
}

// The file's base name without directory and extension, up to 8 characters.
std::string GroupName(const std::string& file) {
  // Cuts at the first dot after the directory: "C:\app\translations.txt" gives "translat", and
  // "my.app.txt" gives "my".
  size_t slash = file.find_last_of("\\/:");
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  base = base.substr(0, base.find('.'));
  return base.substr(0, 8);
}

}  // namespace

void Translator::init() {
  QUEUE.clear();
  for (const char* text : kBuiltInTexts) QUEUE.emplace(text, "");
  TYPEMAPPING.assign(std::begin(kTypeMapping), std::end(kTypeMapping));
}

void Translator::kill() {
  // Must come before the clearing, because the listing is made from QUEUE.
  if (!EXTRACTTEXT.empty()) write_extraction_file();
  QUEUE.clear();
  TYPEMAPPING.clear();
}

// A later replacement for the same text overwrites the earlier one, which is also how the built-in
// texts receive theirs.
void Translator::add_translation(std::string_view text, std::string_view replacement) {
  if (text.empty()) return;
  QUEUE[std::string(text.substr(0, kMaxText - 1))] = std::string(replacement.substr(0, kMaxText - 1));
}

void Translator::add_translations(std::string_view table) {
  PackedReader reader(table);
  unsigned count = 0;
  if (!reader.word(count)) return;
  for (unsigned i = 0; i < count; ++i) {
    std::string_view text, replacement;
    // A table that ends early keeps the pairs read so far.
    if (!reader.text(text) || !reader.text(replacement)) return;
    add_translation(text, replacement);
  }
}

// An empty expansion falls back to the original text, so a caption is not wiped out by a
// replacement that yields nothing.
std::string Translator::translate(std::string_view text) {
  std::string expanded = expand(text, 0);
  if (expanded.empty()) return std::string(text);
  return expanded.substr(0, kMaxText);
}

// Looks up the whole text first, then each part between percent signs in the outcome, so
// replacements may refer to other texts. If Close is replaced by Fermer, "%Close% now" becomes
// "Fermer now". A doubled sign stands for one, and a sign without a partner stays: "50% off" is
// unchanged.
std::string Translator::expand(std::string_view text, int depth) {
  if (platform::IsBlank(text)) return std::string(text.size(), ' ');
  if (depth > kMaxDepth) return {};
  std::string source(text);
  auto found = QUEUE.find(source);
  if (found == QUEUE.end()) {
    // Parts between percent signs come through here too and are collected as texts of their own.
    if (!EXTRACTTEXT.empty()) QUEUE.emplace(source, "");
  } else if (!found->second.empty()) {
    source = found->second;
  }
  std::string result;
  for (size_t i = 0; i < source.size(); ++i) {
    size_t close = source[i] == '%' ? source.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      result += source[i];
      continue;
    }
    result += close == i + 1 ? std::string("%") : expand(std::string_view(source).substr(i + 1, close - i - 1), depth + 1);
    // Continues after the closing sign, so that it does not open another part.
    i = close;
  }
  return result;
}

void Translator::translate_property(int property, int control, ui::Window& window) {
  WithTarget(window, [&] {
    std::string value = ui::GetProperty(control, property);
    if (!value.empty()) ui::SetProperty(control, property, translate(value));
  });
}

void Translator::translate_control(int control, ui::Window& window) {
  int type = 0;
  // Only the type is read under this target; translate_property sets the target itself, and the
  // two must not nest.
  WithTarget(window, [&] { type = static_cast<int>(ui::GetNumber(control, ui::prop::kType)); });
  for (const TypeProperty& mapping : TYPEMAPPING)
    if (mapping.CONTROLTYPE == type) translate_property(mapping.PROPERTY, control, window);
  if (!IsListLike(type)) return;
  WithTarget(window, [&] {
    // Columns count from 1, and the first missing one ends the loop.
    for (int column = 1; ui::GetNumber(control, ui::prop::kHasColumn, column) != 0; ++column) {
      for (int heading : {ui::prop::kColumnHeading, ui::prop::kColumnHeading2}) {
        std::string text = ui::GetProperty(control, heading, column);
        if (!text.empty()) ui::SetProperty(control, heading, translate(text), column);
      }
    }
  });
}

void Translator::translate_range(int first, int last, ui::Window& window) {
  std::vector<int> numbers;
  for (const auto& control : window.controls())
    if (control->number() >= first && control->number() <= last) numbers.push_back(control->number());
  for (int number : numbers) translate_control(number, window);
}

void Translator::translate_window(ui::Window& window) {
  // Control 0 stands for the window itself, whose title is not in the control list.
  translate_property(ui::prop::kText, 0, window);
  // The numbers are copied first, so the control list is not being walked while properties change.
  std::vector<int> numbers;
  for (const auto& control : window.controls()) numbers.push_back(control->number());
  for (int number : numbers) translate_control(number, window);
}

// Writes a count followed by pairs of text and empty replacement, the same order in which
// add_translations reads a table. With two untranslated texts the count is 2 and four strings
// follow.
void Translator::write_extraction_file() const {
  std::vector<std::string> untranslated;
  for (const auto& [text, replacement] : QUEUE)
    if (replacement.empty()) untranslated.push_back(text);
  const std::string indent(11, ' ');
  std::string listing = GroupName(EXTRACTTEXT) + " GROUP\n";
  listing += "Items      USHORT(" + std::to_string(untranslated.size()) + ")\n";
  for (const std::string& text : untranslated) {
    listing += indent + "PSTRING('" + text + "')\n";
    listing += indent + "PSTRING('')\n";
  }
  listing += "   END\n";
  std::unique_ptr<platform::File> file;
  // If the file cannot be opened, the listing is dropped without a message and kill carries on.
  if (platform::File::Open(EXTRACTTEXT, platform::kAccessReadWrite | platform::kShareDenyWrite,
                           platform::Create::kAlways, file) == 0)
    file->Write(0, listing.data(), listing.size());
}

}  // namespace norvane::framework
