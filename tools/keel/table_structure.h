#pragma once
// A stored table's structure in words, one line per part: the record, each
// field, memo and key.

#include <string>
#include <vector>

#include "store/record_layout.h"

namespace norvane::keel {

std::vector<std::string> DescribeLayout(const store::TableLayout& layout);

// 0 when a stored structure holds together as a declaration must (fields
// inside the record, key components naming single fields), else the
// binding error. A damaged definition can decode into one that does not,
// and nothing may read records through it.
int StructureError(const store::TableLayout& layout);
// "the stored structure does not hold together (error 75, ...)".
std::string StructureFault(int error);

// "PEO:KEYID (unique, optional, nocase) on PEO:ID".
std::string DescribeKey(const store::TableLayout& layout, const store::KeyDescription& key);

}  // namespace norvane::keel
