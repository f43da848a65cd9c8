#pragma once
// The settings file manager: the user's settings in one INI file of
// sections and entries (window states, saved queries and the catalogue of
// the sections the class library creates), with lists of records stored as
// numbered entries.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::ui {
class Window;
}

namespace norvane::framework {

class SettingsFile {
 public:
  virtual ~SettingsFile() = default;

  // ---- Virtual operations, in slot order ----------------------------------------
  virtual std::string fetch(std::string_view section, std::string_view entry, std::string_view default_value,
                            std::string_view file);
  virtual void update(std::string_view section, std::string_view entry, std::string_view value,
                      std::string_view file);
  // Writes pending state at shutdown; nothing to write here.
  virtual void update() {}
  virtual void kill();  // close, and the manager names no file any more
  virtual void init_hook() {}

  // ---- Operations on this manager's file ------------------------------------------
  void init(std::string_view file);
  // Writes the catalogue back and releases it.
  void close();
  std::string fetch(std::string_view section, std::string_view entry);
  // As fetch, answering "---Unknown---" for a missing entry.
  std::string fetch_required(std::string_view section, std::string_view entry);
  // Field k (1-based) of a value of comma-separated fields; "\," in a field
  // is a comma of the field's own and "\\" a backslash.
  std::string fetch_field(std::string_view section, std::string_view entry, int k);
  void update(std::string_view section, std::string_view entry, std::string_view value);

  // A list of rows stored as entry (the count) and entry_1 to entry_count,
  // each the row's fields (up to three) joined by ","; a comma or backslash
  // inside a field is written after a backslash, so that every field reads
  // back as it was written (plain fields are written as they are).
  template <typename Row>
  void fetch_queue(std::string_view section, std::string_view entry, std::vector<Row>& queue,
                   std::string Row::*first, std::string Row::*second = nullptr, std::string Row::*third = nullptr);
  template <typename Row>
  void update_queue(std::string_view section, std::string_view entry, const std::vector<Row>& queue,
                    std::string Row::*first, std::string Row::*second = nullptr,
                    std::string Row::*third = nullptr);

  // family "$" item (each "$" tripled) "$$" type.
  static std::string section_name(std::string_view family, std::string_view item, std::string_view type);
  void catalogue_section(std::string_view section);
  void uncatalogue_section(std::string_view section);

  struct Sector {
    std::string FAMILY, ITEM, TYPE;
    bool operator==(const Sector&) const = default;
  };
  // The catalogued sections matching family, item and type (blank matches
  // anything), items with their "$" as written.
  void find_sections(std::string_view family, std::string_view item, std::string_view type,
                     std::vector<Sector>& result) const;

  void save_window(std::string_view procedure, ui::Window& window);
  void restore_window(std::string_view procedure, ui::Window& window);

  std::string FILENAME;
  std::vector<Sector> SECTORS;  // in (FAMILY, ITEM, TYPE) order

  static constexpr std::size_t kMaxValue = 5000;

 private:
  static std::string row_entry(std::string_view entry, size_t row);
  static std::string escape_field(std::string_view field);
  static Sector split_section(std::string_view section);
};

template <typename Row>
void SettingsFile::fetch_queue(std::string_view section, std::string_view entry, std::vector<Row>& queue,
                               std::string Row::*first, std::string Row::*second, std::string Row::*third) {
  std::string count_text = fetch(section, entry);
  long count = count_text.empty() ? 0 : std::strtol(count_text.c_str(), nullptr, 10);
  std::string Row::*fields[] = {first, second, third};
  for (long i = 1; i <= count; ++i) {
    Row row{};
    std::string name = row_entry(entry, static_cast<size_t>(i));
    for (int k = 0; k < 3; ++k)
      if (fields[k]) row.*fields[k] = fetch_field(section, name, k + 1);
    queue.push_back(std::move(row));
  }
}

template <typename Row>
void SettingsFile::update_queue(std::string_view section, std::string_view entry, const std::vector<Row>& queue,
                                std::string Row::*first, std::string Row::*second, std::string Row::*third) {
  update(section, entry, std::to_string(queue.size()));
  std::string Row::*fields[] = {first, second, third};
  for (size_t i = 0; i < queue.size(); ++i) {
    std::string value;
    for (int k = 0; k < 3 && fields[k]; ++k) {
      if (k > 0) value += ',';
      value += escape_field(queue[i].*fields[k]);
    }
    update(section, row_entry(entry, i + 1), std::string_view(value).substr(0, kMaxValue));
  }
}

}  // namespace norvane::framework
