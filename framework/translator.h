#pragma once
// The text translator: every text a window shows passes through a table of
// replacements when the window opens. Texts may name other texts as %name%,
// expanded in turn ("%%" stands for one "%").

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::ui {
class Window;
}

namespace norvane::framework {

class Translator {
 public:
  virtual ~Translator() = default;
  virtual void translate_control(int control, ui::Window& window);
  virtual void translate_range(int first, int last, ui::Window& window);
  virtual void translate_property(int property, int control, ui::Window& window);
  virtual std::string translate(std::string_view text);
  virtual void translate_window(ui::Window& window);

  // Loads the built-in texts (without replacements) and the type mapping.
  void init();
  // Writes the extraction file when EXTRACTTEXT is set, then empties the tables.
  void kill();
  void add_translation(std::string_view text, std::string_view replacement);
  // A packed table: a 16-bit little-endian count, then per entry the text and
  // the replacement, each a length byte and its characters.
  void add_translations(std::string_view table);

  std::string EXTRACTTEXT;  // file for the texts without a replacement; empty: none
  std::map<std::string, std::string> QUEUE;  // TEXTPROP -> REPLACEMENT
  struct TypeProperty {
    int CONTROLTYPE;
    int PROPERTY;
  };
  std::vector<TypeProperty> TYPEMAPPING;  // ordered by type

  static constexpr std::size_t kMaxText = 1024;

 private:
  std::string expand(std::string_view text, int depth);
  void write_extraction_file() const;
};

}  // namespace norvane::framework
