/*
 * Checks the locale state that the whole process shares: collating order, case pairs, digraphs,
 * month and AM/PM texts, message overrides and the system pictures. Most tests write a small
 * environment file, apply it and read the effect back through the lookup, compare and format
 * functions; others change the tables directly or supply a fake settings lookup. Because the state
 * is global, the fixture resets it before and after each test. One test checks the comparison
 * against a slower spelled-out one on random texts, and another runs a copy of the program as a
 * child process.
 */
#include "text/locale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "text/dates.h"
#include "text/locale_tables.h"
#include "text/messages.h"
#include "text/pictures.h"

namespace norvane::views {
namespace {

namespace fs = std::filesystem;

// A fresh default locale and a temporary directory for environment files.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocale();
    SetReferenceYear(2004);
    // The process id matters as well as the test name: the child started by
    // LoadLocaleReadsTheFileBesideTheProgram runs this fixture too, and with a shared name its
    // TearDown would delete the parent's directory.
    dir_ = fs::temp_directory_path() /
           ("norvane-locale-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    SetReferenceYear(0);
    ResetLocale();
  }
  // Writes `text` as an environment file and applies it.
  void Apply(const std::string& text) {
    const fs::path path = dir_ / "program.ENV";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next line reads it. Binary mode keeps bytes such as CR and Ctrl-Z as given.
    std::ofstream(path, std::ios::binary) << text;
    ApplyEnvironmentFile(path.string());
  }

  fs::path dir_;
};

std::string Format(int value, std::string_view picture) {
  return FormatValue(CompilePicture(picture), std::to_string(value));
}

TEST_F(LocaleTest, DefaultsOrderByCodeAndCaseOnlyAToZ) {
  EXPECT_GT(CollateCompare("a", "Z"), 0);
  EXPECT_LT(CollateCompare("XYZ", "xyz"), 0);
  EXPECT_EQ(CollateCompare("XYZ", "XYZ   "), 0);   // the shorter text is padded with blanks
  EXPECT_GT(CollateCompare("XYZ", "XY\t"), 0);
  EXPECT_EQ(CollateCompare("xyz", "XYZ", CaseMode::kIgnoreCase), 0);
  EXPECT_EQ(ToUpper("abc\xE9z"), "ABC\xE9Z");
  EXPECT_EQ(ToLower("ABC\xC9Z"), "abc\xC9z");
  EXPECT_TRUE(IsLetter('q'));
  EXPECT_FALSE(IsLetter('\xE9'));
  EXPECT_TRUE(IsDigit('7'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_EQ(MonthName(9), "September");
  EXPECT_EQ(MonthAbbreviation(12), "Dec");
  EXPECT_EQ(AmText(), "AM");
  EXPECT_EQ(PmText(), "PM");
  EXPECT_EQ(DataCharacterSet(), CharacterSet::kAnsi);
  EXPECT_FALSE(LongFileNames());
}

TEST_F(LocaleTest, CollatingOrderOfAFewCharactersPermutesTheirCodes) {
  // The listed characters share out their own codes in ascending order: 65, 66, 97 and 98 go to a,
  // A, b and B in turn. So 'a' weighs 65, which is 'A', and unlisted characters keep their codes.
  Apply("ZELCOLSEQ=aAbB\n");
  EXPECT_LT(CollateCompare("a", "A"), 0);
  EXPECT_LT(CollateCompare("A", "b"), 0);
  EXPECT_LT(CollateCompare("b", "B"), 0);
  EXPECT_EQ(CollatingWeight('a'), 'A');
  EXPECT_EQ(CollatingWeight('B'), 'b');
  EXPECT_EQ(CollatingWeight('c'), 'c');
  EXPECT_EQ(OemCollatingWeight('a'), 'A');

  Apply("ZELCOLSEQ=bBaAb\n");  // duplicates: also a permutation
  // The first b counts and the repeat is passed over, so b, B, a and A take 65, 66, 97 and 98.
  EXPECT_EQ(CollatingWeight('b'), 'A');
  EXPECT_EQ(CollatingWeight('A'), 'b');

  Apply("ZELCOLSEQ=\n");  // empty: identity again
  EXPECT_EQ(CollatingWeight('a'), 'a');
  EXPECT_EQ(OemCollatingWeight('B'), 'B');
}

TEST_F(LocaleTest, CollatingOrderOf222CharactersFillsBothBlocks) {
  // 254, the blank, 253 down to 128, 126 down to 33; '<' written as "<<".
  std::string order = "\xFE ";
  for (int c = 253; c >= 128; --c) order += static_cast<char>(c);
  for (int c = 126; c >= 33; --c) order += c == '<' ? std::string("<<") : std::string(1, static_cast<char>(c));
  // The loops give 126 and 94 characters, which with the first two makes 222; the doubled '<' adds
  // one more.
  ASSERT_EQ(order.size(), 223u);
  Apply("ZELCOLSEQ=" + order + "\n");
  // Positions 0 to 94 get the weights 32 to 126, and positions 95 to 221 get 128 to 254. Character
  // 161 stands at position 94 and closes the first block, 160 opens the second. 127 and the
  // control characters are not in the list and keep their codes.
  EXPECT_EQ(CollatingWeight(254), 32);
  EXPECT_EQ(CollatingWeight(' '), 33);
  EXPECT_EQ(CollatingWeight(161), 126);
  EXPECT_EQ(CollatingWeight(160), 128);
  // The tilde (126) is at position 128, which is 33 places into the second block, and '<' follows
  // 66 places later: 128 + 33 + 66 = 227.
  EXPECT_EQ(CollatingWeight('<'), 128 + 33 + (126 - '<'));
  EXPECT_EQ(CollatingWeight(33), 254);
  EXPECT_EQ(CollatingWeight(127), 127);
  EXPECT_EQ(CollatingWeight(10), 10);
}

TEST_F(LocaleTest, SystemOrderKeepsLettersTogether) {
  ApplyEnvironmentFile("windows");
  EXPECT_LT(CollateCompare("a", "B"), 0);
  EXPECT_LT(CollateCompare("A", "b"), 0);
  EXPECT_LT(CollateCompare("b", "C"), 0);
  EXPECT_TRUE(IsLetter('\xE9'));
  EXPECT_EQ(ToUpper('\xE9'), 0xC9);

  // Needed because the case pairs taken over above would otherwise still make 0xE9 a letter below.
  ResetLocale();
  Apply("ZELCOLSEQ=WINDOWS\n");
  EXPECT_LT(CollateCompare("a", "B"), 0);
  EXPECT_FALSE(IsLetter('\xE9'));  // only the order was taken
}

TEST_F(LocaleTest, NamesTextsAndFlags) {
  Apply(
      "ZELMONTH=Januar,Februar,Maerz\n"
      "ZELMON=Jan Feb Mrz\n"
      "ZELAMPM=vorm,nachm\n"
      "ZELLFN=on\n"
      "ZELSYSTEMCHARSET=OEM\n"
      "ZELBUTTON=&Ja,&Nein\n");
  EXPECT_EQ(MonthName(1), "Januar");
  EXPECT_EQ(MonthName(3), "Maerz");
  EXPECT_EQ(MonthName(4), "April");
  EXPECT_EQ(MonthAbbreviation(3), "Mrz");
  // Only two characters of each text are kept.
  EXPECT_EQ(AmText(), "vo");
  EXPECT_EQ(PmText(), "na");
  EXPECT_TRUE(LongFileNames());
  EXPECT_EQ(SystemFontCharset(), "OEM");
  EXPECT_EQ(MessageText(kFirstButtonMessage), "&Ja");
  EXPECT_EQ(MessageText(kFirstButtonMessage + 1), "&Nein");
  EXPECT_EQ(MessageText(kFirstButtonMessage + 2), "&No");

  const int march_5 = DateFromParts(3, 5, 2004);
  EXPECT_EQ(Format(march_5, "@D4"), "Maerz  5, 2004       ");
  // MAE is the start of the full name in upper case, not the abbreviation Mrz, which serves @D8
  // below.
  EXPECT_EQ(Format(march_5, "@D3"), "MAE  5,2004");
  EXPECT_EQ(Format(TimeFromParts(13, 5, 0, 0), "@T3"), " 1:05na");
  EXPECT_EQ(DeformatText(CompilePicture("@D8"), " 5 Mrz 2004"), std::to_string(march_5));
}

TEST_F(LocaleTest, MessageOverridesAndEscapes) {
  Apply(
      "ZELMSG37=Datei nicht offen, bitte pruefen\n"
      "ZELMSG2=<65><66>\n"
      "ZELMSG3=a<<b<66x\n"
      "zelmsg4=not by weight\n"
      "ZELMSG5=\"quoted, with \"\"marks\"\"\" rest\n");
  // A message is one text, not a list, so the comma stays. Message 5 opens with a quote and
  // therefore ends at the closing one, dropping " rest".
  EXPECT_EQ(MessageText(37), "Datei nicht offen, bitte pruefen");
  EXPECT_EQ(MessageText(2), "AB");
  // "<<" stands for one '<'. "<66x" gives B, and the x is swallowed where the closing bracket
  // would be.
  EXPECT_EQ(MessageText(3), "a<bB");
  EXPECT_EQ(MessageText(4), "Too Many Open Files");
  EXPECT_EQ(MessageText(5), "quoted, with \"marks\"");
}

TEST_F(LocaleTest, FileSyntax) {
  Apply(
      "no equals sign here\n"
      " ZEL MONTH = One , \"Two Words\",Three   \t\r\n"
      "ZELMON=,Fb\n"
      "ZELAMPM=xx,yy\x1A\n"
      "ZELLFN=on\n");
  EXPECT_EQ(MonthName(1), "One");
  EXPECT_EQ(MonthName(2), "Two Words");
  EXPECT_EQ(MonthName(3), "Three");
  // An empty item overwrites the default with empty text, whereas items missing at the end of a
  // list leave their defaults alone.
  EXPECT_EQ(MonthAbbreviation(1), "");
  EXPECT_EQ(MonthAbbreviation(2), "Fb");
  EXPECT_EQ(AmText(), "xx");
  EXPECT_FALSE(LongFileNames());  // after the Ctrl-Z
}

TEST_F(LocaleTest, CaseTableAndDigraphs) {
  // The two ZELCASE lists pair up by position, upper case first. The literal is split before AE
  // because a hex escape takes in all hex digits that follow it.
  Apply("ZELCASE=\xC0\xC9Q,\xE0\xE9q\nZELDIGRAPH=\xDFss,\xC6" "AE\n");
  EXPECT_EQ(ToUpper('\xE0'), 0xC0);
  EXPECT_EQ(ToLower('\xC9'), 0xE9);
  EXPECT_TRUE(IsLetter('\xE9'));
  EXPECT_EQ(ToUpper('a'), 'A');
  EXPECT_EQ(CollateCompare("Stra\xDF" "e", "Strasse"), 0);
  EXPECT_LT(CollateCompare("\xC6", "AF"), 0);
  EXPECT_EQ(CollateCompare("\xC6", "ae", CaseMode::kIgnoreCase), 0);
  EXPECT_NE(CollateCompare("\xE6", "ae", CaseMode::kIgnoreCase), 0);

  Apply("ZELCASE=\xC0,\xE0\xE9\n");  // unequal lengths: ignored
  // The pair from the first file is still in force: applying another file adds to the tables and
  // does not start again from the defaults.
  EXPECT_EQ(ToUpper('\xE9'), 0xC9);
}

// The comparison spelled out: both texts expanded and cased in full, then
// weighed character by character with blanks after the shorter one.
int ReferenceCompare(std::string_view a, std::string_view b, CaseMode mode) {
  // Expanding comes before casing, so the letters out of a digraph are cased too: a character that
  // stands for "Ae" compares as "AE" when case is ignored.
  std::string left = ExpandDigraphs(a), right = ExpandDigraphs(b);
  if (mode == CaseMode::kIgnoreCase) {
    left = ToUpper(left);
    right = ToUpper(right);
  }
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const unsigned char l = i < left.size() ? left[i] : ' ';
    const unsigned char r = i < right.size() ? right[i] : ' ';
    if (CollatingWeight(l) != CollatingWeight(r)) return CollatingWeight(l) - CollatingWeight(r);
  }
  return 0;
}

// A short text of characters that matter: blanks, letters of both cases,
// control and high characters, digraph characters.
std::string RandomText(std::mt19937& random) {
  // The length is passed because the last character is a zero code, which would otherwise be left
  // out.
  static const std::string kAlphabet("  aAzZbB\t~_0\xC0\xE0\xC9\xE9\xDF\xC6\xFF\x80\0", 21);
  std::string text(random() % 7, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

// `text` changed in a way that often keeps it equal: blanks added, a case flipped.
std::string Variant(std::string text, std::mt19937& random) {
  switch (random() % 3) {
    case 0: return text + std::string(random() % 3, ' ');
    case 1:
      if (!text.empty()) {
        char& c = text[random() % text.size()];
        c = static_cast<char>(IsUpper(c) ? ToLower(c) : ToUpper(c));
      }
      return text;
    default: return RandomText(random);
  }
}

TEST_F(LocaleTest, CollateCompareMatchesTheSpelledOutComparison) {
  using detail::LocaleTables;
  std::mt19937 random(11);
  const std::vector<std::pair<const char*, std::function<void(LocaleTables&)>>> locales = {
      {"defaults", [](LocaleTables&) {}},
      {"system order and case pairs", [](LocaleTables&) { ApplyEnvironmentFile("WINDOWS"); }},
      {"random weights with ties, blank a lower-case letter",
       [&random](LocaleTables& tables) {
         // With only 40 possible weights, unlike characters often tie, and a tie must let the
         // comparison go on to the next character.
         for (auto& weight : tables.ansi_weights) weight = static_cast<unsigned char>(random() % 40);
         // Makes the blank the lower-case partner of the underscore. When case is ignored, a blank
         // inside a text then weighs as an underscore, while the padding after the shorter text
         // still weighs as a blank.
         detail::PairCase(tables, '_', ' ');
         detail::PairCase(tables, '\xC9', '\xE9');
       }},
      {"digraphs",
       [](LocaleTables& tables) {
         detail::PairCase(tables, '\xC0', '\xE0');
         tables.digraphs['\xDF'] = {0xDF, 's', 's'};
         tables.digraphs['\xC6'] = {0xC6, 'A', 'e'};
         // An expansion that ends in a blank and starts with a letter that itself has an
         // upper-case partner.
         tables.digraphs['\xFF'] = {0xFF, '\xE0', ' '};
       }},
  };
  for (const auto& [name, set_up] : locales) {
    ResetLocale();
    set_up(detail::Tables());
    for (int i = 0; i < 4000; ++i) {
      const std::string a = RandomText(random);
      const std::string b = Variant(a, random);
      for (CaseMode mode : {CaseMode::kSensitive, CaseMode::kIgnoreCase}) {
        // Compares the full result and not just its sign, so CollateCompare must return the
        // difference between the first two weights that differ.
        ASSERT_EQ(CollateCompare(a, b, mode), ReferenceCompare(a, b, mode))
            << name << " '" << a << "' '" << b << "' mode " << static_cast<int>(mode);
        ASSERT_EQ(CollateCompare(b, a, mode), ReferenceCompare(b, a, mode)) << name;
      }
    }
  }
}

TEST_F(LocaleTest, OemDataConvertsValuesButNotTheOrder) {
  // In the OEM code page 0x84 is a-umlaut, 0xE4 in the ANSI code page.
  Apply("ZELCHARSET=OEM\nZELMONTH=Jan,Feb,M<132>rz\nZELCOLSEQ=<132>a\n");
  EXPECT_EQ(DataCharacterSet(), CharacterSet::kOem);
  EXPECT_EQ(MonthName(3), "M\xE4rz");
  // Each code page gets its own swap. In OEM codes 0x84 and 'a' trade weights; in ANSI codes the
  // same letter is 0xE4, so there 0xE4 and 'a' trade.
  EXPECT_EQ(OemCollatingWeight(0x84), 'a');
  EXPECT_EQ(OemCollatingWeight('a'), 0x84);
  EXPECT_EQ(CollatingWeight(0xE4), 'a');
  EXPECT_EQ(CollatingWeight('a'), 0xE4);
  Apply("ZELCHARSET=ANSI\n");
  EXPECT_EQ(DataCharacterSet(), CharacterSet::kAnsi);
}

TEST_F(LocaleTest, MissingFileChangesNothing) {
  ApplyEnvironmentFile((dir_ / "absent.ENV").string());
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_TRUE(EnvironmentFilePath().ends_with(".ENV"));
}

std::map<std::string, std::string>& FakeSettings() {
  static std::map<std::string, std::string> settings;
  return settings;
}

std::optional<std::string> FakeSetting(std::string_view key) {
  auto found = FakeSettings().find(std::string(key));
  // An absent key must read as no value so that the defaults apply; the first case below has an
  // empty map and relies on this for all four pictures.
  if (found == FakeSettings().end()) return std::nullopt;
  return found->second;
}

struct SystemCase {
  std::map<std::string, std::string> settings;
  std::string short_date, long_date, short_time, long_time;
};

TEST_F(LocaleTest, SystemPicturesFromInternationalSettings) {
  const int jan5 = DateFromParts(1, 5, 2004);
  const int evening = TimeFromParts(21, 5, 7, 0);
  // A single d or M gives a blank-filled pair of places, so 5 shows as " 5", while dd gives "05".
  // The weekday dddd yields no text, and the comma and blank after it go too. Long month names are
  // padded to nine places, hence the blanks after the year.
  const SystemCase cases[] = {
      {{}, "01/05/04", "January 05, 2004  ", "09:05 PM", "09:05:07 PM"},
      {{{"sShortDate", "dd.MM.yyyy"}, {"sLongDate", "dddd, d. MMMM yyyy"}, {"iTime", "1"},
        {"sTime", "."}},
       "05.01.2004", " 5. January 2004  ", "21.05", "21.05.07"},
      {{{"sShortDate", "yyyy-M-d"}, {"sLongDate", "yyyy 'de' MMM d"}, {"iTLzero", "0"},
        {"s1159", "vm"}, {"s2359", "nm"}},
       "2004- 1- 5", "2004 de Jan  5", " 9:05 nm", " 9:05:07 nm"},
      {{{"sShortDate", "d/M/yy"}, {"sLongDate", "MM/dd/yy"}}, " 5/ 1/04", "01/05/04",
       "09:05 PM", "09:05:07 PM"},
  };
  for (const SystemCase& c : cases) {
    FakeSettings() = c.settings;
    detail::BuildSystemSettings(detail::Tables(), FakeSetting);
    EXPECT_EQ(Format(jan5, "@D17"), c.short_date) << c.short_date;
    EXPECT_EQ(Format(jan5, "@D18"), c.long_date) << c.long_date;
    EXPECT_EQ(Format(evening, "@T7"), c.short_time) << c.short_time;
    EXPECT_EQ(Format(evening, "@T8"), c.long_time) << c.long_time;
    EXPECT_EQ(DeformatText(CompilePicture("@D17"), c.short_date), std::to_string(jan5));
    EXPECT_EQ(DeformatText(CompilePicture("@T8"), c.long_time), std::to_string(evening));
  }
}

// Runs a copy of this test program from a temporary directory with an
// environment file beside it; the copy loads the locale and checks it.
TEST_F(LocaleTest, LoadLocaleReadsTheFileBesideTheProgram) {
  // The child runs this same test; the variable sends it into this branch, without which it would
  // start children of its own.
  if (std::getenv("NORVANE_LOCALE_CHILD") != nullptr) {
    LoadLocale();
    EXPECT_EQ(MonthName(1), "Eins");
    EXPECT_EQ(MessageText(37), "Nicht offen");
    return;
  }
  const fs::path program = dir_ / "program.bin";
  fs::copy_file("/proc/self/exe", program);
  std::ofstream(dir_ / "program.ENV") << "ZELMONTH=Eins\nZELMSG37=Nicht offen\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("NORVANE_LOCALE_CHILD", "1", 1);
    execl(program.c_str(), program.c_str(),
          "--gtest_filter=LocaleTest.LoadLocaleReadsTheFileBesideTheProgram", nullptr);
    // Reached only if execl fails. Leaving by _exit keeps the forked copy from carrying on with
    // the remaining tests, and 127 fails the parent's check for 0.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LocaleTest, LoadLocaleWithoutEnvironmentFileKeepsDefaults) {
  if (fs::exists(EnvironmentFilePath())) GTEST_SKIP() << "an environment file sits beside the tests";
  LoadLocale();
  EXPECT_GT(CollateCompare("a", "Z"), 0);
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_FALSE(SystemShortDateLayout().empty());
}

}  // namespace
}  // namespace norvane::views
