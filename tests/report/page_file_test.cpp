// Page files as the engine writes them: the placeable header, the temporary
// names and their lifetime, what our player reads back, page numbers shifted
// on replay, and files that are not sound page files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drivers/error_state.h"
#include "report/page_file_player.h"
#include "report/report_errors.h"
#include "tests/report/outside_programs.h"
#include "tests/report/people_list.h"
#include "tests/report/report_fixture.h"

namespace norvane::report {
namespace {

namespace fs = std::filesystem;
using testing::DrawnPage;
using testing::ReadBytes;
using testing::PeopleList;
using testing::TestHost;

// Reads a 16-bit little-endian number, so the bytes 0x34 0x12 give 0x1234. Nothing checks the
// range: the caller must know that at + 1 still lies inside the vector.
unsigned Word(const std::vector<std::uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// A report under test holds a pointer to queue_. The queue belongs to the fixture and the reports
// are locals of the test bodies, so the queue outlives them.
class PageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("page_files_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Records the people list (`count` people) as page files in the test's directory.
  std::vector<std::string> Record(Report& report, PeopleList& list, int count) {
    // With a queue set, finished pages become files whose names are added to it, and nothing goes
    // to the printer. Queue and path are set before the first page is made.
    report.SetPreviewQueue(&queue_);
    report.SetPagePath(dir_.string());
    // This method returns a value, so gtest's ASSERT macros, which return without one, cannot be
    // used here; callers check the number of pages instead.
    EXPECT_TRUE(report.Open());
    list.PrintAll(report, testing::SomePeople(count));
    // The last page is seldom full, so it is ended explicitly to get its file into the queue. The
    // report stays open, because closing it would delete the temporary files the tests are about
    // to read.
    EXPECT_TRUE(report.EndPage());
    // The caller gets a copy, which keeps the names even after Close has emptied the queue.
    return queue_;
  }
  fs::path dir_;
  std::vector<std::string> queue_;
};

TEST_F(PageFiles, HeaderScalesTheCoarserAxisAndCarriesItsChecksum) {
  TestHost host;
  host.sheet.dpi_x = 200;  // the vertical resolution, 100, is the lower one
  PeopleList list;
  Report report(list.def(), host);
  std::vector<std::string> pages = Record(report, list, 40);
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::uint8_t> bytes = ReadBytes(pages[0]);
  // The placeable header takes 22 bytes. Stopping here on a shorter file keeps the reads below
  // inside the vector.
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(Word(bytes, 0) | (Word(bytes, 2) << 16), kPlaceableKey);
  EXPECT_EQ(Word(bytes, 4), 0u);                    // handle
  // The two words are combined with OR, so the result is zero only when both are zero.
  EXPECT_EQ(Word(bytes, 6) | Word(bytes, 8), 0u);   // left, top
  EXPECT_EQ(Word(bytes, 10), 800u + 2 * 20);        // page width and twice the left offset
  // The height of 1060 at 100 units per inch becomes 2120 at 200, while the width of 840 is
  // already at 200 and stays. Both axes then share the one resolution the header has room for.
  EXPECT_EQ(Word(bytes, 12), (1000u + 2 * 30) * 2); // scaled up to 200 units per inch
  EXPECT_EQ(Word(bytes, 14), 200u);
  // The checksum is the XOR of the ten words before it, bytes 0 to 19, the key included.
  unsigned sum = 0;
  for (size_t word = 0; word < 10; ++word) sum ^= Word(bytes, 2 * word);
  EXPECT_EQ(Word(bytes, 20), sum);
}

TEST_F(PageFiles, TemporaryNamesGoWithTheReportNamedOnesStay) {
  TestHost host;
  PeopleList list;
  {
    Report report(list.def(), host);
    std::vector<std::string> pages = Record(report, list, 40);
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& page : pages) {
      EXPECT_EQ(fs::path(page).parent_path(), dir_);
      EXPECT_EQ(fs::path(page).filename().string().substr(0, 3), "ZEL");
      EXPECT_TRUE(fs::exists(page));
    }
    // The names in pages were copied before this call, so the files can still be looked up after
    // the queue has been emptied.
    report.Close();
    for (const std::string& page : pages) EXPECT_FALSE(fs::exists(page)) << page;
    EXPECT_TRUE(queue_.empty()) << "the queue lets go of the deleted pages";
  }
  // A failed EXPECT does not stop the test, so this makes sure the second report starts with an
  // empty queue.
  queue_.clear();
  Report named(list.def(), host);
  // Files named by the hook belong to the caller: Close leaves them where they are, unlike the
  // temporary ones above.
  named.SetPageNamer([this](int page) { return (dir_ / ("page" + std::to_string(page) + ".wmf")).string(); });
  Record(named, list, 1);
  named.Close();
  EXPECT_TRUE(fs::exists(dir_ / "page1.wmf"));
  EXPECT_TRUE(host.printed.pages.empty()) << "a recorded report prints nothing";
}

// A page that cannot be recorded, because no file can be made for it or
// a full disk takes none of its data, is told once; the report records
// and prints nothing more, and its own files still go when it closes.
TEST_F(PageFiles, APageThatCannotBeRecordedIsToldAndEndsTheReport) {
  // This folder is never created, so making a file in it has to fail.
  const fs::path missing = dir_ / "missing";
  const struct {
    const char* what;
    fs::path directory;  // where the report makes its page files
    std::string named;   // the naming hook's name for every page, when not empty
    std::string told;
  } cases[] = {
      {"no directory", missing, "", "No page file can be made in " + missing.string() + "."},
      {"a full disk", dir_, "/dev/full", "The page file /dev/full cannot be written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost host;
    PeopleList list;
    std::vector<std::string> queue;
    Report report(list.def(), host);
    report.SetPreviewQueue(&queue);
    report.SetPagePath(c.directory.string());
    // The lambda refers to the current case, which outlives the report made in the same round of
    // the loop.
    if (!c.named.empty()) report.SetPageNamer([&](int) { return c.named; });
    ASSERT_TRUE(report.Open());
    // The failure comes with the first page, and the two pages after it must not add further
    // messages.
    list.PrintAll(report, testing::SomePeople(70));  // three pages
    // EndPage still returns true after the failure; the program learns of it through failed() and
    // the message to the user.
    EXPECT_TRUE(report.EndPage());
    EXPECT_TRUE(report.failed());
    EXPECT_EQ(host.failures, std::vector<std::string>{c.told});
    EXPECT_EQ(queue, std::vector<std::string>{});
    // With flushing on, Close would print any queued pages, so the empty printer output below
    // shows that none were left to print.
    report.SetFlushPreview(true);
    report.Close();
    EXPECT_TRUE(host.printed.pages.empty());
    // A directory iterator equals the default-constructed end iterator when the folder has no
    // entries.
    EXPECT_EQ(fs::directory_iterator(dir_), fs::directory_iterator()) << "no page file is left";
  }
}

TEST_F(PageFiles, PlayerReadsBackWhatTheReportPrinted) {
  TestHost printing_host;
  PeopleList printed_list;
  {
    // The report is printed directly, as the reference for the recorded one. Leaving the block
    // destroys it, which brings out its last, partly filled page before the pages are compared.
    Report printed(printed_list.def(), printing_host);
    ASSERT_TRUE(printed.Open());
    printed_list.PrintAll(printed, testing::SomePeople(40));
  }
  TestHost host;
  PeopleList list;
  Report report(list.def(), host);
  std::vector<std::string> pages = Record(report, list, 40);
  ASSERT_EQ(pages.size(), printing_host.printed.pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    DrawnPage played;
    std::string error;
    ASSERT_TRUE(PlayPageFile(ReadBytes(pages[i]), played, TargetFor(host.sheet), {}, error)) << error;
    EXPECT_EQ(played.Texts(), printing_host.printed.pages[i].Texts());
    // Stops on a different number of operations, since the loop below uses one index for both
    // lists.
    ASSERT_EQ(played.ops.size(), printing_host.printed.pages[i].ops.size());
    for (size_t op = 0; op < played.ops.size(); ++op) {
      EXPECT_EQ(played.ops[op].x1, printing_host.printed.pages[i].ops[op].x1);
      EXPECT_EQ(played.ops[op].y1, printing_host.printed.pages[i].ops[op].y1);
    }
  }
  EXPECT_NE(printing_host.printed.Texts().find("People by identifier Page 1 10 Bert Brown F 20 Carla Clark M"), std::string::npos)
      << printing_host.printed.Texts();
  // Page 1 ends after 32 people, so page 2 starts with the 33rd, whose identifier is 33 * 10 =
  // 330.
  EXPECT_NE(printing_host.printed.Texts().find("Listed: 32 | People by identifier Page 2 330"), std::string::npos);
}

TEST_F(PageFiles, ReplayShiftsPageNumbersFromTheFirstRenumberedPage) {
  TestHost host;
  PeopleList list;
  Report report(list.def(), host);
  std::vector<std::string> pages = Record(report, list, 70);  // three pages
  ASSERT_EQ(pages.size(), 3u);
  // The report is still open here, so its temporary page files exist. The options add 10 to page
  // numbers from page 2 on: 1 stays, 2 becomes 12 and 3 becomes 13.
  ASSERT_TRUE(report.PrintPageFiles(pages, PlayOptions{2, 10}));
  ASSERT_EQ(host.printed.pages.size(), 3u);
  std::vector<std::string> numbers;
  for (const DrawnPage& page : host.printed.pages)
    for (const DrawOp& op : page.ops)
      if (op.has_marker) numbers.push_back(op.text);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "12", "13"}));
}

TEST(PageFilePlayer, RefusesFilesThatAreNotSoundPageFiles) {
  PageFileWriter writer(testing::TestSheet());
  DrawOp text;
  text.text = "sound";
  text.font.height = 12;
  writer.Add(text);
  const std::vector<std::uint8_t> sound = writer.Finish();
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  // Offsets count from the 22-byte placeable header and the 18-byte metafile header after it, so
  // the first record starts at 40. Its size is given in words: 0x7FFF words are 65,534 bytes, far
  // beyond the file. The end record is three words long, hence the 6 bytes cut off.
  const Damage kDamages[] = {
      {"short header", [](auto& f) { f.resize(10); }},
      {"wrong key", [](auto& f) { f[0] ^= 1; }},
      {"wrong checksum", [](auto& f) { f[20] ^= 1; }},
      {"cut inside the metafile header", [](auto& f) { f.resize(30); }},
      {"a record longer than the file", [](auto& f) { f[22 + 18] = 0xFF, f[22 + 19] = 0x7F; }},
      {"no end record", [](auto& f) { f.resize(f.size() - 6); }},
  };
  for (const Damage& d : kDamages) {
    std::vector<std::uint8_t> file = sound;
    d.damage(file);
    DrawnPage played;
    std::string error;
    EXPECT_FALSE(PlayPageFile(file, played, TargetFor(testing::TestSheet()), {}, error)) << d.what;
    EXPECT_FALSE(error.empty()) << d.what;
  }
  DrawnPage played;
  std::string error;
  // The undamaged file must play, or the refusals above would prove nothing about the damage.
  EXPECT_TRUE(PlayPageFile(sound, played, TargetFor(testing::TestSheet()), {}, error)) << error;
  EXPECT_EQ(played.Texts(), "sound");
}

// A page whose image header claims more rows and columns than any file holds
// (found by fuzzing): the size check must not overflow into a huge allocation.
TEST(PageFilePlayer, AnImageHeaderWithHugeSizesIsSkipped) {
  const std::string hex =
      "d7cdc69a000000000000480324046400000000001950010009000003f6001b04e303ee02c00330000a00000021050700"
      "4c69737465643a00c0033c0007000000210502003430c003dc003d000000430f2000cc00240002000300000000001400"
      "1e00c003bc022800000009004e7612005061000018000000000027000000000000000000540000022404480304000000"
      "02010100040000002e010000050000000902002000cc002400020003000000000014001e00c003bc0228000000090000"
      "00ffffffff010000";
  std::vector<std::uint8_t> file;
  // Two hexadecimal digits make one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) file.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  DrawnPage played;
  std::string error;
  // Playing fails at the record that is cut short, but what was drawn before it stays in the
  // played page, so a caller must look at the result and not just at the drawing.
  EXPECT_FALSE(PlayPageFile(file, played, TargetFor(testing::TestSheet()), {}, error));
  EXPECT_EQ(played.Texts(), "Listed: 40");
  EXPECT_EQ(error, "a record is cut short");
}

TEST(PageFileWriter, ARecordBeyondTheMetafileLimitIsError523) {
  ReportDef def;
  def.units = Units::kPixels;
  BandDef& band = def.details.emplace_back().band;
  band.height = 300;
  auto image = std::make_shared<Bitmap>();
  image->width = image->height = 200;  // 120,000 bytes of pixels: more than 32,768 words
  image->rgb.assign(200 * 200 * 3, 0x80);
  band.Add(ReportControlKind::kImage, 0, 0, 200, 200).image = image;
  band.Add(ReportControlKind::kString, 0, 210, 100, 20, "after");
  TestHost host;
  Report report(def, host);
  ASSERT_TRUE(report.Open());
  ASSERT_TRUE(report.Print(0));
  // Clears whatever Open and Print may have left, so that the error checked below comes from
  // ending the page.
  drivers::ClearError();
  // An oversized record posts an error but does not fail the page: EndPage returns true and the
  // text below the image is still printed.
  ASSERT_TRUE(report.EndPage());
  EXPECT_EQ(drivers::CurrentError().code, kMetafileRecordTooLarge);
  EXPECT_EQ(drivers::CurrentError().text, "Metafile record too large in report");
  ASSERT_EQ(host.printed.pages.size(), 1u);
  EXPECT_EQ(host.printed.pages[0].Texts(), "after");
}

}  // namespace
}  // namespace norvane::report
