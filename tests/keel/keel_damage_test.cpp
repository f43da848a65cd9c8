// keel check on damaged files: broken pages, a broken header, a cut file,
// and items that contradict each other; and the repair by a full build.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "drivers/driver.h"
#include "platform/file.h"
#include "drivers/error_state.h"
#include "platform/fault.h"
#include "store/table_definition.h"
#include "store/key_entry.h"
#include "store/page_store.h"
#include "store/record_items.h"
#include "store/store_table.h"
#include "tests/keel/keel_fixture.h"
#include "tools/people/people_file.h"

namespace norvane::keel::testing {
namespace {

constexpr int kPeople = 1000;
// The two region tables read in PageOffsets end exactly here: the last entry sits at 272 + 4 * 59
// = 508 and takes four bytes.
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kUnit = 256;

// Puts the number together from its highest byte down, as the lowest byte is stored first: E9 03
// 00 00 gives 0x3E9, which is 1001. The shifts are done unsigned and the sign comes in with the
// final cast. The caller must leave four bytes from `at` on inside `bytes`.
std::int32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

// The file offsets of the pages the header's regions hold, class by class.
std::vector<std::size_t> PageOffsets(const std::string& file) {
  std::vector<std::size_t> offsets;
  // Class k has its start at 32 + 4k and its end at 272 + 4k, both counted in units of 256 bytes
  // after the header. A page of class k takes k units, hence the step. A page numbered 3 therefore
  // lies at 512 + 3 * 256 = 1280. A class whose start equals its end adds no offsets.
  for (int k = 1; k <= 59; ++k) {
    const std::int32_t start = Little32(file, 32 + 4 * k);
    const std::int32_t end = Little32(file, 272 + 4 * k);
    for (std::int32_t page = start; page < end; page += k)
      offsets.push_back(kHeaderBytes + kUnit * static_cast<std::size_t>(page));
  }
  return offsets;
}

// Flipping every bit guarantees that each byte touched really changes, whatever it held; writing a
// fixed value could leave it as it was. A range that reaches past the end is cut off there.
void Invert(std::string& bytes, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < at + count && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
}

class KeelDamageTest : public KeelTest {
 protected:
  // The fixed seed makes the same people in each test, and `original_` keeps the bytes of the
  // sound file from which the tests derive their damaged copies.
  void SetUp() override {
    KeelTest::SetUp();
    KeelOk({"gen-people", "PEOPLE", std::to_string(kPeople), "--seed", "3"});
    original_ = ReadWholeFile(Path("PEOPLE.KBF"));
  }

  // Check must report faults; the other reading commands must end in order.
  void ExpectFaultsFound(const std::string& file, const std::string& what) {
    // Check has to end with 1 and name a fault. The other commands may end with 0, as they need
    // not come across the damaged bytes, or with 2 when they refuse the file; a different status
    // means they did not end in order.
    const KeelRun check = Keel({"check", file});
    EXPECT_EQ(check.status, 1) << what << "\n" << check.out << check.err;
    EXPECT_NE(check.out.find("fault: "), std::string::npos) << what << "\n" << check.out;
    for (const std::vector<std::string>& reading : {std::vector<std::string>{"info", file},
                                                    {"dump", file},
                                                    {"dump", file, "--key", "PEO:KEYLASTNAME"}}) {
      const KeelRun run = Keel(reading);
      EXPECT_TRUE(run.status == 0 || run.status == 2) << what << ": " << reading[0] << "\n" << run.err;
    }
  }

  // Changes the file's items below keel, through the page store.
  template <typename Change>
  void ChangeItems(Change&& change) {
    // The statements follow a fixed order: open, enter write access, change, leave, truncate. A
    // failing ASSERT inside `change` returns from that lambda only, so the write access is still
    // left afterwards. One that fails here returns from this helper only, and the calling test
    // goes on with the file as it then is.
    std::unique_ptr<store::PageStore> file;
    store::OpenOptions options;
    options.mode = platform::kReadWriteDenyNone;
    ASSERT_EQ(store::PageStore::Open(Path("PEOPLE.KBF").string(), options, file), 0);
    ASSERT_EQ(file->EnterWriteAccess(), 0);
    change(*file);
    ASSERT_EQ(file->LeaveWriteAccess(), 0);
    ASSERT_EQ(file->Truncate(), 0);  // as a close does: the file ends with its data
  }

  // One file statement on `people`: the error it posted.
  static int Run(people::PeopleFile& people, drivers::Operation operation,
                 std::vector<std::int64_t> numbers = {}, std::vector<std::string> texts = {},
                 const drivers::KeyDeclaration* key = nullptr) {
    // The driver call's own result is not used; the outcome is read from CurrentError() straight
    // after it, before another statement can replace it.
    drivers::FileDeclaration& file = people.declaration();
    drivers::DriverCall call;
    call.numbers = std::move(numbers);
    call.texts = std::move(texts);
    call.key = key;
    file.driver(operation, file, call);
    return drivers::CurrentError().code;
  }

  // Appends `count` people after the generated ones through the driver,
  // without building the keys.
  void AppendPeople(int count) {
    // The ids continue after the generated ones: with a count of 30 they are 1001 to 1030. Closing
    // without a build leaves the keys marked as incomplete from the first appended record on,
    // which the tests using this helper rely on.
    people::PeopleFile people(Path("PEOPLE").string());
    ASSERT_EQ(Run(people, drivers::Operation::kOPEN, {0x42}), 0);
    for (int id = kPeople + 1; id <= kPeople + count; ++id) {
      people::StorePerson({id, "Ann", "Appended", "F"}, people.record());
      ASSERT_EQ(Run(people, drivers::Operation::kAPPEND), 0);
    }
    ASSERT_EQ(Run(people, drivers::Operation::kCLOSE), 0);
  }

  // Leaves the last-name key as a build from record `from` that stopped
  // before inserting anything leaves it: the entries of those records gone,
  // the count of the others and the mark at `from`.
  void LeaveLastNameKeyToRebuild(store::RecordNumber from) {
    // Table 1, key 1 is the last-name key. Its entries are sorted by name, not by record, so the
    // whole key has to be walked to find those at or above `from`. The limit of 10000000 items is
    // far above the 40000 people of the largest file used here.
    ChangeItems([from](store::PageStore& file) {
      const store::Bytes prefix = store::KeyEntryPrefix(1, 1);
      std::uint32_t kept = 0;
      for (const store::Item& entry : file.ItemsAfter(prefix, prefix, 10000000)) {
        if (store::RecordOfEntry(entry, false) >= from) file.Delete(entry.key());
        else ++kept;
      }
      // The count and the mark must agree with the entries left. With `from` 501 in the file of
      // 1000 people, whose records are numbered 2 to 1001, records 2 to 500 stay, so the
      // statistics become 499 entries and mark 501.
      file.Put(store::Item::Make(store::KeyStatisticsKey(1, 1), store::EncodeStatistics({kept, from})));
    });
  }

  // A full build of the last-name key in this process under the fault plan
  // `plan`, as `keel build --full` runs it; the file's writes it counted.
  std::uint64_t FullLastNameBuild(const platform::fault::Plan& plan) {
    // EXPECT is used here because ASSERT needs a function that returns nothing, and this one
    // returns the number of writes.
    people::PeopleFile people(Path("PEOPLE").string());
    EXPECT_EQ(Run(people, drivers::Operation::kOPEN, {0x22}), 0);
    EXPECT_EQ(Run(people, drivers::Operation::kSEND, {}, {"FULLBUILD=ON"}), 0);
    // The plan is armed after the open and the switch to a full build, so the writes counted, and
    // the write at which a cut falls, are those of the build alone.
    platform::fault::Arm(plan);
    // The error is left unread on purpose of the plan: under a power cut the build is expected to
    // stop, and the caller judges the file it leaves behind.
    Run(people, drivers::Operation::kBUILDkey, {}, {}, &people.key_last_name());
    // The count is taken before Disarm and before the close, so writes made by closing the file do
    // not enter it.
    const std::uint64_t writes = platform::fault::WritesSeen();
    platform::fault::Disarm();
    Run(people, drivers::Operation::kCLOSE);
    return writes;
  }

  // The table's stored structure, changed by `change`.
  void ChangeStructure(const std::function<void(store::TableLayout&)>& change) {
    // Decodes the stored definition, lets `change` alter the layout and encodes it again, so the
    // result is a well-formed stream whose content is wrong. That tests the checks on the layout
    // itself and not those on the encoding.
    ChangeItems([&change](store::PageStore& file) {
      const store::Bytes chunk = store::DefinitionChunkKey(1, 0);
      std::optional<store::Item> definition = file.Find(chunk);
      ASSERT_TRUE(definition);
      store::TableLayout layout = store::DecodeDefinition(definition->value());
      change(layout);
      const std::vector<store::Bytes> chunks = store::SplitDefinition(store::EncodeDefinition(layout));
      // Only chunk 0 is put back. If the changed layout needed a second chunk, the file would hold
      // a cut definition and the test would see a different fault from the one planted.
      ASSERT_EQ(chunks.size(), 1u);
      file.Put(store::Item::Make(chunk, chunks[0]));
    });
  }

  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  // The generated file as SetUp read it. The tests copy it and do not change it, since the later
  // cases of a loop start from it again.
  std::string original_;
};

TEST_F(KeelDamageTest, BrokenPagesAreFaults) {
  const std::vector<std::size_t> pages = PageOffsets(original_);
  // With at least 11 pages the six cases below hit six different pages: for 11 they are pages 0,
  // 5, 10, 3, 2 and 7. The check also keeps `pages.size() - 1` from wrapping round on an empty
  // list.
  ASSERT_GT(pages.size(), 10u);
  // `page` is an index into `pages`, `at` is the offset inside that page, and `count` is the
  // number of bytes inverted there.
  const struct {
    const char* what;
    std::size_t page;
    std::size_t at;
    std::size_t count;
  } cases[] = {
      {"sizes of the first page", 0, 4, 4},
      {"item count of a middle page", pages.size() / 2, 10, 2},
      {"sizes of the last page", pages.size() - 1, 4, 4},
      {"own offset of a page", pages.size() / 3, 0, 4},
      {"items of a page", pages.size() / 4, 20, 24},
      {"items of another page", 2 * pages.size() / 3, 40, 16},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so a fault that check reports comes from this case and
    // cannot be left over from the one before.
    std::string damaged = original_;
    Invert(damaged, pages[c.page] + c.at, c.count);
    WriteWholeFile(Path("DAMAGED.KBF"), damaged);
    ExpectFaultsFound("DAMAGED", c.what);
  }
}

TEST_F(KeelDamageTest, BrokenHeaderAndCutFileAreFaults) {
  std::string no_signature = original_;
  // Only four header bytes are inverted, yet the file can no longer be opened. Check counts that
  // as a fault of the file and ends with 1, while info cannot do its work at all and ends with 2;
  // both name error 36.
  Invert(no_signature, 14, 4);
  WriteWholeFile(Path("NOSIG.KBF"), no_signature);
  const KeelRun check = Keel({"check", "NOSIG"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("error 36"), std::string::npos) << check.out;
  const KeelRun info = Keel({"info", "NOSIG"});
  EXPECT_EQ(info.status, 2);
  EXPECT_NE(info.err.find("NOSIG.KBF: error 36"), std::string::npos) << info.err;

  // The first half keeps the header, so the regions it describes no longer agree with the length
  // of the file.
  WriteWholeFile(Path("CUT.KBF"), original_.substr(0, original_.size() / 2));
  ExpectFaultsFound("CUT", "a file cut in half");
}

TEST_F(KeelDamageTest, MissingKeyEntryIsFoundAndRepairedByAFullBuild) {
  // Removes one last-name entry beneath keel, without touching the key's statistics. The
  // statistics go on counting 1000 while 999 entries are left, so check can find the loss in two
  // ways: by the count, and by the record that has no entry.
  ChangeItems([](store::PageStore& file) {
    const store::Bytes prefix = store::KeyEntryPrefix(1, 1);
    const std::optional<store::Item> entry = store::NextItemWithPrefix(file, prefix, prefix);
    ASSERT_TRUE(entry);
    file.Delete(entry->key());
  });
  const KeelRun check = Keel({"check", "PEOPLE"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("key PEO:KEYLASTNAME: the statistics count " + std::to_string(kPeople) +
                           " entries, the key holds " + std::to_string(kPeople - 1)),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find("key PEO:KEYLASTNAME: 1 record is missing from the key"), std::string::npos)
      << check.out;

  // The key counts as complete, so only a full build puts the entry back.
  KeelOk({"build", "PEOPLE"});
  EXPECT_EQ(Keel({"check", "PEOPLE"}).status, 1);
  KeelOk({"build", "PEOPLE", "--key", "PEO:KEYLASTNAME", "--full"});
  KeelOk({"check", "PEOPLE"});
  // Listing in key order goes through the last-name key, so 1000 records here show that the lost
  // entry is back.
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"}).out).size(),
            static_cast<std::size_t>(kPeople));
}

TEST_F(KeelDamageTest, ContradictingItemsAreFaults) {
  ChangeItems([](store::PageStore& file) {
    // A wrong record count, an entry whose value belongs to no record, and
    // a record whose name no longer matches its entry.
    file.Delete(store::DataStatisticsKey(1));
    // The statistics now claim 1005 records for a table that holds 1000.
    file.Insert(store::Item::Make(store::DataStatisticsKey(1),
                                  store::EncodeStatistics({kPeople + 5, 0})));
    // The entry is filed under key 0, the id key, and its value is a record key without its first
    // five bytes. Check reads record number 99999 out of it, a record the table does not have.
    const store::Bytes stray_key = store::KeyEntryPrefix(1, 0) + "\xFF\xFF\xFF\xF0";
    file.Insert(store::Item::Make(stray_key, store::RecordKey(1, 99999).substr(5)));
    const store::Bytes record_key = store::RecordKey(1, 7);
    std::optional<store::Item> record = file.Find(record_key);
    ASSERT_TRUE(record);
    store::Bytes image(record->value());
    // In the record image the id takes bytes 0 to 3, the first name starts at 4 and the last name
    // at 34, so this overwrites the first five letters of the last name. The key entry keeps the
    // old name.
    std::memcpy(image.data() + 34, "Zzyzx", 5);
    file.Delete(record_key);
    file.Insert(store::Item::Make(record_key, image));
  });
  const KeelRun check = Keel({"check", "PEOPLE"});
  EXPECT_EQ(check.status, 1);
  const std::string count_fault = "the statistics count " + std::to_string(kPeople + 5) +
                                  " records, the table holds " + std::to_string(kPeople);
  // Three changes give four messages, because the new name of record 7 is found twice: its old
  // entry no longer matches the record, and no entry exists for the name it has now.
  for (const std::string& fault : {count_fault,
                                   std::string("key PEO:KEYID: the entry of record 99999 names no record of the table"),
                                   std::string("key PEO:KEYLASTNAME: the entry of record 7 does not match the record's value"),
                                   std::string("key PEO:KEYLASTNAME: 1 record is missing from the key (7)")})
    EXPECT_NE(check.out.find(fault), std::string::npos) << fault << "\n" << check.out;
}

TEST_F(KeelDamageTest, StructureNamingAMissingFieldIsAFault) {
  ChangeItems([](store::PageStore& file) {
    // The stream ends with the last key's last component: field index, order.
    const store::Bytes chunk = store::DefinitionChunkKey(1, 0);
    std::optional<store::Item> definition = file.Find(chunk);
    ASSERT_TRUE(definition);
    store::Bytes stream(definition->value());
    // The byte four from the end is the first one of that field index. The length of the stream
    // stays the same, so it can still be read, and the fault shows only when field 99 is looked
    // for among the table's fields.
    stream[stream.size() - 4] = 99;
    file.Delete(chunk);
    file.Insert(store::Item::Make(chunk, stream));
  });
  const KeelRun check = Keel({"check", "PEOPLE"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("fault: table UNNAMED: the stored structure does not hold together (error 75, "),
            std::string::npos) << check.out;
  // Check explains the fault with error 75, while a command that needs the structure refuses the
  // file with error 36 and status 2.
  const KeelRun dump = Keel({"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"});
  EXPECT_EQ(dump.status, 2);
  EXPECT_NE(dump.err.find("error 36 (Invalid Data File)"), std::string::npos) << dump.err;
}

TEST_F(KeelDamageTest, AppendedPeopleWaitForTheBuild) {
  // Records appended without a build are not faults: the keys are marked.
  AppendPeople(30);

  const KeelRun info = KeelOk({"info", "PEOPLE"});
  // Records are numbered from 2: the table took number 1.
  EXPECT_NE(info.out.find(std::to_string(kPeople) + " entries, to be rebuilt from record " +
                          std::to_string(kPeople + 2)),
            std::string::npos) << info.out;
  KeelOk({"check", "PEOPLE"});
  // A plain build is enough here, unlike after a deleted entry: the mark tells it to go on from
  // record 1002, and the 30 new entries bring the key to 1030.
  KeelOk({"build", "PEOPLE"});
  EXPECT_NE(KeelOk({"info", "PEOPLE"}).out.find(std::to_string(kPeople + 30) + " entries, complete"),
            std::string::npos);
  KeelOk({"check", "PEOPLE"});
}

TEST_F(KeelDamageTest, GeneratedIdsFollowAppendedPeople) {
  AppendPeople(30);
  const KeelRun run = KeelOk({"gen-people", "PEOPLE", "10"});
  // The appended people hold the ids 1001 to 1030 but their keys have not been built. The
  // generator must still start behind them, at 1031, and ten people end at 1040. Going by the
  // built keys alone would give out 1001 a second time.
  EXPECT_NE(run.out.find("ids " + std::to_string(kPeople + 31) + " to " + std::to_string(kPeople + 40)),
            std::string::npos) << run.out;
  KeelOk({"check", "PEOPLE"});
}

// A repair of a sound file changes nothing in it.
TEST_F(KeelDamageTest, RepairLeavesASoundCounterAlone) {
  const KeelRun repair = KeelOk({"repair", "PEOPLE"});
  // The 1000 people have the record numbers 2 to 1001, as the table took 1, so 1001 is both the
  // last number issued and the highest in use.
  EXPECT_TRUE(Has(repair.out, "the last number issued, 1001, is not below any number in use; nothing changed"))
      << repair.out;
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
  EXPECT_TRUE(ReadWholeFile(Path("PEOPLE.KBF")) == original_);
}

// Faults of the store and the platform where data was lost or a program got
// stuck, one case each: a fault planted in the generated file (or beside
// it), then what keel must do with it. Every case starts from the
// generated file.
TEST_F(KeelDamageTest, StoreAndPlatformFaultsLoseNothingAndStopNoProgram) {
  const std::string people_file = Path("PEOPLE.KBF").string();
  // Answers whether info shows the last-name key with the full number of people and the word
  // complete, which an incomplete key would not get.
  const auto last_name_count = [&](const std::string& info) {
    return Has(info, "PEO:LASTNAME: " + std::to_string(kPeople) + " entries, complete");
  };
  // Shared by the two cases that alter the stored structure: check must name the fault, and dump
  // must refuse the file instead of reading records by a layout that cannot be right.
  const auto structure_refused = [&] {
    const KeelRun check = Keel({"check", "PEOPLE"});
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_TRUE(Has(check.out, "the stored structure does not hold together (error 75")) << check.out;
    EXPECT_EQ(Keel({"dump", "PEOPLE"}).status, 2);
  };
  const struct {
    const char* fault;
    std::function<void()> plant;
    std::function<void()> expect;
  } cases[] = {
      {"a full build stopped after one of its commits",
       [&] {
         // This case needs a much larger file than `original_`, so that a full build makes enough
         // writes to be cut at three separate points.
         std::filesystem::remove(people_file);
         KeelOk({"gen-people", "PEOPLE", "40000", "--seed", "4"});
         LeaveLastNameKeyToRebuild(8000);
       },
       [&] {
         const std::string before = ReadWholeFile(people_file);
         platform::fault::Plan count;
         // The first build runs under a plan that plants no fault and serves to count the writes.
         // The cuts then fall at a quarter, half and three quarters of that number; 400 writes
         // would give 100, 200 and 300.
         const std::uint64_t writes = FullLastNameBuild(count);
         for (std::uint64_t cut : {writes / 4, writes / 2, 3 * writes / 4}) {
           SCOPED_TRACE("cut at write " + std::to_string(cut) + " of " + std::to_string(writes));
           // Putting the same bytes back before each cut keeps the builds alike, so the write
           // numbers counted above still fit.
           WriteWholeFile(people_file, before);
           FullLastNameBuild({platform::fault::Kind::kPowerCut, cut, std::numeric_limits<std::size_t>::max()});
           // After a cut the key may be incomplete but must not be wrong: check has to pass before
           // anything is repaired, and a plain build must then be able to finish the key.
           KeelOk({"check", "PEOPLE"});
           KeelOk({"build", "PEOPLE"});
           const KeelRun info = KeelOk({"info", "PEOPLE"});
           EXPECT_TRUE(Has(info.out, "PEO:LASTNAME: 40000 entries, complete")) << info.out;
           KeelOk({"check", "PEOPLE"});
         }
       }},
      {"a lowered counter of issued numbers",
       [&] {
         std::string lowered = original_;
         lowered[22] = 0x01;  // 1001 (0x3E9) becomes 489
         WriteWholeFile(people_file, lowered);
         WriteWholeFile(Path("NEW.csv"), "5000,\"Ann\",\"Added\",\"F\"\n");
       },
       [&] {
         // With the counter at 489 the next number would be 490, which a generated person already
         // has. The import must therefore stop, and the comparison with these bytes shows that it
         // stored nothing at all.
         const std::string lowered = ReadWholeFile(people_file);
         const KeelRun check = Keel({"check", "PEOPLE"});
         EXPECT_EQ(check.status, 1) << check.out;
         EXPECT_TRUE(Has(check.out, "the last number issued, 489, is below record number 1001")) << check.out;
         EXPECT_TRUE(Has(check.out, "repair: keel repair PEOPLE raises the counter")) << check.out;
         const KeelRun import = Keel({"import", "PEOPLE", "NEW.csv"});
         EXPECT_NE(import.status, 0) << import.out;
         EXPECT_TRUE(Has(import.err, "internal error 706")) << import.err;
         EXPECT_TRUE(ReadWholeFile(people_file) == lowered) << "a record was stored over another";
         // The repair raises the counter; then the file is sound and takes records again.
         const KeelRun repair = KeelOk({"repair", "PEOPLE"});
         EXPECT_TRUE(Has(repair.out, "the last number issued raised from 489 to 1001")) << repair.out;
         KeelOk({"check", "PEOPLE"});
         EXPECT_TRUE(Has(KeelOk({"import", "PEOPLE", "NEW.csv"}).out, "1 records added"));
         // The 1000 generated people and the one now added.
         EXPECT_TRUE(Has(KeelOk({"info", "PEOPLE"}).out, "1001 records"));
         KeelOk({"check", "PEOPLE"});
       }},
      {"a lost statistics item",
       [&] {
         ChangeItems([](store::PageStore& file) { file.Delete(store::DataStatisticsKey(1)); });
         WriteWholeFile(Path("NEW.csv"), "5000,\"Ann\",\"Added\",\"F\"\n");
       },
       [&] {
         const std::string damaged = ReadWholeFile(people_file);
         const KeelRun import = Keel({"import", "PEOPLE", "NEW.csv"});
         EXPECT_NE(import.status, 0) << import.out;
         EXPECT_TRUE(Has(import.err, "error 90")) << import.err;
         // It is not enough that the import fails: the file has to be the same byte for byte as
         // before it.
         EXPECT_TRUE(ReadWholeFile(people_file) == damaged) << "the import changed the damaged file";
         const KeelRun check = Keel({"check", "PEOPLE"});
         EXPECT_TRUE(Has(check.out, "the statistics of the records are missing")) << check.out;
       }},
      {"a dangling symbolic link where the file is to be created",
       [&] {
         std::filesystem::remove(people_file);
         // The name is taken by the link, but the link leads to no file.
         std::filesystem::create_symlink(Path("ELSEWHERE.KBF"), people_file);
       },
       [&] {
         const KeelRun run = Keel({"gen-people", "PEOPLE", "10"});
         EXPECT_EQ(run.status, 2) << run.out;
         EXPECT_TRUE(Has(run.err, "error 3 (Path Not Found)")) << run.err;
         // Creating the store through the link would put a file at a place the user did not name.
         EXPECT_FALSE(std::filesystem::exists(Path("ELSEWHERE.KBF")));
         // The link has to go before the next case, because writing the original file to this name
         // would follow it and create the target.
         std::filesystem::remove(people_file);
       }},
      {"a file its reader may not write",
       [&] {
         ::chmod(directory_.c_str(), 0777);  // for the export's outputs
         ::chmod(people_file.c_str(), 0444);
       },
       [&] {
         // The four commands run as a user without the right to write the store, so opening it for
         // reading must not ask for that right. Export still has to create its own output, for
         // which the directory was opened up.
         for (const std::vector<std::string>& reading :
              {std::vector<std::string>{"info", "PEOPLE"}, {"check", "PEOPLE"}, {"dump", "PEOPLE"},
               {"export", "PEOPLE", "OUT.xls", "--key", "PEO:KEYLASTNAME"}}) {
           const KeelRun run = Keel(reading, KeelUser::kReadOnly);
           EXPECT_EQ(run.status, 0) << reading[0] << "\n" << run.out << run.err;
         }
         EXPECT_TRUE(last_name_count(Keel({"info", "PEOPLE"}, KeelUser::kReadOnly).out));
         ::chmod(people_file.c_str(), 0644);
       }},
      {"a field's element count with a bit flipped",
       [&] { ChangeStructure([](store::TableLayout& layout) { layout.fields[2].element_count = 257; }); },
       structure_refused},
      {"a field of no bytes over another",
       [&] {
         ChangeStructure([](store::TableLayout& layout) {
           layout.fields[4].offset = 4;  // the gender, over the first name
           layout.fields[4].total_size = 0;
         });
       },
       structure_refused},
      {"a key left to rebuild",
       [&] { LeaveLastNameKeyToRebuild(501); },
       [&] {
         // A key that waits for its build is not a fault, so check ends well and just mentions it.
         const KeelRun check = KeelOk({"check", "PEOPLE"});
         EXPECT_TRUE(Has(check.out, "key PEO:KEYLASTNAME is to be rebuilt from record 501")) << check.out;
         for (const std::vector<std::string>& ordered :
              {std::vector<std::string>{"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"},
               {"export", "PEOPLE", "OUT.xls", "--key", "PEO:KEYLASTNAME"}}) {
           const KeelRun run = Keel(ordered);
           // Only 499 of the 1000 people are in the key. A listing in its order would leave out
           // the other 501 without a word, so both commands refuse and name the command that
           // helps.
           EXPECT_EQ(run.status, 2) << ordered[0] << "\n" << run.out;
           EXPECT_TRUE(Has(run.err, "key PEO:KEYLASTNAME is incomplete")) << run.err;
           EXPECT_TRUE(Has(run.err, "keel build")) << run.err;
         }
         KeelOk({"build", "PEOPLE"});
         EXPECT_EQ(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"}).out).size(),
                   static_cast<std::size_t>(kPeople));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Restoring the file first undoes the damage of the case before. Other files stay in the
    // directory, so a case has to write the inputs it needs, as NEW.csv is written twice.
    WriteWholeFile(people_file, original_);
    c.plant();
    c.expect();
  }
}

}  // namespace
}  // namespace norvane::keel::testing
