// Memo and BLOB contents cut into pieces and joined again.

#include <gtest/gtest.h>

#include "drivers/consistency.h"
#include "store/memo_pieces.h"

namespace norvane::store {
namespace {

// Reduces the pieces to their lengths, so that an expectation states just where the cuts fall.
std::vector<std::size_t> Sizes(const std::vector<Bytes>& pieces) {
  std::vector<std::size_t> sizes;
  for (const Bytes& piece : pieces) sizes.push_back(piece.size());
  return sizes;
}

TEST(MemoPiecesTest, MemoTextIsCutInto256BytePieces) {
  // The buffer is 600 characters padded with blanks to 1000. Only the 600 are stored, cut as 256 +
  // 256 + 88, and filling the joined text to 1000 brings the padding back.
  Bytes buffer = FillMemoBuffer(Bytes(600, 'm'), 1000);
  BytesView text = StoredMemoText(buffer);
  EXPECT_EQ(text.size(), 600u);
  std::vector<Bytes> pieces = SplitMemo(text, false);
  EXPECT_EQ(Sizes(pieces), (std::vector<std::size_t>{256, 256, 88}));
  EXPECT_EQ(FillMemoBuffer(JoinMemo(pieces, false), 1000), buffer);
  // An all-blank buffer stores nothing at all.
  EXPECT_TRUE(SplitMemo(StoredMemoText(Bytes(1000, ' ')), false).empty());
}

TEST(MemoPiecesTest, InnerBlanksStayAndTrailingOnesReturnOnRead) {
  Bytes buffer = FillMemoBuffer("a  b", 8);
  EXPECT_EQ(buffer, "a  b    ");
  EXPECT_EQ(StoredMemoText(buffer), "a  b");
  EXPECT_EQ(FillMemoBuffer("too long", 3), "too");
}

TEST(MemoPiecesTest, BlobCarriesItsLengthInTheFirstPiece) {
  std::vector<Bytes> pieces = SplitMemo("0123456789", true);
  ASSERT_EQ(pieces.size(), 1u);
  // The length is four bytes, low byte first: 10 becomes 0A 00 00 00, and 4 + 10 gives 14. The
  // explicit size keeps the zero bytes in the literal.
  EXPECT_EQ(pieces[0], Bytes("\x0A\x00\x00\x00" "0123456789", 14));
  EXPECT_EQ(JoinMemo(pieces, true), "0123456789");

  Bytes large(700, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  pieces = SplitMemo(large, true);
  // The length comes on top of the first 256 content bytes, so 700 bytes give 4 + 256, 256 and
  // 188.
  EXPECT_EQ(Sizes(pieces), (std::vector<std::size_t>{260, 256, 188}));
  EXPECT_EQ(JoinMemo(pieces, true), large);
  EXPECT_TRUE(SplitMemo("", true).empty());
  EXPECT_EQ(JoinMemo({}, true), "");
}

TEST(MemoPiecesTest, BlobPiecesThatDisagreeWithTheLengthAreCorruption) {
  std::vector<Bytes> pieces = SplitMemo(Bytes(300, 'b'), true);
  // 300 bytes make two pieces, so dropping the last leaves 256 bytes under a length of 300.
  pieces.pop_back();
  EXPECT_THROW(JoinMemo(pieces, true), drivers::ConsistencyFailure);
  // One byte is too short to hold the four-byte length.
  EXPECT_THROW(JoinMemo({Bytes("\x01", 1)}, true), drivers::ConsistencyFailure);
}

}  // namespace
}  // namespace norvane::store
