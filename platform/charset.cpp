#include "platform/charset.h"

#include <array>
#include <tuple>

namespace norvane::platform {
namespace {

// Unicode of the ANSI code page (Windows-1252) from 0x80 to 0x9F. The five
// codes the code page leaves undefined map to the C1 control of the same
// number, so that every byte survives a trip through Unicode. 0xA0 to 0xFF
// are the Latin-1 characters of the same number.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Unicode of the OEM code page (437) from 0x80 to 0xFF. Codes below 0x80 are
// ASCII; the control codes stay control codes in conversions.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Base letters of U+00C0 to U+00FF and of U+0100 to U+017F, for the best fit
// of accented letters that a code page lacks ('?': no single base letter).
constexpr std::string_view kLatin1Bases = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?s"
                                          "aaaaaaaceeeeiiiidnooooo/ouuuuy?y";
constexpr std::string_view kLatinExtendedABases =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNn"
    "OoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatin1Bases.size() == 64 && kLatinExtendedABases.size() == 128);

struct Fallback {
  char32_t from;
  char32_t to;
};

// A look-alike for characters that a code page lacks, tried when the exact
// character is missing. Everything without an entry becomes '?'.
constexpr Fallback kFallbacks[] = {
    {0x00A0, ' '},    {0x00A1, '!'},    {0x00A2, 'c'},    {0x00A3, 'L'},
    {0x00A5, 'Y'},    {0x00A6, '|'},    {0x00A8, '"'},    {0x00A9, 'c'},
    {0x00AA, 'a'},    {0x00AB, '<'},    {0x00AC, '-'},    {0x00AD, '-'},
    {0x00AE, 'r'},    {0x00AF, '-'},    {0x00B0, 'o'},    {0x00B1, '+'},
    {0x00B2, '2'},    {0x00B3, '3'},    {0x00B4, '\''},   {0x00B5, 'u'},
    {0x00B7, '.'},    {0x00B8, ','},    {0x00B9, '1'},    {0x00BA, 'o'},
    {0x00BB, '>'},    {0x00F7, '/'},    {0x0192, 'f'},    {0x02C6, '^'},
    {0x02DC, '~'},    {0x0393, 'G'},    {0x0398, 'T'},    {0x03A3, 'S'},
    {0x03A6, 'F'},    {0x03A9, 'O'},    {0x03B1, 'a'},    {0x03B4, 'd'},
    {0x03B5, 'e'},    {0x03C0, 'p'},    {0x03C3, 's'},    {0x03C4, 't'},
    {0x03C6, 'f'},    {0x2013, '-'},    {0x2014, '-'},    {0x2018, '\''},
    {0x2019, '\''},   {0x201A, '\''},   {0x201B, '\''},   {0x201C, '"'},
    {0x201D, '"'},    {0x201E, '"'},    {0x2020, '+'},    {0x2021, '+'},
    {0x2022, 0x00B7}, {0x2026, '.'},    {0x2030, '%'},    {0x2039, '<'},
    {0x203A, '>'},    {0x207F, 'n'},    {0x20A7, 'P'},    {0x2219, 0x00B7},
    {0x221A, 'v'},    {0x221E, '8'},    {0x2229, 'n'},    {0x2248, '~'},
    {0x2261, '='},    {0x2264, '<'},    {0x2265, '>'},    {0x2310, 0x00AC},
};

char32_t LookAlike(char32_t c) {
  if (c >= 0x00C0 && c <= 0x00FF) return static_cast<char32_t>(kLatin1Bases[c - 0x00C0]);
  if (c >= 0x0100 && c <= 0x017F) return static_cast<char32_t>(kLatinExtendedABases[c - 0x0100]);
  if (c == 0x2500 || c == 0x2550) return '-';
  if (c == 0x2502 || c == 0x2551) return '|';
  if (c > 0x2500 && c < 0x2580) return '+';      // corners and junctions of boxes
  if (c >= 0x2580 && c <= 0x25A0) return '#';    // blocks and shades
  for (const Fallback& entry : kFallbacks) {
    if (entry.from == c) return entry.to;
  }
  return '?';
}

char32_t OemToUnicode(unsigned char c) { return c < 0x80 ? c : kOemHigh[c - 0x80]; }

// Reverse lookup of a code page given by its Unicode function; -1 when absent.
template <typename ToUnicode>
int ExactByte(char32_t c, ToUnicode to_unicode) {
  for (int byte = 0; byte < 256; ++byte) {
    if (to_unicode(static_cast<unsigned char>(byte)) == c) return byte;
  }
  return -1;
}

// The byte of `c` in a code page: the character itself, else its look-alike
// (which may need a second step, as for a bullet), else '?'.
template <typename ToUnicode>
unsigned char BestFitByte(char32_t c, ToUnicode to_unicode) {
  for (int step = 0; step < 3; ++step) {
    int byte = ExactByte(c, to_unicode);
    if (byte >= 0) return static_cast<unsigned char>(byte);
    c = LookAlike(c);
  }
  return '?';
}

using ByteTable = std::array<unsigned char, 256>;

template <typename Convert>
ByteTable BuildTable(Convert convert) {
  ByteTable table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = convert(static_cast<unsigned char>(byte));
  return table;
}

const ByteTable& AnsiToOemTable() {
  static const ByteTable table = BuildTable(
      [](unsigned char c) { return BestFitByte(AnsiToUnicode(c), OemToUnicode); });
  return table;
}

const ByteTable& OemToAnsiTable() {
  static const ByteTable table = BuildTable(
      [](unsigned char c) { return BestFitByte(OemToUnicode(c), AnsiToUnicode); });
  return table;
}

std::string MapBytes(std::string_view text, const ByteTable& table) {
  std::string result(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    result[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
  }
  return result;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {  // every ANSI character lies in the basic plane
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `pos` and advances past it. A malformed
// sequence yields U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                            : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 1) {
    ++pos;
    return lead;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t c = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return c;
}

// Case pairs of the ANSI code page beyond A-Z: Š Œ Ž Ÿ and À-Þ (without ×).
bool IsUpperLatin1(unsigned char c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }
bool IsLowerLatin1(unsigned char c) { return c >= 0xE0 && c <= 0xFE && c != 0xF7; }

// Letters beyond A-Z for the linguistic order: the upper-case form (or the
// only form), the base letter it sorts with and the accent that orders it
// among that letter's forms. Thorn and mu sort as letters of their own after z.
enum Accent { kNoAccent, kAcute, kGrave, kCircumflex, kRing, kDiaeresis, kTilde,
              kCedilla, kCaron, kStroke, kHook, kOrdinal, kLigature };
constexpr char kThorn = 'z' + 1;
constexpr char kMu = 'z' + 2;

struct LetterForm {
  unsigned char code;
  char base;
  Accent accent;
};

constexpr LetterForm kLetterForms[] = {
    {0xC0, 'a', kGrave},     {0xC1, 'a', kAcute},     {0xC2, 'a', kCircumflex},
    {0xC3, 'a', kTilde},     {0xC4, 'a', kDiaeresis}, {0xC5, 'a', kRing},
    {0xC6, 'a', kLigature},  {0xAA, 'a', kOrdinal},   {0xC7, 'c', kCedilla},
    {0xD0, 'd', kLigature},  {0xC8, 'e', kGrave},     {0xC9, 'e', kAcute},
    {0xCA, 'e', kCircumflex}, {0xCB, 'e', kDiaeresis}, {0x83, 'f', kHook},
    {0xCC, 'i', kGrave},     {0xCD, 'i', kAcute},     {0xCE, 'i', kCircumflex},
    {0xCF, 'i', kDiaeresis}, {0xD1, 'n', kTilde},     {0xD2, 'o', kGrave},
    {0xD3, 'o', kAcute},     {0xD4, 'o', kCircumflex}, {0xD5, 'o', kTilde},
    {0xD6, 'o', kDiaeresis}, {0xD8, 'o', kStroke},    {0xBA, 'o', kOrdinal},
    {0x8C, 'o', kLigature},  {0x8A, 's', kCaron},     {0xDF, 's', kLigature},
    {0xD9, 'u', kGrave},     {0xDA, 'u', kAcute},     {0xDB, 'u', kCircumflex},
    {0xDC, 'u', kDiaeresis}, {0xDD, 'y', kAcute},     {0x9F, 'y', kDiaeresis},
    {0x8E, 'z', kCaron},     {0xDE, kThorn, kNoAccent}, {0xB5, kMu, kNoAccent},
};

enum CharGroup { kControl, kPunctuation, kDigit, kLetter };

// Position of a character in the linguistic order, compared field by field;
// the code itself makes the order total.
using SortKey = std::tuple<int, int, int, int, int>;

SortKey LinguisticKey(unsigned char c) {
  bool upper = IsSystemUpper(c);
  if (c >= '0' && c <= '9') return {kDigit, c - '0', 0, 0, c};
  if (c == 0xB9) return {kDigit, 1, 1, 0, c};  // superscripts beside their digits
  if (c == 0xB2 || c == 0xB3) return {kDigit, c - 0xB0, 1, 0, c};
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    return {kLetter, SystemToLower(c), kNoAccent, upper, c};
  }
  unsigned char form = SystemToUpper(c);
  for (const LetterForm& letter : kLetterForms) {
    if (letter.code == form) return {kLetter, letter.base, letter.accent, upper, c};
  }
  bool undefined_in_code_page = c >= 0x80 && c < 0xA0 && AnsiToUnicode(c) == c;
  bool control = c < 0x20 || c == 0x7F || undefined_in_code_page;
  return {control ? kControl : kPunctuation, c, 0, 0, c};
}

}  // namespace

unsigned char AnsiToOem(unsigned char c) { return AnsiToOemTable()[c]; }
unsigned char OemToAnsi(unsigned char c) { return OemToAnsiTable()[c]; }
std::string AnsiToOem(std::string_view text) { return MapBytes(text, AnsiToOemTable()); }
std::string OemToAnsi(std::string_view text) { return MapBytes(text, OemToAnsiTable()); }

char32_t AnsiToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kAnsiHigh[c - 0x80];
  return c;
}

unsigned char UnicodeToAnsi(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  return BestFitByte(c, AnsiToUnicode);
}

std::string AnsiToUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) AppendUtf8(result, AnsiToUnicode(static_cast<unsigned char>(c)));
  return result;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    result.push_back(static_cast<char>(UnicodeToAnsi(NextCodePoint(text, pos))));
  }
  return result;
}

bool IsSystemUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
         IsUpperLatin1(c);
}

bool IsSystemLower(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E ||
         c == 0xB5 || c == 0xDF || IsLowerLatin1(c) || c == 0xFF;
}

bool IsSystemAlpha(unsigned char c) {
  return IsSystemUpper(c) || IsSystemLower(c) || c == 0xAA || c == 0xBA;
}

bool IsSystemDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char SystemToUpper(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || IsLowerLatin1(c)) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: case 0x9C: case 0x9E: return static_cast<unsigned char>(c - 0x10);
    case 0xFF: return 0x9F;
    default: return c;
  }
}

int SystemCompareChars(unsigned char a, unsigned char b) {
  SortKey key_a = LinguisticKey(a);
  SortKey key_b = LinguisticKey(b);
  return key_a < key_b ? -1 : key_b < key_a ? 1 : 0;
}

unsigned char SystemToLower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || IsUpperLatin1(c)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: case 0x8C: case 0x8E: return static_cast<unsigned char>(c + 0x10);
    case 0x9F: return 0xFF;
    default: return c;
  }
}

}  // namespace norvane::platform
