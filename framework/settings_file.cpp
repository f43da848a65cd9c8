/*
 * Keeps settings as entries of an INI file, together with a catalogue of section names held in
 * memory as SECTORS. init names the file and loads the catalogue, catalogue_section and
 * uncatalogue_section change it in memory, and close writes it back. Rows are stored as numbered
 * entries whose fields are escaped on writing and unescaped by fetch_field. A section name joins
 * family, item and type with "$" signs, and split_section takes it apart again.
 */
#include "framework/settings_file.h"

#include <algorithm>
#include <tuple>

#include "platform/text_rules.h"
#include "ui/ini.h"
#include "ui/properties.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

constexpr std::string_view kCatalogueSection = "Sectors";
constexpr std::string_view kCatalogueEntry = "__Dont_Touch_Me__";
constexpr std::string_view kUnknown = "---Unknown---";

// The sort in init and the search in catalogue_section must share this order. It compares the same
// three fields as operator==, so an equal sector is found exactly at the lower bound.
bool Before(const SettingsFile::Sector& a, const SettingsFile::Sector& b) {
  return std::tie(a.FAMILY, a.ITEM, a.TYPE) < std::tie(b.FAMILY, b.ITEM, b.TYPE);
}

// An item as written in a section name, with each tripled "$" back to one.
std::string Untripled(std::string_view item) {
  std::string plain;
  for (size_t i = 0; i < item.size(); ++i) {
    plain += item[i];
    // Skips the other two signs of a triple, so "A$$$B" gives "A$B".
    if (item.substr(i, 3) == "$$$") i += 2;
  }
  return plain;
}

}  // namespace

std::string SettingsFile::fetch(std::string_view section, std::string_view entry, std::string_view default_value,
                                std::string_view file) {
  return ui::GetIniEntry(section, entry, default_value, file);
}

void SettingsFile::update(std::string_view section, std::string_view entry, std::string_view value,
                          std::string_view file) {
  ui::PutIniEntry(section, entry, value, file);
}

void SettingsFile::init(std::string_view file) {
  FILENAME = std::string(file.substr(0, 259));
  SECTORS.clear();
  init_hook();
  // fetch_queue appends, hence the clear above. The sort that follows is needed because
  // catalogue_section searches by halves, whatever order the file has.
  fetch_queue(kCatalogueSection, kCatalogueEntry, SECTORS, &Sector::FAMILY, &Sector::ITEM, &Sector::TYPE);
  std::stable_sort(SECTORS.begin(), SECTORS.end(), Before);
}

void SettingsFile::close() {
  update_queue(kCatalogueSection, kCatalogueEntry, SECTORS, &Sector::FAMILY, &Sector::ITEM, &Sector::TYPE);
  SECTORS.clear();
}

void SettingsFile::kill() {
  close();
  FILENAME.clear();
}

std::string SettingsFile::fetch(std::string_view section, std::string_view entry) {
  return fetch(section, entry, "", FILENAME);
}

std::string SettingsFile::fetch_required(std::string_view section, std::string_view entry) {
  return fetch(section, entry, kUnknown, FILENAME);
}

std::string SettingsFile::fetch_field(std::string_view section, std::string_view entry, int k) {
  const std::string value = fetch(section, entry);
  std::string field;
  int number = 1;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash escapes just a comma or another backslash; before anything else, or at the end,
    // it is plain text. For the value a\,b,c field 1 is "a,b", field 2 is "c" and field 3 is
    // empty.
    const bool escaped = c == '\\' && i + 1 < value.size() && (value[i + 1] == ',' || value[i + 1] == '\\');
    if (escaped) {
      if (number == k) field += value[i + 1];
      ++i;
    } else if (c == ',') {
      if (number == k) return field;
      ++number;
    } else if (number == k) {
      field += c;
    }
  }
  return number == k ? field : std::string();
}

std::string SettingsFile::escape_field(std::string_view field) {
  std::string text;
  for (char c : field) {
    if (c == ',' || c == '\\') text += '\\';
    text += c;
  }
  return text;
}

void SettingsFile::update(std::string_view section, std::string_view entry, std::string_view value) {
  update(section, entry, value, FILENAME);
}

std::string SettingsFile::row_entry(std::string_view entry, size_t row) {
  return std::string(entry) + "_" + std::to_string(row);
}

// ---- Catalogued sections --------------------------------------------------------

std::string SettingsFile::section_name(std::string_view family, std::string_view item, std::string_view type) {
  std::string name(family);
  name += '$';
  // Tripling keeps a "$" in the item apart from the "$$" before the type. Family "Q", item "A$B"
  // and type "T" give "Q$A$$$B$$T".
  for (char c : item) name += c == '$' ? std::string("$$$") : std::string(1, c);
  name += "$$";
  name += type;
  return name;
}

SettingsFile::Sector SettingsFile::split_section(std::string_view section) {
  Sector sector;
  size_t dollar = section.find('$');
  sector.FAMILY = std::string(section.substr(0, dollar));
  if (dollar == std::string_view::npos) return sector;
  size_t start = dollar + 1;
  for (size_t i = start; i < section.size();) {
    // Must be tested before the pair, since a triple also begins with "$$". The item is cut out
    // with its triples intact, so SECTORS holds the written form.
    if (section.substr(i, 3) == "$$$") {
      i += 3;
    } else if (section.substr(i, 2) == "$$") {
      sector.ITEM = std::string(section.substr(start, i - start));
      sector.TYPE = std::string(section.substr(i + 2));
      return sector;
    } else {
      ++i;
    }
  }
  // Without a "$$" the rest is the item, and the type stays empty.
  sector.ITEM = std::string(section.substr(start));
  return sector;
}

void SettingsFile::catalogue_section(std::string_view section) {
  Sector sector = split_section(section);
  // Inserting at the lower bound keeps SECTORS sorted, and the equality test keeps out duplicates.
  auto at = std::lower_bound(SECTORS.begin(), SECTORS.end(), sector, Before);
  if (at == SECTORS.end() || !(*at == sector)) SECTORS.insert(at, sector);
}

void SettingsFile::uncatalogue_section(std::string_view section) {
  Sector sector = split_section(section);
  std::erase(SECTORS, sector);
}

void SettingsFile::find_sections(std::string_view family, std::string_view item, std::string_view type,
                                 std::vector<Sector>& result) const {
  result.clear();
  for (const Sector& sector : SECTORS) {
    // Callers pass and receive items with single "$" signs, while SECTORS holds them tripled, so
    // the comparison needs the plain form.
    std::string plain_item = Untripled(sector.ITEM);
    if (!platform::IsBlank(family) && sector.FAMILY != family) continue;
    if (!platform::IsBlank(item) && plain_item != item) continue;
    if (!platform::IsBlank(type) && sector.TYPE != type) continue;
    result.push_back(Sector{sector.FAMILY, plain_item, sector.TYPE});
  }
}

// ---- Window states ------------------------------------------------------------------

void SettingsFile::save_window(std::string_view procedure, ui::Window& window) {
  // An iconized window leaves the stored state alone. A maximized one stores just the flag, so the
  // last normal position and size stay in the file for later.
  if (window.iconized) return;
  update(procedure, "Maximize", window.maximized ? "Yes" : "No");
  if (window.maximized) return;
  update(procedure, "XPos", std::to_string(window.x));
  update(procedure, "YPos", std::to_string(window.y));
  if (!window.resize) return;
  update(procedure, "Height", std::to_string(window.height));
  update(procedure, "Width", std::to_string(window.width));
}

void SettingsFile::restore_window(std::string_view procedure, ui::Window& window) {
  std::string maximize = fetch(procedure, "Maximize");
  // Anything but "Yes" or "No" means no state was saved, and the window keeps its own layout.
  if (maximize != "Yes" && maximize != "No") return;
  auto number = [&](std::string_view entry) { return std::atoi(fetch(procedure, entry).c_str()); };
  // Maximizing is switched off before the position and size are set, and switched on after them,
  // so that the stored bounds apply to the normal window.
  if (maximize == "No") window.SetProperty(ui::prop::kMaximize, "");
  if (!fetch(procedure, "XPos").empty()) {
    window.SetProperty(ui::prop::kXpos, std::to_string(number("XPos")));
    window.SetProperty(ui::prop::kYpos, std::to_string(number("YPos")));
    if (window.resize) {
      window.SetProperty(ui::prop::kWidth, std::to_string(number("Width")));
      window.SetProperty(ui::prop::kHeight, std::to_string(number("Height")));
    }
  }
  if (maximize == "Yes") window.SetProperty(ui::prop::kMaximize, "1");
}

}  // namespace norvane::framework
