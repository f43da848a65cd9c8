// The sort store and its streams: small data stays in memory, large data
// moves to temporary files that are deleted again, and records come out in
// order whether or not sorted runs were spilled and merged.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/view_engine/people_fixture.h"
#include "text/sort_store.h"
#include "text/stream.h"

namespace norvane::views::testing {
namespace {

// Temporary files go to a scratch directory of the test.
class TempFilesTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch_;
  TemporaryDirectoryOverride temporary_{scratch_};
};

using StreamTest = TempFilesTest;

TEST_F(StreamTest, StaysInMemoryUpToTheLimit) {
  Stream stream;
  const std::string block(kStreamMemoryLimit, 'a');
  ASSERT_EQ(stream.Append(block), 0);
  EXPECT_FALSE(stream.on_disk());
  EXPECT_EQ(EntriesIn(scratch_), 0u);
  ASSERT_EQ(stream.Append("b", 1), 0);
  EXPECT_TRUE(stream.on_disk());
  EXPECT_EQ(EntriesIn(scratch_), 1u);
  stream.Close();
  EXPECT_EQ(EntriesIn(scratch_), 0u);
}

TEST_F(StreamTest, ReadsBackWhatWasWrittenInAnyMixOfSizes) {
  std::mt19937 random(3);
  std::string expected;
  {
    Stream stream;
    for (std::size_t length : {10u, 16000u, 400u, 16385u, 1u, 40000u, 7u, 16384u, 3u}) {
      std::string part(length, '\0');
      for (char& c : part) c = static_cast<char>(random());
      ASSERT_EQ(stream.Append(part), 0);
      expected += part;
    }
    ASSERT_EQ(stream.size(), expected.size());
    // Directly and through a block buffer, in an order that turns back and
    // crosses block boundaries.
    StreamReader reader(stream, 700);
    for (std::uint64_t offset : {0ull, 9ull, 16409ull, 16000ull, 32795ull, 88000ull, 650ull}) {
      std::string got(1000, '\0'), buffered(1000, '\0');
      ASSERT_EQ(stream.Read(offset, got.data(), got.size()), 0) << offset;
      EXPECT_EQ(got, expected.substr(offset, 1000)) << offset;
      ASSERT_EQ(reader.Read(offset, buffered.data(), buffered.size()), 0) << offset;
      EXPECT_EQ(buffered, got) << offset;
    }
    char byte;
    EXPECT_NE(stream.Read(expected.size(), &byte, 1), 0);
    EXPECT_NE(reader.Read(expected.size(), &byte, 1), 0);
    char last[2];
    EXPECT_NE(reader.Read(expected.size() - 1, last, 2), 0);
  }
  // Destroying the stream deletes its file.
  EXPECT_EQ(EntriesIn(scratch_), 0u);
}

using SortStoreTest = TempFilesTest;

int CompareBytes(std::string_view a, std::string_view b) { return a.compare(b); }

std::vector<std::string> RandomRecords(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::string record(5 + random() % 60, '\0');
    for (char& c : record) c = static_cast<char>('a' + random() % 26);
    records.push_back(record);
  }
  return records;
}

std::vector<std::string> SortThrough(SortStore& store, const std::vector<std::string>& records) {
  for (const std::string& record : records) EXPECT_EQ(store.Add(record), 0);
  EXPECT_EQ(store.Finish(), 0);
  std::vector<std::string> sorted;
  std::string row;
  for (std::uint32_t i = 0; i < store.size(); ++i) {
    EXPECT_EQ(store.Row(i, row), 0);
    sorted.push_back(row);
  }
  return sorted;
}

TEST_F(SortStoreTest, SortsInMemoryBelowTheLimit) {
  const std::vector<std::string> records = RandomRecords(3000, 1);
  SortStore store(CompareBytes);
  std::vector<std::string> expected = records;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortThrough(store, records), expected);
  EXPECT_EQ(store.runs(), 0);
}

TEST_F(SortStoreTest, SpillsRunsPastTheLimitAndMergesThem) {
  // About 2 MB of records: runs of just under a megabyte.
  const std::vector<std::string> records = RandomRecords(60000, 2);
  std::vector<std::string> expected = records;
  std::sort(expected.begin(), expected.end());
  {
    SortStore store(CompareBytes);
    std::vector<std::string> sorted = SortThrough(store, records);
    EXPECT_GE(store.runs(), 2);
    EXPECT_EQ(sorted, expected);
    EXPECT_GT(EntriesIn(scratch_), 0u);
  }
  EXPECT_EQ(EntriesIn(scratch_), 0u);
}

TEST_F(SortStoreTest, RunsAreSpilledOnceTheRecordsPassTheByteLimit) {
  struct Case {
    std::size_t record_size, count;
    int runs;
  };
  for (const Case& c : {Case{1000, 999, 0}, Case{1000, 1000, 1}, Case{1000, 1001, 2},
                        Case{1000, 2500, 3}, Case{kSortMemoryLimit, 1, 0},
                        Case{kSortMemoryLimit + 1, 1, 1}}) {
    SortStore store(CompareBytes);
    std::vector<std::string> records;
    for (std::size_t i = 0; i < c.count; ++i)
      records.push_back(std::string(c.record_size, static_cast<char>('a' + i * 7 % 26)));
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortThrough(store, records), expected) << c.record_size << " x " << c.count;
    EXPECT_EQ(store.runs(), c.runs) << c.record_size << " x " << c.count;
  }
}

// Records that compare equal (same first two bytes) come out in the order
// they were added, within a run and across merged runs; a row beyond the
// last is the end of the stream.
TEST_F(SortStoreTest, EqualRecordsKeepTheOrderTheyWereAddedIn) {
  auto first_two = [](std::string_view a, std::string_view b) {
    return a.substr(0, 2).compare(b.substr(0, 2));
  };
  for (int count : {2000, 40000}) {
    std::mt19937 random(5);
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
      std::string record{static_cast<char>('a' + random() % 4), static_cast<char>('a' + random() % 3)};
      records.push_back(record + std::to_string(i) + std::string(random() % 60, '.'));
    }
    std::vector<std::string> expected = records;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return first_two(a, b) < 0; });
    SortStore store(first_two);
    EXPECT_EQ(SortThrough(store, records), expected) << count;
    EXPECT_EQ(store.runs() > 0, count > 2000);
    std::string row;
    EXPECT_EQ(store.Row(store.size(), row), kEndOfStream);
  }
}

// Records of few distinct bytes, zero bytes and short records among them,
// so that many share their leading bytes or are prefixes of one another.
std::vector<std::string> CrowdedRecords(int count, unsigned seed) {
  std::mt19937 random(seed);
  const char bytes[] = {'\0', '\x01', '\xFF'};
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::string record(random() % 13, '\0');
    for (char& c : record) c = bytes[random() % 3];
    records.push_back(record + std::string(random() % 3 == 0 ? 90 : 0, 'z'));
  }
  return records;
}

std::vector<std::string> DrainThrough(SortStore& store, const std::vector<std::string>& records) {
  for (const std::string& record : records) EXPECT_EQ(store.Add(record), 0);
  std::vector<std::string> sorted;
  EXPECT_EQ(store.Drain([&](std::string_view record) {
    sorted.emplace_back(record);
    return true;
  }), 0);
  EXPECT_EQ(store.size(), 0u);
  return sorted;
}

// The byte-order store and one given a comparison agree, kept as rows or
// drained, in memory and across spilled runs (the larger count).
TEST_F(SortStoreTest, ByteOrderAndDrainingGiveTheSameOrder) {
  for (int count : {3000, 30000}) {
    const std::vector<std::string> records = CrowdedRecords(count, 7);
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    SortStore by_bytes, compared(CompareBytes), drained, drained_compared(CompareBytes);
    EXPECT_EQ(SortThrough(by_bytes, records), expected) << count;
    EXPECT_EQ(SortThrough(compared, records), expected) << count;
    EXPECT_EQ(DrainThrough(drained, records), expected) << count;
    EXPECT_EQ(DrainThrough(drained_compared, records), expected) << count;
    EXPECT_EQ(by_bytes.runs() > 0, count > 3000);
    EXPECT_EQ(drained.runs(), by_bytes.runs());
  }
  EXPECT_EQ(EntriesIn(scratch_), 0u);
}

// Records whose leading bytes are the same in some places and vary in
// others, as key entries of one key are: every place that varies must still
// decide, whichever places around it are the same throughout.
TEST_F(SortStoreTest, RecordsSharingSomeOfTheirLeadingBytes) {
  for (const std::string shape : {"=v=v=v=v", "vvvvvvv=", "=======v", "v=======v"}) {
    std::mt19937 random(11);
    std::vector<std::string> records;
    for (int i = 0; i < 5000; ++i) {
      std::string record;
      for (char place : shape) record += place == '=' ? 'k' : static_cast<char>(random() % 4);
      records.push_back(record + std::string(random() % 3, 'z'));
    }
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    SortStore store;
    EXPECT_EQ(SortThrough(store, records), expected) << shape;
  }
}

TEST_F(SortStoreTest, DrainStopsWhenTheReaderSaysSo) {
  for (int count : {100, 30000}) {
    const std::vector<std::string> records = RandomRecords(count, 9);
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    expected.resize(10);
    SortStore store;
    for (const std::string& record : records) ASSERT_EQ(store.Add(record), 0);
    std::vector<std::string> taken;
    EXPECT_EQ(store.Drain([&](std::string_view record) {
      taken.emplace_back(record);
      return taken.size() < 10;
    }), 0);
    EXPECT_EQ(taken, expected) << count;
    EXPECT_EQ(store.runs() > 0, count > 100);
  }
}

TEST_F(SortStoreTest, EmptyAndSingleInputs) {
  SortStore empty(CompareBytes);
  EXPECT_TRUE(SortThrough(empty, {}).empty());
  SortStore single(CompareBytes);
  EXPECT_EQ(SortThrough(single, {"x"}), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace norvane::views::testing
