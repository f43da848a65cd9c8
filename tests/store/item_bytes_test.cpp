#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "store/item_bytes.h"

namespace norvane::store {
namespace {

std::string Text(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
  return s;
}

constexpr std::size_t kInline = ItemBytes::kInline;

// Growing by appends across the inline room and on through heap blocks
// keeps every byte, whatever the step.
TEST(ItemBytes, AppendsKeepEveryByteAcrossTheInlineRoom) {
  for (const std::size_t step : {std::size_t{1}, std::size_t{7}, kInline - 1, kInline, kInline + 1, std::size_t{300}}) {
    ItemBytes bytes;
    std::string expected;
    while (expected.size() < 3 * kInline + 400) {
      // The first letter depends on the size so far, which helps a misplaced piece show: with step
      // 1 the bytes run abcdefgabc.
      const std::string more = Text(step, static_cast<char>('a' + expected.size() % 7));
      bytes.append(more);
      expected += more;
      ASSERT_EQ(std::string_view(bytes), expected) << "step " << step;
    }
  }
}

// Appending or assigning a part of the bytes themselves, also when that
// moves them to a larger block.
TEST(ItemBytes, TakesPartsOfItself) {
  for (const std::size_t length : {std::size_t{10}, kInline - 5, kInline, std::size_t{200}}) {
    const std::string start = Text(length);
    ItemBytes bytes(start);
    // The view points into the storage this append may replace, so the old bytes must stay
    // readable until they are copied.
    bytes.append(std::string_view(bytes));
    EXPECT_EQ(std::string_view(bytes), start + start) << length;
    // Source and destination overlap, three bytes apart. For length 10, abcdefghijabcdefghij
    // becomes defghijabc.
    bytes.assign(bytes.substr(3, length));
    EXPECT_EQ(std::string_view(bytes), (start + start).substr(3, length)) << length;
  }
}

TEST(ItemBytes, CopiesAndMovesLeaveIndependentBytes) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{5}, kInline, kInline + 1, std::size_t{1000}}) {
    const std::string text = Text(length);
    ItemBytes original(text);
    ItemBytes copy = original;
    // Text never yields '#' here, so a shared block would show in the original. Length 0 has no
    // byte to change.
    if (length > 0) copy.data()[0] = '#';
    EXPECT_EQ(std::string_view(original), text) << length;

    ItemBytes moved = std::move(original);
    EXPECT_EQ(std::string_view(moved), text) << length;
    EXPECT_TRUE(original.empty());  // NOLINT: a moved-from value is empty

    // The target already owns a heap block, so the assignment has to replace existing content,
    // even with nothing.
    ItemBytes target(Text(2 * kInline, 'k'));
    target = std::move(moved);
    EXPECT_EQ(std::string_view(target), text) << length;
    target = copy;
    EXPECT_EQ(target, copy) << length;
  }
}

}  // namespace
}  // namespace norvane::store
