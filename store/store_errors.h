#pragma once
// The drivers' error codes the record store posts for its own reasons
// (errors of the physical file come from error_codes.h).

namespace norvane::store::error {

inline constexpr int kFileNotFound = 2;             // the file or the table does not exist
inline constexpr int kAccessDenied = 5;
inline constexpr int kFileAlreadyLocked = 32;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidKeyFile = 38;
inline constexpr int kDuplicateKey = 40;            // "Creates Duplicate Key"
inline constexpr int kRecordHeld = 43;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kInvalidDeclaration = 47;
inline constexpr int kNoCreateAttribute = 54;
inline constexpr int kInvalidDescriptor = 75;       // "Invalid Field Type Descriptor"
inline constexpr int kInvalidIndexString = 76;
inline constexpr int kUnsupportedType = 79;
inline constexpr int kUnsupportedFunction = 80;
inline constexpr int kChangedByAnotherStation = 89;
inline constexpr int kBuildCancelled = 93;

}  // namespace norvane::store::error
