#pragma once
// Locators: typing while a browse's list has the focus moves the browse to
// a record. The step locator jumps to the first record whose free element
// begins with the typed character and steps through those that share it;
// the filter locator narrows the list to the records whose free element
// begins with (or, with FLOATRIGHT, contains) the text typed so far.

#include <cstdint>
#include <string>

#include "ui/variable.h"
#include "expr/value_ref.h"

namespace norvane::framework {

class BrowseManager;

class Locator {
 public:
  virtual ~Locator() = default;
  // ---- Virtual operations, in slot order -------------------------------------
  virtual void kill() {}
  virtual std::string get_shadow() { return {}; }
  // Called after the browse has moved to the locator's value.
  virtual void located() {}
  virtual void reset() {}
  // Makes the typing keys alert keys of the list, so that they reach the browse.
  virtual void set_alerts(int list);
  virtual void set_shadow(const std::string&) {}
  virtual bool take_accepted() { return false; }
  // True when the key was consumed and the browse must move to the free element.
  virtual bool take_key() = 0;
  virtual void update_window() {}

  void init(int control, const views::ValueRef& free_element, bool no_case, BrowseManager& browse);

  BrowseManager* VIEWMANAGER = nullptr;
  int CONTROL = 0;  // an entry for the search text; 0: the user types into the list
  views::ValueRef FREEELEMENT;
  std::uint8_t NOCASE = 0;

 protected:
  virtual void initialised() {}
};

class StepLocator final : public Locator {
 public:
  bool take_key() override;
};

class FilterLocator final : public Locator {
 public:
  std::string get_shadow() override { return SHADOW; }
  void reset() override;
  void set_alerts(int list) override;
  void set_shadow(const std::string& text) override;
  bool take_accepted() override;
  bool take_key() override;
  void update_window() override;
  virtual void apply_shadow();

  // The named filter this locator sets, for tests and the benchmark to read.
  std::string filter_text();

  static constexpr std::size_t kMaxShadow = 39;
  std::string SHADOW;
  std::uint8_t FLOATRIGHT = 0;

 protected:
  void initialised() override;

 private:
  ui::TextVariable use_{SHADOW};  // CONTROL shows and takes SHADOW
};

// The named filter of the locators.
inline constexpr const char* kLocatorFilter = "3 Locator";

}  // namespace norvane::framework
