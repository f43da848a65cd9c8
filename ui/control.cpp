/*
 * Turns a control definition into live state and gives access to it by property number, as text.
 * SetProperty converts the text, stores it in the matching field and bumps the revision; code that
 * sets a public field directly has to call Touch itself. Display and Update carry the value
 * between the bound variable and the screen fields, and must stay a matching pair. The format text
 * is parsed when it is set, and the column properties then work on the parsed columns.
 */
#include "ui/control.h"

#include <algorithm>
#include <cstdlib>

namespace norvane::ui {
namespace {

// Reads a leading decimal number and ignores the rest: "12px" gives 12, and text without a number
// gives 0, which ToFlag takes as false.
long ToNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
bool ToFlag(const std::string& text) { return ToNumber(text) != 0; }
// False is empty text, not "0"; ToFlag turns both back into false, so a flag survives being read
// and written back.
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
  SetFormat(def.format);
  for (int keycode : def.alert_keys) AddAlert(keycode);
  if (type_ == ControlType::kEntry || type_ == ControlType::kText || type_ == ControlType::kSpin ||
      type_ == ControlType::kCombo)
    screen_text = def.text;
}

// The event loop asks this when a control is accepted: only for these types does it call
// UpdateControl, and a failure there turns the event into Rejected.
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

// Text that does not parse is still kept and read back as the format, but leaves a default
// ListFormat. The revision is not bumped here; SetProperty does that after the call.
void Control::SetFormat(const std::string& format) {
  format_text_ = format;
  format_ = ParseListFormat(format).value_or(ListFormat{});
}

// Skips slot 0, which stays unused so that slots match the property's indexes 1 to 255.
bool Control::HasAlert(int keycode) const {
  return std::find(alert_slots_.begin() + 1, alert_slots_.end(), keycode) != alert_slots_.end();
}

void Control::AddAlert(int keycode) {
  // Zero marks a free slot, so it cannot be a key. A key already present is not stored twice, and
  // with all 255 slots taken a new one is dropped.
  if (keycode == 0 || HasAlert(keycode)) return;
  auto free_slot = std::find(alert_slots_.begin() + 1, alert_slots_.end(), 0);
  if (free_slot != alert_slots_.end()) *free_slot = keycode;
  Touch();
}

void Control::RemoveAlert(int keycode) {
  // Clears every slot holding this key, since SetProperty can store one key twice. Other keys stay
  // where they are: with 13, 27 in the first slots, removing 13 leaves 0, 27, and the next
  // AddAlert fills slot 1.
  std::replace(alert_slots_.begin() + 1, alert_slots_.end(), keycode, 0);
  Touch();
}

void Control::Display() {
  if (use) {
    std::string shown = use->Display(picture);
    if (type_ == ControlType::kCheck) {
      // With a value of "Y" the box is checked only when the variable shows "Y"; without a value,
      // when it shows a nonzero number.
      selected = (value.empty() ? ToFlag(shown) : shown == value) ? 1 : 0;
    } else {
      screen_text = std::move(shown);
    }
  }
  Touch();
}

bool Control::Update() {
  // With no variable, or when read-only, there is nothing to store, so the control counts as
  // valid.
  if (!use || read_only) return true;
  if (type_ == ControlType::kCheck) {
    std::string true_value = value.empty() ? "1" : value;
    // Mirrors Display: a box with value "Y" stores "Y" or empty text, one without a value stores
    // "1" or "0".
    return use->Accept(selected ? true_value : (value.empty() ? "0" : ""), picture);
  }
  return use->Accept(screen_text, picture);
}

// Finds a column's text by its 1-based index, or answers null for a bad index or another property.
// The pointer reaches into format_, so it must not be kept across SetFormat.
std::string* Control::ColumnText(int property, int index) {
  if (index < 1 || index > static_cast<int>(format_.columns.size())) return nullptr;
  ListColumn& column = format_.columns[index - 1];
  switch (property) {
    case prop::kColumnHeading: return &column.heading;
    case prop::kColumnHeading2: return &column.heading2;
    case prop::kColumnPicture: return &column.picture;
    default: return nullptr;
  }
}

const std::string* Control::ColumnText(int property, int index) const {
  return const_cast<Control*>(this)->ColumnText(property, index);
}

std::string Control::GetProperty(int property, int index) const {
  switch (property) {
    case prop::kText: return text;
    case prop::kParent: return std::to_string(parent);
    case prop::kFEQ: return std::to_string(number_);
    case prop::kInToolBar: return FromFlag(in_toolbar);
    case prop::kType: return std::to_string(static_cast<int>(type_));
    case prop::kXpos: return std::to_string(x);
    case prop::kYpos: return std::to_string(y);
    case prop::kWidth: return std::to_string(width);
    case prop::kHeight: return std::to_string(height);
    case prop::kDefault: return FromFlag(is_default);
    case prop::kDisable: return FromFlag(disabled);
    case prop::kDrop: return std::to_string(drop);
    case prop::kHide: return FromFlag(hidden);
    case prop::kHScroll: return FromFlag(hscroll);
    case prop::kVScroll: return FromFlag(vscroll);
    case prop::kIcon: return icon;
    case prop::kImm: return FromFlag(imm);
    case prop::kMsg: return msg;
    case prop::kTip: return tip;
    case prop::kReadOnly: return FromFlag(read_only);
    case prop::kSkip: return FromFlag(skip);
    case prop::kTrn: return FromFlag(transparent);
    case prop::kFormat: return format_text_;
    case prop::kItems: return std::to_string(items);
    case prop::kSelected: return std::to_string(selected);
    case prop::kVScrollPos: return std::to_string(vscroll_pos);
    case prop::kScreenText: return screen_text;
    case prop::kValue: return value;
    case prop::kProgress: return std::to_string(progress);
    case prop::kRangeLow: return std::to_string(range_low);
    case prop::kRangeHigh: return std::to_string(range_high);
    case prop::kAlrt: return index >= 1 && index <= 255 ? std::to_string(alert_slots_[index]) : "0";
    case prop::kMouseDownRow: case prop::kMouseMoveRow: case prop::kMouseUpRow:
    case prop::kMouseDownColumn: case prop::kMouseMoveColumn: case prop::kMouseUpColumn:
      // Depends on the six mouse property numbers running on from kMouseDownRow in the array's
      // order: an offset of 4 is the column at move.
      return std::to_string(mouse[property - prop::kMouseDownRow]);
    case prop::kHasColumn:
      return FromFlag(index >= 1 && index <= static_cast<int>(format_.columns.size()));
    case prop::kColumnHeading: case prop::kColumnHeading2: case prop::kColumnPicture: {
      const std::string* column_text = ColumnText(property, index);
      return column_text ? *column_text : std::string();
    }
    default: {
      // Uses find, not operator[], so that reading an unset property adds no entry; it reads as
      // empty.
      auto found = other_.find({property, index});
      return found == other_.end() ? std::string() : found->second;
    }
  }
}

long Control::GetNumber(int property, int index) const { return ToNumber(GetProperty(property, index)); }

void Control::SetProperty(int property, const std::string& v, int index) {
  switch (property) {
    case prop::kText: text = v; break;
    case prop::kParent: parent = static_cast<int>(ToNumber(v)); break;
    case prop::kInToolBar: in_toolbar = ToFlag(v); break;
    case prop::kXpos: x = static_cast<int>(ToNumber(v)); break;
    case prop::kYpos: y = static_cast<int>(ToNumber(v)); break;
    case prop::kWidth: width = static_cast<int>(ToNumber(v)); break;
    case prop::kHeight: height = static_cast<int>(ToNumber(v)); break;
    case prop::kDefault: is_default = ToFlag(v); break;
    case prop::kDisable: disabled = ToFlag(v); break;
    case prop::kDrop: drop = static_cast<int>(ToNumber(v)); break;
    case prop::kHide: hidden = ToFlag(v); break;
    case prop::kHScroll: hscroll = ToFlag(v); break;
    case prop::kVScroll: vscroll = ToFlag(v); break;
    case prop::kIcon: icon = v; break;
    case prop::kImm: imm = ToFlag(v); break;
    case prop::kMsg: msg = v; break;
    case prop::kTip: tip = v; break;
    case prop::kReadOnly: read_only = ToFlag(v); break;
    case prop::kSkip: skip = ToFlag(v); break;
    case prop::kTrn: transparent = ToFlag(v); break;
    case prop::kFormat: SetFormat(v); break;
    case prop::kItems: items = static_cast<int>(ToNumber(v)); break;
    case prop::kSelected: selected = static_cast<int>(ToNumber(v)); break;
    // Held to 0 to 100: "150" is stored as 100 and "-5" as 0.
    case prop::kVScrollPos: vscroll_pos = std::clamp(static_cast<int>(ToNumber(v)), 0, 100); break;
    case prop::kScreenText: screen_text = v; break;
    case prop::kValue: value = v; break;
    case prop::kProgress: progress = static_cast<int>(ToNumber(v)); break;
    case prop::kRangeLow: range_low = static_cast<int>(ToNumber(v)); break;
    case prop::kRangeHigh: range_high = static_cast<int>(ToNumber(v)); break;
    case prop::kAlrt:
      if (index >= 1 && index <= 255) alert_slots_[index] = static_cast<int>(ToNumber(v));
      break;
    case prop::kMouseDownRow: case prop::kMouseMoveRow: case prop::kMouseUpRow:
    case prop::kMouseDownColumn: case prop::kMouseMoveColumn: case prop::kMouseUpColumn:
      mouse[property - prop::kMouseDownRow] = static_cast<int>(ToNumber(v));
      break;
    case prop::kColumnHeading: case prop::kColumnHeading2: case prop::kColumnPicture:
      if (std::string* column_text = ColumnText(property, index)) *column_text = v;
      break;
    case prop::kType: case prop::kFEQ: case prop::kHasColumn:
      // Leaves before Touch, so an attempt to write these does not change the revision.
      return;  // read-only
    default:
      other_[{property, index}] = v;
      break;
  }
  Touch();
}

}  // namespace norvane::ui
