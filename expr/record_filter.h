#pragma once
// The store's record filters (store/record_filter.h) as expressions: a
// filtered dynamic index build keeps the records whose filter expression is
// not false.

namespace norvane::views {

// Installs the expression compiler for the store's filtered builds.
void InstallRecordFilters();

}  // namespace norvane::views
