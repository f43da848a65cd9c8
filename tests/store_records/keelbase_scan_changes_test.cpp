// A scan with NEXT or PREVIOUS reads the table as it is at each read: records
// added, changed and deleted between reads, through a second declaration of
// the file or by another process, are seen at once, also when they lie in
// the part of the order the scan has already looked ahead into. Turning,
// skipping, looking at the ends and coming back to a saved position in the
// middle of a long scan read the same neighbours as single steps do.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <map>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;
using testing::PeopleRecord;

enum { kKeyId = 0 };
constexpr int kRecordNotAvailable = 33;

// The table as the scan should see it: ids by their place in the order
// (the id itself in KeyId order, the order of adding in record order).
class ScanModel {
 public:
  explicit ScanModel(bool by_number) : by_number_(by_number) {}

  void Add(std::int32_t id) { order_[by_number_ ? ++last_added_ : id] = id; }
  void Remove(std::int32_t id) { order_.erase(PlaceOf(id)); }
  void ChangeId(std::int32_t from, std::int32_t to) {
    if (!by_number_) {
      Remove(from);
      Add(to);
      return;
    }
    order_[PlaceOf(from)] = to;
  }
  bool Has(std::int32_t id) const {
    for (const auto& [place, held] : order_) {
      if (held == id) return true;
    }
    return false;
  }
  // The ids after `id` (before it when `backward`), nearest first; from an
  // end of the order when `id` is none.
  std::vector<std::int32_t> Ahead(std::optional<std::int32_t> id, bool backward) const {
    std::vector<std::int32_t> ahead;
    if (backward) {
      auto end = id ? order_.find(PlaceOf(*id)) : order_.end();
      for (auto it = std::make_reverse_iterator(end); it != order_.rend(); ++it) ahead.push_back(it->second);
    } else {
      auto begin = id ? std::next(order_.find(PlaceOf(*id))) : order_.begin();
      for (auto it = begin; it != order_.end(); ++it) ahead.push_back(it->second);
    }
    return ahead;
  }

 private:
  std::int32_t PlaceOf(std::int32_t id) const {
    for (const auto& [place, held] : order_) {
      if (held == id) return place;
    }
    return 0;
  }

  bool by_number_;
  std::int32_t last_added_ = 0;
  std::map<std::int32_t, std::int32_t> order_;  // id by place
};

// One change to the table.
struct Change {
  enum Kind { kAdd, kDelete, kChangeId } kind;
  std::int32_t id;
  std::int32_t new_id = 0;
};

enum class Changer { kOtherDeclaration, kOtherProcess };

struct ScanCase {
  const char* name;
  bool by_number;
  bool backward;
  Changer changer;
};

void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.name; }

class KeelbaseScanChangesTest : public KeelbaseTest, public ::testing::WithParamInterface<ScanCase> {
 protected:
  static constexpr int kPeople = 300;  // more than several runs read ahead
  static constexpr int kChangesAfter[] = {3, 5, 9, 20, 31, 47, 60, 100, 190, 193, 260};

  void SetUp() override {
    KeelbaseTest::SetUp();
    Run(Operation::kCREATE);
    Run(Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
    for (int i = 1; i <= kPeople; ++i) {
      AddPerson(i * 10, "Person");
      model_.Add(i * 10);
    }
    DeclareOwnRecord(other_, other_record_);
    Run(other_, Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
  }
  void TearDown() override {
    if (other_.state) Run(other_, Operation::kCLOSE);
    KeelbaseTest::TearDown();
  }

  void DeclareOwnRecord(drivers::FileDeclaration& file, PeopleRecord& record) {
    Declare(file);
    file.record = reinterpret_cast<char*>(&record);
  }

  // Makes `changes` through `file`, whose record buffer is `record`; true
  // when every one succeeded.
  bool MakeChanges(drivers::FileDeclaration& file, PeopleRecord& record,
                   const std::vector<Change>& changes) {
    for (const Change& change : changes) {
      std::memset(&record, ' ', sizeof record);
      record.id = change.id;
      if (change.kind == Change::kAdd) {
        if (Run(file, Operation::kADD) != 0 || error() != 0) return false;
        continue;
      }
      Run(file, Operation::kGETfilekey, {}, {}, &file.keys[kKeyId]);
      if (error() != 0) return false;
      if (change.kind == Change::kDelete) {
        Run(file, Operation::kDELETE);
      } else {
        record.id = change.new_id;
        Run(file, Operation::kPUT);
      }
      if (error() != 0) return false;
    }
    return true;
  }

  // The same in a child process that opens the file on its own.
  bool MakeChangesInChild(const std::vector<Change>& changes) {
    const pid_t child = ::fork();
    if (child == 0) {
      drivers::FileDeclaration own;
      PeopleRecord record{};
      DeclareOwnRecord(own, record);
      Run(own, Operation::kOPEN, {0x42});
      const bool made = error() == 0 && MakeChanges(own, record, changes);
      Run(own, Operation::kCLOSE);
      ::_exit(made && error() == 0 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Changes around the scan's position `at`: deletes the record two ahead,
  // adds one just ahead, moves the id of the one three ahead behind the
  // position, and moves one behind to far ahead; the model follows.
  std::vector<Change> ChangesAround(ScanModel& model, std::int32_t at, bool backward) {
    const std::vector<std::int32_t> ahead = model.Ahead(at, backward);
    const std::vector<std::int32_t> behind = model.Ahead(at, !backward);
    const int step = backward ? -1 : 1;
    std::vector<Change> changes;
    auto free_id = [&](std::int32_t near, int towards) {
      std::int32_t id = near + towards;
      while (model.Has(id)) id += towards;
      return id;
    };
    if (ahead.size() > 2) changes.push_back({Change::kDelete, ahead[2]});
    changes.push_back({Change::kAdd, free_id(at, step)});
    if (ahead.size() > 3) changes.push_back({Change::kChangeId, ahead[3], free_id(at, -step)});
    if (!behind.empty()) changes.push_back({Change::kChangeId, behind.back(), free_id(at, 20 * step)});
    for (const Change& change : changes) {
      if (change.kind == Change::kAdd) model.Add(change.id);
      else if (change.kind == Change::kDelete) model.Remove(change.id);
      else model.ChangeId(change.id, change.new_id);
    }
    return changes;
  }

  ScanModel model_{GetParam().by_number};
  drivers::FileDeclaration other_;
  PeopleRecord other_record_{};
};

TEST_P(KeelbaseScanChangesTest, ScanSeesChangesMadeBetweenItsReads) {
  const ScanCase& scan = GetParam();
  if (scan.by_number) Run(Operation::kSETfile);
  else RunKey(Operation::kSETkey, kKeyId);
  const Operation step = scan.backward ? Operation::kPREVIOUS : Operation::kNEXT;
  std::optional<std::int32_t> at;
  for (int read = 1;; ++read) {
    const std::vector<std::int32_t> expected = model_.Ahead(at, scan.backward);
    Run(step);
    if (expected.empty()) {
      EXPECT_EQ(error(), kRecordNotAvailable) << "after " << at.value_or(0);
      break;
    }
    ASSERT_EQ(error(), 0) << "after " << at.value_or(0);
    ASSERT_EQ(record_.id, expected.front()) << "after " << at.value_or(0);
    at = record_.id;
    // Changes come after gaps of many lengths, so that they fall at every
    // place of the runs read ahead, short and long.
    if (std::find(std::begin(kChangesAfter), std::end(kChangesAfter), read) == std::end(kChangesAfter)) {
      continue;
    }
    const std::vector<Change> changes = ChangesAround(model_, *at, scan.backward);
    if (scan.changer == Changer::kOtherProcess) ASSERT_TRUE(MakeChangesInChild(changes));
    else ASSERT_TRUE(MakeChanges(other_, other_record_, changes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, KeelbaseScanChangesTest,
    ::testing::Values(ScanCase{"KeyForwardsOtherDeclaration", false, false, Changer::kOtherDeclaration},
                      ScanCase{"KeyBackwardsOtherDeclaration", false, true, Changer::kOtherDeclaration},
                      ScanCase{"NumberForwardsOtherDeclaration", true, false, Changer::kOtherDeclaration},
                      ScanCase{"NumberBackwardsOtherDeclaration", true, true, Changer::kOtherDeclaration},
                      ScanCase{"KeyForwardsOtherProcess", false, false, Changer::kOtherProcess},
                      ScanCase{"NumberBackwardsOtherProcess", true, true, Changer::kOtherProcess}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// One move of a walk through KeyId order and how often it is repeated.
struct Move {
  Operation operation;
  int times = 1;
  std::int64_t count = 0;  // SKIP's
};

TEST_F(KeelbaseTest, WalkThatTurnsAndSkipsReadsTheNeighbours) {
  constexpr int kPeople = 150;
  CreateAndOpen();
  for (std::int32_t id = 1; id <= kPeople; ++id) AddPerson(id, "Person");
  const Move walk[] = {
      {Operation::kNEXT, 9},     {Operation::kEOF},         {Operation::kPREVIOUS, 3},
      {Operation::kBOF},         {Operation::kNEXT, 20},    {Operation::kSKIP, 1, 5},
      {Operation::kNEXT, 70},    {Operation::kGETSTATE},    {Operation::kNEXT, 30},
      {Operation::kRESTORESTATE}, {Operation::kNEXT, 2},    {Operation::kPREVIOUS, 1},
      {Operation::kSKIP, 1, -4}, {Operation::kPREVIOUS, 2}, {Operation::kNEXT, 54},
      {Operation::kEOF},
  };
  RunKey(Operation::kSETkey, kKeyId);
  std::int32_t at = 0;  // the id of the position
  std::int32_t saved_at = 0;
  std::int32_t handle = 0;
  for (const Move& move : walk) {
    for (int time = 0; time < move.times; ++time) {
      SCOPED_TRACE(::testing::Message() << "at " << at << ", operation " << int(move.operation));
      switch (move.operation) {
        case Operation::kNEXT:
        case Operation::kPREVIOUS:
          Run(move.operation);
          at += move.operation == Operation::kNEXT ? 1 : -1;
          ASSERT_EQ(error(), 0);
          ASSERT_EQ(record_.id, at);
          break;
        case Operation::kSKIP:
          Run(Operation::kSKIP, {move.count});
          at = std::clamp<std::int32_t>(at + static_cast<std::int32_t>(move.count), 1, kPeople);
          break;
        case Operation::kEOF: EXPECT_EQ(Run(Operation::kEOF), at == kPeople ? 1 : 0); break;
        case Operation::kBOF: EXPECT_EQ(Run(Operation::kBOF), at == 1 ? 1 : 0); break;
        case Operation::kGETSTATE:
          handle = Run(Operation::kGETSTATE);
          saved_at = at;
          break;
        default:
          Run(Operation::kRESTORESTATE, {handle});
          at = saved_at;
          EXPECT_EQ(record_.id, at);
          break;
      }
    }
  }
  EXPECT_EQ(at, kPeople);
  Run(Operation::kFREESTATE, {handle});
}

}  // namespace
}  // namespace norvane::store
