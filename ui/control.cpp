/*
 * Keeps a control's live state and gives access to it by property number. GetProperty and
 * SetProperty first look the number up in one static table of getter and setter pairs, which reach
 * the fields directly; numbers outside the table go to a map keyed by property and index. Values
 * cross this interface as text, so numbers and flags are converted on the way in and out. Display
 * and Update move the value between the control and its bound variable through the picture.
 * Changes made through SetProperty, the alert methods or Display raise the revision that backends
 * compare before redrawing.
 */
#include "ui/control.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace norvane::ui {
namespace {

// Reads the leading decimal digits and gives 0 when there are none: "12ab" is 12, while "" and
// "ab" are 0. Property writes therefore never fail on text that is not a number.
long ToNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
bool ToFlag(const std::string& text) { return ToNumber(text) != 0; }
// False is the empty string, not "0". ToFlag takes both as false, so a flag that is read and
// written back keeps its value.
std::string FromFlag(bool flag) { return flag ? "1" : ""; }

}  // namespace

Control::Control(const ControlDef& def)
    : parent(def.parent),
      text(def.text),
      tip(def.tip),
      msg(def.msg),
      icon(def.icon),
      picture(def.picture),
      value(def.value),
      x(def.x),
      y(def.y),
      width(def.width),
      height(def.height),
      disabled(def.disabled),
      hidden(def.hidden),
      skip(def.skip),
      is_default(def.is_default),
      vscroll(def.vscroll),
      hscroll(def.hscroll),
      imm(def.imm),
      read_only(def.read_only),
      in_toolbar(def.in_toolbar),
      transparent(def.transparent),
      drop(def.drop),
      action(def.action),
      use(def.use),
      number_(def.number),
      type_(def.type) {
  // Goes through SetFormat so that the text and its parsed columns are set together.
  SetFormat(def.format);
  // AddAlert skips zeros and repeats, so the definition's keys fill the slots from 1 upward
  // without gaps.
  for (int keycode : def.alert_keys) AddAlert(keycode);
  // These types start out showing the definition's text; Display replaces it once a variable is
  // bound.
  if (type_ == ControlType::kEntry || type_ == ControlType::kText || type_ == ControlType::kSpin ||
      type_ == ControlType::kCombo)
    screen_text = def.text;
}

// The event loop runs UpdateControl on an Accepted event only for these types, so only they can
// have that event turned into Rejected there.
bool Control::TakesInput() const {
  switch (type_) {
    case ControlType::kEntry: case ControlType::kText: case ControlType::kSpin:
    case ControlType::kCombo: case ControlType::kDropCombo: case ControlType::kDropList:
    case ControlType::kCheck: case ControlType::kOption:
      return true;
    default:
      return false;
  }
}

bool Control::IsListLike() const {
  return type_ == ControlType::kList || type_ == ControlType::kCombo ||
         type_ == ControlType::kDropCombo || type_ == ControlType::kDropList;
}

// The text is kept as given even when it does not parse; the columns are then those of an empty
// ListFormat. Pointers obtained from Column earlier must not be used after this call, because the
// columns are replaced.
void Control::SetFormat(const std::string& format) {
  format_text_ = format;
  format_ = ParseListFormat(format).value_or(ListFormat{});
}

// The search starts at slot 1 because slot 0 is not part of the 1-based Alrt numbering. A free
// slot holds 0, so asking for keycode 0 finds a free slot rather than a key.
bool Control::HasAlert(int keycode) const {
  return std::find(alert_slots_.begin() + 1, alert_slots_.end(), keycode) != alert_slots_.end();
}

void Control::AddAlert(int keycode) {
  // Zero marks a free slot and so cannot be stored as a key.
  if (keycode == 0 || HasAlert(keycode)) return;
  // Takes the lowest free slot, so a hole left by RemoveAlert is filled before later slots. With
  // all 255 slots in use the key is not added.
  auto free_slot = std::find(alert_slots_.begin() + 1, alert_slots_.end(), 0);
  if (free_slot != alert_slots_.end()) *free_slot = keycode;
  Touch();
}

void Control::RemoveAlert(int keycode) {
  // Clears every copy, since a write to the Alrt property can put the same key in several slots.
  // The other keys keep their slot numbers.
  std::replace(alert_slots_.begin() + 1, alert_slots_.end(), keycode, 0);
  Touch();
}

// Without a bound variable the shown state stays as it is and only the revision rises, which still
// makes a backend redraw.
void Control::Display() {
  if (use) {
    std::string shown = use->Display(picture);
    if (type_ == ControlType::kCheck) {
      // With a true value set, the box is checked only when the variable's text equals it exactly;
      // otherwise any nonzero number checks it. With value "Y", "Y" gives 1 and "1" gives 0.
      selected = (value.empty() ? ToFlag(shown) : shown == value) ? 1 : 0;
    } else {
      screen_text = std::move(shown);
    }
  }
  Touch();
}

bool Control::Update() {
  // An unbound or read-only control has nothing to store and counts as valid, so accepting it
  // cannot be rejected here.
  if (!use || read_only) return true;
  if (type_ == ControlType::kCheck) {
    std::string true_value = value.empty() ? "1" : value;
    // Mirrors Display: a checked box stores its true value or "1", and an unchecked one stores
    // "0", or empty text when a true value is set. With value "Y" the variable receives "Y" or "".
    return use->Accept(selected ? true_value : (value.empty() ? "0" : ""), picture);
  }
  return use->Accept(screen_text, picture);
}

// How one property number reads and writes the control. `set` is null for a
// read-only property.
struct ControlProperty {
  // Plain function pointers suffice because the field is a template argument, which leaves the
  // lambdas below with nothing to capture.
  std::string (*get)(const Control&, int index);
  void (*set)(Control&, const std::string&, int index);
};

// The properties with a field of their own, each read and written in one place.
struct ControlProperties {
  // Control names this struct as a friend, which lets the accessors reach private members such as
  // number_ and alert_slots_.
  template <std::string Control::*field>
  static ControlProperty Text() {
    return {[](const Control& c, int) { return c.*field; },
            [](Control& c, const std::string& v, int) { c.*field = v; }};
  }
  template <int Control::*field>
  static ControlProperty Number() {
    return {[](const Control& c, int) { return std::to_string(c.*field); },
            [](Control& c, const std::string& v, int) { c.*field = static_cast<int>(ToNumber(v)); }};
  }
  template <bool Control::*field>
  static ControlProperty Flag() {
    return {[](const Control& c, int) { return FromFlag(c.*field); },
            [](Control& c, const std::string& v, int) { c.*field = ToFlag(v); }};
  }
  // The row or column under the mouse at a press, move or release.
  template <size_t slot>
  static ControlProperty Mouse() {
    // Slots 0 to 2 hold the rows at press, move and release, and 3 to 5 the columns in the same
    // order; the table entries below rely on this.
    return {[](const Control& c, int) { return std::to_string(c.mouse[slot]); },
            [](Control& c, const std::string& v, int) { c.mouse[slot] = static_cast<int>(ToNumber(v)); }};
  }
  // A text of the list column `index`; empty and unchanged for a column the
  // format lacks.
  template <std::string ListColumn::*field>
  static ControlProperty Column() {
    return {[](const Control& c, int index) {
              const ListColumn* column = c.Column(index);
              return column ? column->*field : std::string();
            },
            [](Control& c, const std::string& v, int index) {
              if (ListColumn* column = c.Column(index)) column->*field = v;
            }};
  }

  // Built once, on first use, and shared by all controls. A property listed here never reaches the
  // map of other properties, and a null setter makes it read-only.
  static const std::map<int, ControlProperty>& Table() {
    static const std::map<int, ControlProperty> table = {
        {prop::kText, Text<&Control::text>()},
        {prop::kParent, Number<&Control::parent>()},
        {prop::kFEQ, {[](const Control& c, int) { return std::to_string(c.number_); }, nullptr}},
        {prop::kInToolBar, Flag<&Control::in_toolbar>()},
        {prop::kType, {[](const Control& c, int) { return std::to_string(static_cast<int>(c.type_)); }, nullptr}},
        {prop::kXpos, Number<&Control::x>()},
        {prop::kYpos, Number<&Control::y>()},
        {prop::kWidth, Number<&Control::width>()},
        {prop::kHeight, Number<&Control::height>()},
        {prop::kDefault, Flag<&Control::is_default>()},
        {prop::kDisable, Flag<&Control::disabled>()},
        {prop::kDrop, Number<&Control::drop>()},
        {prop::kKey, Number<&Control::key>()},
        {prop::kHide, Flag<&Control::hidden>()},
        {prop::kHScroll, Flag<&Control::hscroll>()},
        {prop::kVScroll, Flag<&Control::vscroll>()},
        {prop::kIcon, Text<&Control::icon>()},
        {prop::kImm, Flag<&Control::imm>()},
        {prop::kMsg, Text<&Control::msg>()},
        {prop::kTip, Text<&Control::tip>()},
        {prop::kReadOnly, Flag<&Control::read_only>()},
        {prop::kSkip, Flag<&Control::skip>()},
        {prop::kTrn, Flag<&Control::transparent>()},
        {prop::kFormat, {[](const Control& c, int) { return c.format_text_; },
                         [](Control& c, const std::string& v, int) { c.SetFormat(v); }}},
        {prop::kItems, Number<&Control::items>()},
        {prop::kSelected, Number<&Control::selected>()},
        {prop::kVScrollPos, {[](const Control& c, int) { return std::to_string(c.vscroll_pos); },
                             [](Control& c, const std::string& v, int) {
                               // The scroll position is held within 0 to 100: writing "250" stores
                               // 100 and "-5" stores 0.
                               c.vscroll_pos = std::clamp(static_cast<int>(ToNumber(v)), 0, 100);
                             }}},
        {prop::kScreenText, Text<&Control::screen_text>()},
        {prop::kValue, Text<&Control::value>()},
        {prop::kProgress, Number<&Control::progress>()},
        {prop::kRangeLow, Number<&Control::range_low>()},
        {prop::kRangeHigh, Number<&Control::range_high>()},
        {prop::kAlrt, {[](const Control& c, int index) {
                         return IsAlertSlot(index) ? std::to_string(c.alert_slots_[index]) : "0";
                       },
                       [](Control& c, const std::string& v, int index) {
                         // Writes the slot as given, without AddAlert's check for repeats; writing
                         // 0 frees it. Indexes outside 1 to 255 are ignored, which keeps the
                         // access inside the array.
                         if (IsAlertSlot(index)) c.alert_slots_[index] = static_cast<int>(ToNumber(v));
                       }}},
        {prop::kMouseDownRow, Mouse<0>()},
        {prop::kMouseMoveRow, Mouse<1>()},
        {prop::kMouseUpRow, Mouse<2>()},
        {prop::kMouseDownColumn, Mouse<3>()},
        {prop::kMouseMoveColumn, Mouse<4>()},
        {prop::kMouseUpColumn, Mouse<5>()},
        {prop::kHasColumn, {[](const Control& c, int index) { return FromFlag(c.Column(index) != nullptr); }, nullptr}},
        {prop::kColumnHeading, Column<&ListColumn::heading>()},
        {prop::kColumnHeading2, Column<&ListColumn::heading2>()},
        {prop::kColumnPicture, Column<&ListColumn::picture>()},
    };
    return table;
  }

  static bool IsAlertSlot(int index) { return index >= 1 && index <= 255; }
};

ListColumn* Control::Column(int index) {
  // Index 0, the default of the property calls, has no column, so column properties need an
  // explicit index from 1.
  if (index < 1 || index > static_cast<int>(format_.columns.size())) return nullptr;
  return &format_.columns[index - 1];
}

// Dropping const is harmless here: the other overload only looks the column up, and the result is
// const again.
const ListColumn* Control::Column(int index) const { return const_cast<Control*>(this)->Column(index); }

std::string Control::GetProperty(int property, int index) const {
  const auto& table = ControlProperties::Table();
  // Only the column and alert properties use the index; the others answer the same for any index.
  if (auto known = table.find(property); known != table.end()) return known->second.get(*this, index);
  // A property that was never set reads as empty text, which GetNumber turns into 0.
  auto found = other_.find({property, index});
  return found == other_.end() ? std::string() : found->second;
}

long Control::GetNumber(int property, int index) const { return ToNumber(GetProperty(property, index)); }

void Control::SetProperty(int property, const std::string& new_value, int index) {
  const auto& table = ControlProperties::Table();
  if (auto known = table.find(property); known != table.end()) {
    // Returns before Touch, so a write to a read-only property causes no redraw.
    if (!known->second.set) return;  // read-only
    known->second.set(*this, new_value, index);
  } else {
    // Each index keeps its own value: setting index 2 leaves index 0 of the same property alone.
    other_[{property, index}] = new_value;
  }
  Touch();
}

}  // namespace norvane::ui
