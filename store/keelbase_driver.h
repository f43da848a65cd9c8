#pragma once
// The record store's file driver KEELBASE: the entry point through which
// every file statement on a store file reaches the store.

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::store {

const drivers::DriverDescriptor& KeelbaseDescriptor();

std::int32_t KeelbaseEntry(drivers::Operation operation, drivers::FileDeclaration& file,
                           drivers::DriverCall& call);

}  // namespace norvane::store
