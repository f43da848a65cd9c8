// Random adds, changes and deletes checked against a plain model of the
// table: after every few steps each key must hold exactly the records the
// model says, in the model's order, and duplicates must be refused exactly
// when the model has the value already.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;
using testing::PeopleRecord;

// Sends a random series of ADD, PUT and DELETE statements to the driver and mirrors each accepted
// one in a map from record number to record. Collides predicts from the map whether a statement
// must be refused, and a refused one leaves the map as it was. At intervals the map is sorted once
// per key and compared with what Walk reads through the driver.
enum { kKeyId = 0, kKeyLast = 1, kKeyFirst = 2 };

// Lowers ASCII letters only and keeps the padding, so "Smith" and "smith" compare equal over the
// full field width.
std::string Folded(const char* text, std::size_t size) {
  std::string folded(text, size);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

bool BlankFirst(const PeopleRecord& record) {
  return std::all_of(record.first, record.first + sizeof record.first, [](char c) { return c == ' '; });
}

class KeelbaseModelTest : public KeelbaseTest {
 protected:
  // Records of the model by record number.
  std::map<std::int32_t, PeopleRecord> model_;

  // Ids must be unique, and so must first names unless blank, compared with regard to case. Last
  // names may repeat and are not checked. `except` is the record being changed, which cannot
  // collide with itself; an add passes -1 to skip none.
  bool Collides(const PeopleRecord& candidate, std::int32_t except) const {
    for (const auto& [number, record] : model_) {
      if (number == except) continue;
      if (record.id == candidate.id) return true;
      if (!BlankFirst(candidate) &&
          std::equal(record.first, record.first + 8, candidate.first)) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::int32_t> Walk(int key) {
    std::vector<std::int32_t> numbers;
    RunKey(Operation::kSETkey, key);
    while (Run(Operation::kNEXT), error() == 0) numbers.push_back(Run(Operation::kPOINTERfile));
    // The walk must have ended for want of a record, not through some other failure that cut the
    // list short.
    EXPECT_EQ(error(), 33);
    return numbers;
  }

  void ExpectKeysMatchTheModel() {
    std::vector<std::pair<std::int32_t, std::int32_t>> by_id;
    std::vector<std::pair<std::string, std::int32_t>> by_last;
    std::vector<std::pair<std::string, std::int32_t>> by_first;
    for (const auto& [number, record] : model_) {
      by_id.push_back({record.id, number});
      // The record number breaks ties: "Smith" in record 2 and "smith" in record 5 both fold to
      // "smith", so 2 comes first.
      by_last.push_back({Folded(record.last, 12), number});
      // Blank first names have no entry in this key, so its count can be lower than the table's.
      if (!BlankFirst(record)) by_first.push_back({std::string(record.first, 8), number});
    }
    std::sort(by_id.begin(), by_id.end());
    std::sort(by_last.begin(), by_last.end());
    std::sort(by_first.begin(), by_first.end());
    auto numbers = [](const auto& pairs) {
      std::vector<std::int32_t> out;
      for (const auto& pair : pairs) out.push_back(pair.second);
      return out;
    };
    EXPECT_EQ(Walk(kKeyId), numbers(by_id));
    EXPECT_EQ(Walk(kKeyLast), numbers(by_last));
    EXPECT_EQ(Walk(kKeyFirst), numbers(by_first));
    EXPECT_EQ(Run(Operation::kRECORDSfile), static_cast<std::int32_t>(model_.size()));
    EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), static_cast<std::int32_t>(by_id.size()));
    EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyFirst), static_cast<std::int32_t>(by_first.size()));
  }
};

TEST_F(KeelbaseModelTest, RandomChangesKeepEveryKeyInStep) {
  const char* lasts[] = {"Smith", "smith", "Jones", "ADAMS", "Brown"};
  const char* firsts[] = {"", "", "", "Ann", "Bob", "Cy", "Di"};
  // The fixed seed gives the same steps on each run, so a reported step number can be reproduced.
  std::mt19937 random(4711);
  CreateAndOpen();
  for (int step = 1; step <= 160; ++step) {
    const int action = static_cast<int>(random() % 3);
    const auto id = static_cast<std::int32_t>(random() % 60);
    const char* last = lasts[random() % 5];
    const char* first = firsts[random() % 7];
    // 0 adds, 1 changes and 2 deletes; an empty model forces an add, since there is no record to
    // choose.
    if (action == 0 || model_.empty()) {
      Fill(id, last, first);
      const PeopleRecord candidate = record_;
      Run(Operation::kADD);
      if (Collides(candidate, -1)) {
        ASSERT_EQ(error(), 40) << "step " << step;
      } else {
        ASSERT_EQ(error(), 0) << "step " << step;
        model_[Run(Operation::kPOINTERfile)] = candidate;
      }
    } else {
      auto chosen = std::next(model_.begin(), static_cast<long>(random() % model_.size()));
      const std::int32_t number = chosen->first;
      Run(Operation::kGETfileptr, {number});
      ASSERT_EQ(error(), 0);
      if (action == 1) {
        Fill(id, last, first);
        const PeopleRecord candidate = record_;
        Run(Operation::kPUT);
        if (Collides(candidate, number)) {
          ASSERT_EQ(error(), 40) << "step " << step;
        } else {
          ASSERT_EQ(error(), 0) << "step " << step;
          chosen->second = candidate;
        }
      } else {
        Run(Operation::kDELETE);
        ASSERT_EQ(error(), 0);
        model_.erase(chosen);
      }
    }
    // Compares after steps 40, 80, 120 and 160, so the final state is covered too.
    if (step % 40 == 0) {
      SCOPED_TRACE(step);
      ExpectKeysMatchTheModel();
    }
  }
}

}  // namespace
}  // namespace norvane::store
