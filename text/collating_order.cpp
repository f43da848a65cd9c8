// Collating tables built from order texts, and the system's own order and
// case pairs.

#include <algorithm>
#include <vector>

#include "platform/charset.h"
#include "text/locale_tables.h"

namespace norvane::views::detail {
namespace {

// An order of exactly this many distinct characters lists codes 32-126 and 128-254.
constexpr std::size_t kFullOrderLength = 222;
constexpr std::size_t kFirstBlockLength = 95;

}  // namespace

std::array<unsigned char, 256> WeightsFromOrder(std::string_view order) {
  std::array<unsigned char, 256> weights{};
  for (int c = 0; c < 256; ++c) weights[c] = static_cast<unsigned char>(c);
  std::vector<unsigned char> listed;
  std::array<bool, 256> seen{};
  bool duplicates = false;
  for (char ch : order) {
    const auto c = static_cast<unsigned char>(ch);
    if (seen[c]) {
      duplicates = true;
    } else {
      seen[c] = true;
      listed.push_back(c);
    }
  }
  if (!duplicates && listed.size() == kFullOrderLength) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
      weights[listed[i]] = static_cast<unsigned char>(
          i < kFirstBlockLength ? 32 + i : 128 + (i - kFirstBlockLength));
    }
    return weights;
  }
  // The listed characters permute among their own codes.
  std::vector<unsigned char> codes = listed;
  std::sort(codes.begin(), codes.end());
  for (std::size_t i = 0; i < listed.size(); ++i) weights[listed[i]] = codes[i];
  return weights;
}

void ApplyCollatingOrder(LocaleTables& tables, std::string_view order) {
  if (order.empty()) {
    ResetCollation(tables);
  } else if (tables.data_character_set == CharacterSet::kOem) {
    tables.oem_weights = WeightsFromOrder(order);
    tables.ansi_weights = WeightsFromOrder(platform::OemToAnsi(order));
  } else {
    tables.ansi_weights = WeightsFromOrder(order);
    tables.oem_weights = WeightsFromOrder(platform::AnsiToOem(order));
  }
}

void ApplySystemCollatingOrder(LocaleTables& tables) {
  std::string order;
  for (int c = 2; c <= 254; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    // Insert after every character that does not sort above it.
    auto place = std::find_if(order.begin(), order.end(), [ch](char listed) {
      return platform::SystemCompareChars(static_cast<unsigned char>(listed), ch) > 0;
    });
    order.insert(place, static_cast<char>(ch));
  }
  // The system compares ANSI characters, whatever the data character set.
  tables.ansi_weights = WeightsFromOrder(order);
  tables.oem_weights = WeightsFromOrder(platform::AnsiToOem(order));
}

void ApplySystemCasePairs(LocaleTables& tables) {
  ResetCaseTable(tables);
  for (int c = 128; c < 256; ++c) {
    const auto upper = static_cast<unsigned char>(c);
    if (!platform::IsSystemUpper(upper)) continue;
    const unsigned char lower = platform::SystemToLower(upper);
    if (lower != upper && lower >= 128 && platform::IsSystemLower(lower))
      PairCase(tables, upper, lower);
  }
}

}  // namespace norvane::views::detail
