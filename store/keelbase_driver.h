#pragma once
// The record store's file driver KEELBASE: the entry point through which
// every file statement on a store file reaches the store.

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::store {

struct TableLayout;

const drivers::DriverDescriptor& KeelbaseDescriptor();

std::int32_t KeelbaseEntry(drivers::Operation operation, drivers::FileDeclaration& file,
                           drivers::DriverCall& call);

// For tools that work on any table: the layout a declaration is bound to,
// its own or, for a declaration without record, fields or memos, the stored
// table's once opened. Null when the store has not bound the declaration.
const TableLayout* BoundLayout(const drivers::FileDeclaration& file);
// The record buffer its statements read into and add from: the program's,
// or the store's own when the declaration gives none. Null as above.
char* BoundRecord(drivers::FileDeclaration& file);
// The rebuild mark of key `key_number` of the open table (0: the key holds
// every record). Throws drivers::ConsistencyFailure for damaged statistics.
std::uint32_t KeyRebuildMark(const drivers::FileDeclaration& file, std::uint8_t key_number);
// Whether the last statement on the declaration left its commit for later
// (stream mode, a deferred build), so that changes are still pending.
bool CommitPostponed(const drivers::FileDeclaration& file);

}  // namespace norvane::store
