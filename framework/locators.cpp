/*
 * Turns keys typed over a browse's list into a value in the free element, and for the filter
 * locator into a named view filter too. init must come before any key is taken, because both kinds
 * work through VIEWMANAGER. In the filter locator SHADOW holds the typed text: take_key,
 * take_accepted and reset change it, and update_window then builds the filter from it, applies it
 * and shows the text.
 */
#include "framework/locators.h"

#include "framework/alert_keys.h"
#include "framework/browse_manager.h"
#include "framework/filter_terms.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"
#include "text/locale.h"

namespace norvane::framework {
namespace {

constexpr std::size_t kMaxFilterPart = 99;

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

void Locator::init(int control, const views::ValueRef& free_element, bool no_case, BrowseManager& browse) {
  CONTROL = control;
  FREEELEMENT = free_element;
  NOCASE = no_case ? 1 : 0;
  VIEWMANAGER = &browse;
  initialised();
}

void Locator::set_alerts(int list) { AddTypingKeys(list); }

// ---- Step locator ------------------------------------------------------------------------

bool StepLocator::take_key() {
  const int typed = ui::KeyChar();
  if (typed == 0) return false;
  auto folded = [&](unsigned char c) { return NOCASE ? views::ToUpper(c) : c; };
  const unsigned char wanted = folded(static_cast<unsigned char>(typed));
  BrowseManager& browse = *VIEWMANAGER;
  if (browse.LISTQUEUE->records() > 0) {
    // Moving down first makes a repeated key step on: on Baker, B goes to Brown and stays there.
    // If the next value is Cole, the free element gets just "B" for the browse to look up.
    browse.take_scroll(ui::event::kScrollDown);
    const std::string value = FREEELEMENT.Text();
    if (!value.empty() && folded(static_cast<unsigned char>(value[0])) == wanted) return true;
  }
  FREEELEMENT.Assign(std::string(1, static_cast<char>(wanted)));
  return true;
}

// ---- Filter locator ------------------------------------------------------------------------

void FilterLocator::initialised() {
  if (CONTROL != 0) ui::SetUse(CONTROL, &use_);
}

void FilterLocator::set_alerts(int list) {
  Locator::set_alerts(list);
  AddAlertKey(list, ui::key::kBackspace);
  AddAlertKey(list, ui::key::kSpace);
}

void FilterLocator::set_shadow(const std::string& text) { SHADOW = Cut(text, kMaxShadow); }

bool FilterLocator::take_key() {
  const int keycode = ui::Keycode();
  const int typed = ui::KeyChar();
  if (keycode == ui::key::kBackspace) {
    if (!SHADOW.empty()) SHADOW.pop_back();
  } else if (keycode == ui::key::kSpace || typed != 0) {
    // At 39 characters a further key is still consumed but adds nothing.
    if (SHADOW.size() < kMaxShadow) SHADOW += keycode == ui::key::kSpace ? ' ' : static_cast<char>(typed);
  } else {
    return false;
  }
  apply_shadow();
  return true;
}

bool FilterLocator::take_accepted() {
  if (CONTROL == 0) return false;
  // Update brings the entry's text into SHADOW through use_, so it has to precede the trimming.
  ui::Update(CONTROL);
  SHADOW = Cut(std::string(platform::TrimRight(SHADOW)), kMaxShadow);
  if (VIEWMANAGER->free_element_position() == 0) return false;
  update_window();
  return true;
}

void FilterLocator::apply_shadow() {
  // The folded text stands only while the filter is set and applied; update_window then puts
  // SHADOW back as typed.
  FREEELEMENT.Assign(NOCASE ? views::ToUpper(SHADOW) : SHADOW);
  update_window();
}

std::string FilterLocator::filter_text() {
  const std::string label = Cut(VIEWMANAGER->free_element_label(), kMaxFilterPart);
  std::string text = SHADOW;
  // The text must be in the same case as the label's value: for UPPER(Name), typing "sm" compares
  // the first 2 characters with SM.
  if (label.find("UPPER(") != std::string::npos) text = views::ToUpper(text);
  text = Cut(text, kMaxFilterPart);
  // With nothing typed the contains form gives no term at all, while the begins form still writes
  // one of length 0.
  if (FLOATRIGHT) return text.empty() ? std::string() : ContainsTerm(label, text);
  return BeginsTerm(label, text);
}

void FilterLocator::update_window() {
  VIEWMANAGER->set_filter(filter_text(), kLocatorFilter);
  VIEWMANAGER->apply_filter();
  FREEELEMENT.Assign(SHADOW);
  if (CONTROL != 0) ui::Display(CONTROL);
}

void FilterLocator::reset() {
  SHADOW.clear();
  if (CONTROL != 0) ui::SetUse(CONTROL, &use_);
  FREEELEMENT.Clear();
  apply_shadow();
}

}  // namespace norvane::framework
