#pragma once
// A stored table's structure in words, one line per part: the record, each
// field, memo and key.

#include <string>
#include <vector>

#include "store/record_layout.h"

namespace norvane::keel {

std::vector<std::string> DescribeLayout(const store::TableLayout& layout);

// "PEO:KEYID (unique, optional, nocase) on PEO:ID".
std::string DescribeKey(const store::TableLayout& layout, const store::KeyDescription& key);

}  // namespace norvane::keel
