#pragma once
// Event numbers and key codes of the window runtime. Events 0x001 to 0x0FF
// are field events (they concern one control); the others are window events.

#include <cstdint>

namespace norvane::ui {

namespace event {
inline constexpr int kAccepted = 0x01;
inline constexpr int kNewSelection = 0x02;
inline constexpr int kScrollUp = 0x03;
inline constexpr int kScrollDown = 0x04;
inline constexpr int kPageUp = 0x05;
inline constexpr int kPageDown = 0x06;
inline constexpr int kScrollTop = 0x07;
inline constexpr int kScrollBottom = 0x08;
inline constexpr int kLocate = 0x09;
inline constexpr int kMouseUp = 0x0A;
inline constexpr int kMouseIn = 0x0B;
inline constexpr int kMouseOut = 0x0C;
inline constexpr int kMouseMove = 0x0D;
inline constexpr int kVBXevent = 0x0E;
inline constexpr int kAlertKey = 0x0F;
inline constexpr int kPreAlert = 0x10;
inline constexpr int kDragging = 0x11;
inline constexpr int kDrag = 0x12;
inline constexpr int kDrop = 0x13;
inline constexpr int kScrollDrag = 0x14;
inline constexpr int kTabChanging = 0x15;
inline constexpr int kExpanding = 0x16;
inline constexpr int kContracting = 0x17;
inline constexpr int kExpanded = 0x18;
inline constexpr int kContracted = 0x19;
inline constexpr int kRejected = 0x1A;
inline constexpr int kDroppingDown = 0x1B;
inline constexpr int kDroppedDown = 0x1C;
inline constexpr int kScrollTrack = 0x1D;
inline constexpr int kColumnResize = 0x1E;
inline constexpr int kSelected = 0x101;
inline constexpr int kCloseWindow = 0x201;
inline constexpr int kCloseDown = 0x202;
inline constexpr int kOpenWindow = 0x203;
inline constexpr int kOpenFailed = 0x204;
inline constexpr int kLoseFocus = 0x205;
inline constexpr int kGainFocus = 0x206;
inline constexpr int kSuspend = 0x208;
inline constexpr int kResume = 0x209;
inline constexpr int kNotify = 0x20A;
inline constexpr int kTimer = 0x20B;
inline constexpr int kDDErequest = 0x20C;
inline constexpr int kDDEadvise = 0x20D;
inline constexpr int kDDEdata = 0x20E;
inline constexpr int kDDEexecute = 0x20F;
inline constexpr int kDDEpoke = 0x210;
inline constexpr int kDDEclosed = 0x211;
inline constexpr int kMove = 0x220;
inline constexpr int kSize = 0x221;
inline constexpr int kRestore = 0x222;
inline constexpr int kMaximize = 0x223;
inline constexpr int kIconize = 0x224;
inline constexpr int kCompleted = 0x225;
inline constexpr int kMoved = 0x230;
inline constexpr int kSized = 0x231;
inline constexpr int kRestored = 0x232;
inline constexpr int kMaximized = 0x233;
inline constexpr int kIconized = 0x234;
inline constexpr int kDocked = 0x235;
inline constexpr int kUnDocked = 0x236;
inline constexpr int kBuildFile = 0x240;
inline constexpr int kBuildKey = 0x241;
inline constexpr int kBuildDone = 0x242;

// The runtime's internal form of an event number.
inline constexpr int kInternalBase = 0x1400;
}  // namespace event

inline constexpr bool IsFieldEvent(int number) { return number >= 0x001 && number <= 0x0FF; }
// Events that name a control: the field events and EVENT:Selected.
inline constexpr bool ConcernsControl(int number) { return IsFieldEvent(number) || number == event::kSelected; }

// The name of an event ("Accepted"), empty for a number without one.
const char* EventName(int number);

// Key codes: the low 11 bits name the key, the modifier bits are added while
// the modifier is held. Keyboard keys use virtual-key numbers.
namespace key {
inline constexpr int kShift = 0x100;
inline constexpr int kCtrl = 0x200;
inline constexpr int kAlt = 0x400;
inline constexpr int kCodeMask = 0x0FF;

inline constexpr int kLeftPress = 1;
inline constexpr int kRightPress = 2;
inline constexpr int kMiddlePress = 3;
inline constexpr int kLeftDouble = 5;
inline constexpr int kRightDouble = 6;
inline constexpr int kMiddleDouble = 7;
inline constexpr int kLeftRelease = 129;
inline constexpr int kRightRelease = 130;
inline constexpr int kMiddleRelease = 131;

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPgUp = 33;
inline constexpr int kPgDn = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int k0 = 48;  // '0'..'9' are 48..57
inline constexpr int kA = 65;  // 'A'..'Z' are 65..90
inline constexpr int kF1 = 112;  // F1..F12 are 112..123
inline constexpr int kQuote = 222;  // the ' key

inline constexpr int kCtrlEnter = kCtrl + kEnter;    // 525
inline constexpr int kShiftEnter = kShift + kEnter;  // 269
}  // namespace key

// Parses a key name such as "Enter", "Ctrl+Enter", "Shift+F1", "A", "45" or
// "RightRelease"; answers -1 for an unknown name.
int ParseKeyName(const char* name);
// The key (with Shift where needed) that types the character, or -1 when
// no key of the runtime's set types it.
int KeyTyping(unsigned char c);

}  // namespace norvane::ui
