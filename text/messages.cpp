/*
 * Finds the text for a message number by trying three sources in turn: the override map, the
 * operating system's error texts for a fixed range of numbers, and the string table. Both maps are
 * function-local statics, created on first use; the string table starts filled from the constant
 * arrays, the overrides start empty. Because overrides live in their own map, clearing them brings
 * the underlying texts back, whereas a registered text replaces the table entry itself.
 */
#include "text/messages.h"

#include <map>
#include <utility>

#include "platform/os_error.h"

namespace norvane::views {
namespace {

// Messages 301 to 391 stand for operating-system errors 1 to 91: MessageText subtracts 300, so 302
// asks for error 2.
constexpr int kFirstOsMessage = 301;
constexpr int kLastOsMessage = 391;

struct TableEntry {
  int number;
  const char* text;
};

// Error codes posted by the drivers.
constexpr TableEntry kDriverErrors[] = {
    {2, "File Not Found"},
    {3, "Path Not Found"},
    {4, "Too Many Open Files"},
    {5, "Access Denied"},
    {7, "Memory Corrupted"},
    {8, "Insufficient Memory"},
    {30, "Entry Not Found"},
    {32, "File Is Already Locked"},
    {33, "Record Not Available"},
    {35, "Record Not Found"},
    {36, "Invalid Data File"},
    {37, "File Not Open"},
    {38, "Invalid Key File"},
    {40, "Creates Duplicate Key"},
    {43, "Record Is Already Held"},
    {45, "Invalid Filename"},
    {46, "Key File Must Be Rebuilt"},
    {47, "Invalid Record Declaration"},
    {48, "Unable To Log Transaction"},
    {52, "File Already Open"},
    {53, "Invalid Zelant File"},
    {54, "No Create Attribute"},
    {55, "File Must Be Shared"},
    {56, "LOGOUT Already Active"},
    {57, "Invalid Memo File"},
    {63, "Exclusive Access Required"},
    {64, "Sharing Violation"},
    {65, "Unable To ROLLBACK Transaction"},
    {73, "Memo File Missing"},
    {75, "Invalid Field Type Descriptor"},
    {76, "Invalid Index String"},
    {77, "Unable To Access Index"},
    {78, "Invalid Number Of Parameters "},
    {79, "Unsupported Data Type In File"},
    {80, "Unsupported File Driver Function"},
    {81, "Unknown Error Posted"},
    {88, "Invalid Key Length"},
    {89, "Record Changed By Another Station"},
    {90, "File System Error"},
    {91, "LOGOUT Not Active"},
    {92, "BUILD In Progress"},
    {93, "BUILD Cancelled"},
    {95, "Server Not Found"},
    {96, "Remote Object Not Found"},
};

// Errors of the expression evaluator.
constexpr TableEntry kExpressionErrors[] = {
    {800, "Invalid expression for EVALUATE"},
    {801, "No BIND on variable"},
    {802, "Mismatched PUSHSCOPE/POPSCOPE"},
};

// Captions of message-box buttons, in the order of kFirstButtonMessage + k.
constexpr const char* kButtonCaptions[] = {
    "&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help",
};

// Numbers 501 to 515. The text counts from 1 and is padded to two digits: 501 is "Internal error
// 01", 510 is "Internal error 10".
constexpr int kFirstInternalError = 501;
constexpr int kInternalErrorCount = 15;

// emplace keeps the first text if a number occurs twice, so the ranges of the arrays have to stay
// disjoint.
std::map<int, std::string> BuildStringTable() {
  std::map<int, std::string> table;
  for (const TableEntry& entry : kDriverErrors) table.emplace(entry.number, entry.text);
  for (const TableEntry& entry : kExpressionErrors) table.emplace(entry.number, entry.text);
  for (int k = 1; k <= kInternalErrorCount; ++k) {
    table.emplace(kFirstInternalError + k - 1,
                  std::string("Internal error ") + (k < 10 ? "0" : "") + std::to_string(k));
  }
  // A caption's place in the array decides its number: "&OK" becomes 32512 and "&Help" 32519.
  int button = kFirstButtonMessage;
  for (const char* caption : kButtonCaptions) table.emplace(button++, caption);
  return table;
}

std::map<int, std::string>& StringTable() {
  static std::map<int, std::string> table = BuildStringTable();
  return table;
}

std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

}  // namespace

std::string MessageText(int number) {
  // An override set to an empty text still counts as found and hides the text below it.
  if (auto found = Overrides().find(number); found != Overrides().end()) return found->second;
  // Checked before the table, so within this range only an override can replace the system's text.
  if (number >= kFirstOsMessage && number <= kLastOsMessage)
    return std::string(platform::OsErrorText(number - 300));
  if (auto found = StringTable().find(number); found != StringTable().end()) return found->second;
  return {};
}

void SetMessageOverride(int number, std::string text) { Overrides()[number] = std::move(text); }

void ClearMessageOverrides() { Overrides().clear(); }

void RegisterMessageText(int number, std::string text) {
  StringTable()[number] = std::move(text);
}

}  // namespace norvane::views
