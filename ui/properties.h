#pragma once
// Property numbers and control types of the window runtime.

namespace norvane::ui {

namespace prop {
inline constexpr int kText = 0x7A00;  // a control's or window's text (caption)
inline constexpr int kParent = 0x7A07;
inline constexpr int kUse = 0x7A10;
inline constexpr int kFEQ = 0x7A11;
inline constexpr int kWallPaper = 0x7A15;
inline constexpr int kTiled = 0x7A16;
inline constexpr int kInToolBar = 0x7A19;
inline constexpr int kNoWidth = 0x7A40;
inline constexpr int kTarget = 0x7A45;
inline constexpr int kClientWidth = 0x7A4F;
inline constexpr int kClientHeight = 0x7A50;
inline constexpr int kType = 0x7C01;
inline constexpr int kXpos = 0x7C02;
inline constexpr int kYpos = 0x7C03;
inline constexpr int kWidth = 0x7C04;
inline constexpr int kHeight = 0x7C05;
inline constexpr int kFont = 0x7C10;
inline constexpr int kResize = 0x7C1A;
// List: row and column under the mouse at the last press, move and release.
inline constexpr int kMouseDownRow = 0x7C20;
inline constexpr int kMouseMoveRow = 0x7C21;
inline constexpr int kMouseUpRow = 0x7C22;
inline constexpr int kMouseDownColumn = 0x7C23;
inline constexpr int kMouseMoveColumn = 0x7C24;
inline constexpr int kMouseUpColumn = 0x7C25;
inline constexpr int kDefault = 0x7C5E;
inline constexpr int kDisable = 0x7C5F;
inline constexpr int kDrop = 0x7C60;
inline constexpr int kFrom = 0x7C62;
inline constexpr int kHide = 0x7C65;
inline constexpr int kHScroll = 0x7C67;
inline constexpr int kIcon = 0x7C68;
inline constexpr int kIconize = 0x7C69;
inline constexpr int kImm = 0x7C6A;
inline constexpr int kKey = 0x7C6C;  // a button's key code
inline constexpr int kMaximize = 0x7C6F;
inline constexpr int kMsg = 0x7C73;
inline constexpr int kReadOnly = 0x7C7B;
inline constexpr int kSkip = 0x7C81;
inline constexpr int kFormat = 0x7C85;
inline constexpr int kTrn = 0x7C88;
inline constexpr int kVScroll = 0x7C8B;
inline constexpr int kItems = 0x7C8E;
inline constexpr int kSelected = 0x7C8F;
inline constexpr int kAcceptAll = 0x7C9A;
inline constexpr int kVScrollPos = 0x7C9E;
inline constexpr int kTip = 0x7CA0;
inline constexpr int kVisible = 0x7CA7;
inline constexpr int kMinWidth = 0x7CAD;
inline constexpr int kMinHeight = 0x7CAE;
inline constexpr int kMaxWidth = 0x7CAF;
inline constexpr int kMaxHeight = 0x7CB0;
inline constexpr int kScreenText = 0x7CBA;
inline constexpr int kDeferMove = 0x7CBD;
inline constexpr int kValue = 0x7CBF;
inline constexpr int kEdit = 0x7D05;
inline constexpr int kAlrt = 0x7D06;
inline constexpr int kNextField = 0x7D0B;
inline constexpr int kTimer = 0x7D0C;  // a window's timer interval, hundredths of a second
inline constexpr int kProgress = 0x7D0D;  // a progress bar's value
inline constexpr int kRangeLow = 0x7D0E;  // a progress bar's range
inline constexpr int kRangeHigh = 0x7D0F;
inline constexpr int kIconList = 0x7D10;  // a list's icons by number (index), resource names
// List columns, indexed by column number.
inline constexpr int kColumnHeading = 0x7E03;
inline constexpr int kColumnPicture = 0x7E05;
inline constexpr int kHasColumn = 0x7E0A;
inline constexpr int kColumnEditState = 0x7E28;
inline constexpr int kColumnHeading2 = 0x7E43;
}  // namespace prop

// The property's name in the runtime's property-name table ("Xpos"), or
// nullptr for a property that has none.
const char* PropertyName(int number);

// Control types by the runtime's numbering.
enum class ControlType : int {
  kNone = 0,
  kString = 1,
  kImageText = 2,
  kImage = 3,
  kBox = 4,
  kLine = 5,
  kEntry = 8,
  kButton = 9,
  kPrompt = 10,
  kOption = 11,
  kCheck = 12,
  kGroup = 13,
  kList = 14,
  kCombo = 15,
  kSpin = 16,
  kText = 17,
  kMenu = 19,
  kItem = 20,
  kRadio = 21,
  kDropCombo = 33,
  kDropList = 34,
  kSheet = 37,
  kTab = 38,
  kPanel = 39,
  kProgress = 40,
  kRegion = 41,
};

// Icon names of the window system's own icons (besides the program's
// icons, named by their file names such as "INSERT.ICO").
namespace icon {
inline constexpr const char* kExclamation = "*Exclamation";
inline constexpr const char* kQuestion = "*Question";
inline constexpr const char* kInformation = "*Information";
inline constexpr const char* kHand = "*Hand";
inline constexpr const char* kPrint = "*Print";
}  // namespace icon

// Standard actions of menu items and buttons.
enum class StdAction : int {
  kNone = 0,
  kTile = 1,
  kCascade = 2,
  kArrange = 3,
  kHelpIndex = 5,
  kHelpOnHelp = 6,
  kHelpSearch = 7,
  kCut = 10,
  kCopy = 11,
  kPaste = 12,
  kClose = 15,
  kPrintSetup = 16,
};

}  // namespace norvane::ui
