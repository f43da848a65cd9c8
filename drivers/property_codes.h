#pragma once
// The property codes of GET_PROPERTY, SET_PROPERTY and the key and memo
// property calls, the one list every driver and the view engine use. Which
// codes a driver answers, and for which index (0 the file, i field i, -i
// memo i, or a key's component), is the driver's own.

namespace norvane::drivers::prop {

inline constexpr int kFullBuild = 29232;       // the FULLBUILD option
inline constexpr int kWatched = 29444;
inline constexpr int kHeld = 29445;
inline constexpr int kBuildRunning = 29446;    // set: progress events for builds
inline constexpr int kBuildPercent = 29447;
inline constexpr int kDriverName = 29453;
inline constexpr int kKeyCount = 29455;
inline constexpr int kBlobCount = 29456;
inline constexpr int kMemoCount = 29457;
inline constexpr int kFieldCount = 29458;      // of a group field: its fields
inline constexpr int kEncrypt = 29459;
inline constexpr int kOptions = 29460;
inline constexpr int kOwner = 29461;
inline constexpr int kName = 29462;            // the full name, or a NAME attribute
inline constexpr int kLabel = 29463;
inline constexpr int kOem = 29464;
inline constexpr int kReclaim = 29465;
inline constexpr int kComponentCount = 29466;
inline constexpr int kDuplicates = 29467;
inline constexpr int kOptional = 29468;
inline constexpr int kNoCase = 29469;
inline constexpr int kPrimary = 29470;
inline constexpr int kFieldNumber = 29471;     // of a key component or a view field
inline constexpr int kAscending = 29472;
inline constexpr int kBinary = 29473;
inline constexpr int kDecimalPlaces = 29474;
inline constexpr int kElementCount = 29475;
inline constexpr int kOverlay = 29476;
inline constexpr int kFileCount = 29477;
inline constexpr int kFile = 29478;
inline constexpr int kOrderValue = 29509;
inline constexpr int kFileSize = 29511;
inline constexpr int kFieldFile = 29514;
inline constexpr int kTypeName = 31745;
inline constexpr int kThread = 31893;
inline constexpr int kHandle = 31894;
inline constexpr int kTouched = 31899;
inline constexpr int kFilter = 31928;
inline constexpr int kSize = 31929;
inline constexpr int kContents = 31935;
inline constexpr int kCreate = 31942;
inline constexpr int kOrder = 31974;

}  // namespace norvane::drivers::prop
