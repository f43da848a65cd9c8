// Names of events, keys, properties and message box buttons, for scripts,
// messages and the property-name table.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/properties.h"

namespace norvane::ui {
namespace {

// One row of a name table. The names are string literals, so the pointers handed out by the
// lookups stay valid for the whole run and must not be freed.
struct Named {
  int number;
  const char* name;
};

// Searched by number through EventName. The names stand without the "EVENT:" prefix. An event left
// out here still works but shows an empty name.
constexpr Named kEvents[] = {
    {event::kAccepted, "Accepted"},       {event::kNewSelection, "NewSelection"},
    {event::kScrollUp, "ScrollUp"},       {event::kScrollDown, "ScrollDown"},
    {event::kPageUp, "PageUp"},           {event::kPageDown, "PageDown"},
    {event::kScrollTop, "ScrollTop"},     {event::kScrollBottom, "ScrollBottom"},
    {event::kLocate, "Locate"},           {event::kMouseUp, "MouseUp"},
    {event::kMouseIn, "MouseIn"},         {event::kMouseOut, "MouseOut"},
    {event::kMouseMove, "MouseMove"},     {event::kVBXevent, "VBXevent"},
    {event::kAlertKey, "AlertKey"},       {event::kPreAlert, "PreAlert"},
    {event::kDragging, "Dragging"},       {event::kDrag, "Drag"},
    {event::kDrop, "Drop"},               {event::kScrollDrag, "ScrollDrag"},
    {event::kTabChanging, "TabChanging"}, {event::kExpanding, "Expanding"},
    {event::kContracting, "Contracting"}, {event::kExpanded, "Expanded"},
    {event::kContracted, "Contracted"},   {event::kRejected, "Rejected"},
    {event::kDroppingDown, "DroppingDown"}, {event::kDroppedDown, "DroppedDown"},
    {event::kScrollTrack, "ScrollTrack"}, {event::kColumnResize, "ColumnResize"},
    {event::kSelected, "Selected"},       {event::kCloseWindow, "CloseWindow"},
    {event::kCloseDown, "CloseDown"},     {event::kOpenWindow, "OpenWindow"},
    {event::kOpenFailed, "OpenFailed"},   {event::kLoseFocus, "LoseFocus"},
    {event::kGainFocus, "GainFocus"},     {event::kSuspend, "Suspend"},
    {event::kResume, "Resume"},           {event::kNotify, "Notify"},
    {event::kTimer, "Timer"},             {event::kDDErequest, "DDErequest"},
    {event::kDDEadvise, "DDEadvise"},     {event::kDDEdata, "DDEdata"},
    {event::kDDEexecute, "DDEexecute"},   {event::kDDEpoke, "DDEpoke"},
    {event::kDDEclosed, "DDEclosed"},     {event::kMove, "Move"},
    {event::kSize, "Size"},               {event::kRestore, "Restore"},
    {event::kMaximize, "Maximize"},       {event::kIconize, "Iconize"},
    {event::kCompleted, "Completed"},     {event::kMoved, "Moved"},
    {event::kSized, "Sized"},             {event::kRestored, "Restored"},
    {event::kMaximized, "Maximized"},     {event::kIconized, "Iconized"},
    {event::kDocked, "Docked"},           {event::kUnDocked, "UnDocked"},
    {event::kBuildFile, "BuildFile"},     {event::kBuildKey, "BuildKey"},
    {event::kBuildDone, "BuildDone"},
};

// Searched by name in BaseKey. Letters, digits and function keys are missing on purpose, as
// BaseKey works them out by rule. The mouse entries let a script or message name a click in the
// same way as a key.
constexpr Named kKeys[] = {
    {key::kBackspace, "Backspace"}, {key::kTab, "Tab"},       {key::kEnter, "Enter"},
    {key::kEsc, "Esc"},             {key::kSpace, "Space"},   {key::kPgUp, "PgUp"},
    {key::kPgDn, "PgDn"},           {key::kEnd, "End"},       {key::kHome, "Home"},
    {key::kLeft, "Left"},           {key::kUp, "Up"},         {key::kRight, "Right"},
    {key::kDown, "Down"},           {key::kInsert, "Insert"}, {key::kDelete, "Delete"},
    {key::kQuote, "Quote"},
    {key::kLeftPress, "MouseLeft"},            {key::kRightPress, "MouseRight"},
    {key::kMiddlePress, "MouseCenter"},        {key::kLeftDouble, "MouseLeft2"},
    {key::kRightDouble, "MouseRight2"},        {key::kMiddleDouble, "MouseCenter2"},
    {key::kLeftRelease, "MouseLeftUp"},        {key::kRightRelease, "MouseRightUp"},
    {key::kMiddleRelease, "MouseCenterUp"},
};

// Searched by number through PropertyName, which hands out the spelling exactly as written here,
// including the lower-case "clientwidth" and "clientheight".
constexpr Named kProperties[] = {
    {prop::kText, "Text"},           {prop::kParent, "Parent"},       {prop::kUse, "Use"},
    {prop::kFEQ, "FEQ"},             {prop::kWallPaper, "WallPaper"}, {prop::kTiled, "Tiled"},
    {prop::kInToolBar, "InToolBar"}, {prop::kNoWidth, "NoWidth"},     {prop::kTarget, "Target"},
    {prop::kClientWidth, "clientwidth"}, {prop::kClientHeight, "clientheight"},
    {prop::kType, "Type"},           {prop::kXpos, "Xpos"},           {prop::kYpos, "Ypos"},
    {prop::kWidth, "Width"},         {prop::kHeight, "Height"},       {prop::kFont, "Font"},
    {prop::kResize, "Resize"},       {prop::kDefault, "Default"},     {prop::kDisable, "Disable"},
    {prop::kDrop, "Drop"},           {prop::kFrom, "From"},           {prop::kHide, "Hide"},
    {prop::kHScroll, "HScroll"},     {prop::kIcon, "Icon"},           {prop::kIconize, "Iconize"},
    {prop::kImm, "Imm"},             {prop::kMaximize, "Maximize"},   {prop::kMsg, "Msg"},
    {prop::kReadOnly, "ReadOnly"},   {prop::kSkip, "Skip"},           {prop::kFormat, "Format"},
    {prop::kTrn, "Trn"},             {prop::kVScroll, "VScroll"},     {prop::kItems, "Items"},
    {prop::kSelected, "Selected"},   {prop::kAcceptAll, "AcceptAll"}, {prop::kVScrollPos, "VScrollPos"},
    {prop::kTip, "Tip"},             {prop::kVisible, "Visible"},     {prop::kMinWidth, "MinWidth"},
    {prop::kMinHeight, "MinHeight"}, {prop::kMaxWidth, "MaxWidth"},   {prop::kMaxHeight, "MaxHeight"},
    {prop::kScreenText, "ScreenText"}, {prop::kDeferMove, "DeferMove"}, {prop::kValue, "Value"},
    {prop::kEdit, "Edit"},           {prop::kAlrt, "Alrt"},           {prop::kNextField, "NextField"},
    {prop::kTimer, "Timer"},         {prop::kProgress, "Progress"},   {prop::kRangeLow, "RangeLow"},
    {prop::kRangeHigh, "RangeHigh"},  {prop::kIconList, "IconList"},
};

// Used in both directions: ButtonName looks up the number and ButtonOfName the name, so one row
// serves both.
constexpr Named kButtons[] = {
    {button::kOk, "OK"},         {button::kYes, "Yes"},       {button::kNo, "No"},
    {button::kAbort, "Abort"},   {button::kRetry, "Retry"},   {button::kIgnore, "Ignore"},
    {button::kCancel, "Cancel"}, {button::kHelp, "Help"},
};

// Comparing lengths first keeps the loop inside b and rules out partial matches: "MouseLeft" does
// not equal "MouseLeft2".
bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Scans from the top, so if two rows had the same number the first would win. Answers null for an
// unknown number; callers decide what to make of it.
template <size_t N>
const char* NameOf(const Named (&table)[N], int number) {
  for (const auto& entry : table)
    if (entry.number == number) return entry.name;
  return nullptr;
}

// Answers -1 for an unknown name. The names are compared without regard to letter case, so "enter"
// finds "Enter".
template <size_t N>
int NumberOf(const Named (&table)[N], const std::string& name) {
  for (const auto& entry : table)
    if (EqualNoCase(name, entry.name)) return entry.number;
  return -1;
}

// Finds the code of a key without modifiers, or -1. The table comes first, then single letters and
// digits, then F1 to F12, then plain numbers. The order matters for digits: "5" is the key 5, with
// the character code 53, while "45" is taken as the code 45 itself.
int BaseKey(const std::string& name) {
  if (int number = NumberOf(kKeys, name); number >= 0) return number;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) {
    // "F5" gives kF1 + 4. "F13" is out of range and falls through to -1, because it doesn't start
    // with a digit. A lone "F" was already taken as the letter above.
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return key::kF1 + n - 1;
  }
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return std::atoi(name.c_str());
  return -1;
}

}  // namespace

// Never answers null, so the result can go straight into a message.
const char* EventName(int number) {
  const char* name = NameOf(kEvents, number);
  return name ? name : "";
}

// Strips modifier prefixes in whatever order they come, then looks up the rest. "Ctrl+Shift+A"
// loses "Ctrl+" in the first pass and "Shift+" in the second; the third finds none, and "A" gives
// 65 with both bits set. Answers -1 for an unknown key. The name must not be null.
int ParseKeyName(const char* name) {
  std::string rest = name;
  int modifiers = 0;
  struct Modifier {
    const char* prefix;
    int bit;
  };
  constexpr Modifier kModifiers[] = {{"shift+", key::kShift}, {"ctrl+", key::kCtrl}, {"alt+", key::kAlt}};
  for (bool found = true; found;) {
    found = false;
    for (const auto& modifier : kModifiers) {
      size_t length = std::strlen(modifier.prefix);
      // The rest must be longer than the prefix, so "Ctrl+" alone is not stripped to an empty
      // name; it stays whole and fails in BaseKey.
      if (rest.size() > length && EqualNoCase(rest.substr(0, length), modifier.prefix)) {
        // Bits are joined with OR, here and in the result, so a modifier given twice, or already
        // contained in a number, counts once.
        modifiers |= modifier.bit;
        rest = rest.substr(length);
        found = true;
      }
    }
  }
  int base = BaseKey(rest);
  if (base < 0) return -1;
  // A number written out whole already carries its modifier bits.
  return base | modifiers;
}

// Maps a typed character to the key press that produces it: 'c' gives kA + 2, and 'C' the same
// with kShift added. A double quote is the quote key with Shift. Characters outside these groups,
// such as other punctuation, give -1, which the caller must check before using the code.
int KeyTyping(unsigned char c) {
  if (c >= 'a' && c <= 'z') return key::kA + (c - 'a');
  if (c >= 'A' && c <= 'Z') return key::kShift + key::kA + (c - 'A');
  if (c >= '0' && c <= '9') return key::k0 + (c - '0');
  if (c == ' ') return key::kSpace;
  if (c == '\'') return key::kQuote;
  if (c == '"') return key::kShift + key::kQuote;
  return -1;
}

// Unlike EventName and ButtonName, this answers null for an unknown number, so callers must test
// the result.
const char* PropertyName(int number) { return NameOf(kProperties, number); }

// Gives an empty text for a value that is not a single known button, such as several button values
// combined.
const char* ButtonName(int value) {
  const char* name = NameOf(kButtons, value);
  return name ? name : "";
}

// An unknown name gives 0 instead of the -1 from NumberOf, so callers test for 0 and not for a
// negative number.
int ButtonOfName(const std::string& name) { return std::max(0, NumberOf(kButtons, name)); }

}  // namespace norvane::ui
