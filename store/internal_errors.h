#pragma once
// The internal numbers of the store's consistency failures, and the one way
// to raise them.

#include "drivers/consistency.h"

namespace norvane::store::internal_error {

inline constexpr int kChildNotFound = 522;
inline constexpr int kDecompressionOverrun = 530;
inline constexpr int kDuplicateKey = 706;
inline constexpr int kNumberExhausted = 1173;
inline constexpr int kInsertInReadAccess = 1194;
inline constexpr int kDeleteInReadAccess = 1203;
inline constexpr int kUnsplittablePage = 1364;
inline constexpr int kBlockSizeMismatch = 1477;
inline constexpr int kItemsMismatch = 1602;
inline constexpr int kPlainAboveFull = 1659;
inline constexpr int kPageTooLarge = 1678;
inline constexpr int kClassOutOfRange = 1735;
inline constexpr int kShiftTooLarge = 1781;
inline constexpr int kParentNotFound = 1891;
inline constexpr int kParentEntryMissing = 1894;
inline constexpr int kShortRead = 2172;
inline constexpr int kReadSizeNotBlock = 2272;
inline constexpr int kReadFailed = 2277;
inline constexpr int kWriteSizeNotBlock = 2286;
// Definition streams that do not decode: cut short, or longer than their items.
inline constexpr int kTruncatedDefinition = 3301;
inline constexpr int kOverlongDefinition = 3302;
// BLOB pieces that disagree with their length.
inline constexpr int kBadBlobPieces = 3311;
// Item values that do not decode: a table name's, a statistics item's.
inline constexpr int kBadTableNameValue = 3321;
inline constexpr int kBadStatisticsValue = 3322;
// A table whose name is there has lost its data statistics item.
inline constexpr int kDataStatisticsMissing = 3323;
// An item a walk in key order met that a search by its key does not find.
inline constexpr int kItemNotFoundByKey = 3324;
// A collation item of the wrong size.
inline constexpr int kBadCollation = 3331;
// A key entry too short for its kind.
inline constexpr int kBadKeyEntry = 3341;

// Being noreturn lets a function with a result, such as FileHeader::ClassOfPage, end in this call
// without a return.
[[noreturn]] inline void Fail(int number) { throw drivers::ConsistencyFailure(number); }

}  // namespace norvane::store::internal_error
