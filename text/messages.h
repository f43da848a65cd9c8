#pragma once
// The runtime's message texts: the program's string table (driver and
// operating-system errors, internal errors, expression errors, button
// captions) and the replacement texts set by the environment file.

#include <string>
#include <string_view>

namespace norvane::views {

// Button captions of message boxes are messages kFirstButtonMessage + k,
// k = 0 OK, 1 Yes, 2 No, 3 Abort, 4 Retry, 5 Ignore, 6 Cancel, 7 Help.
inline constexpr int kFirstButtonMessage = 32512;

// The override text when one is set, else the string-table text, else "".
std::string MessageText(int number);

void SetMessageOverride(int number, std::string text);
void ClearMessageOverrides();

// Lets another subsystem put its own range of texts into the string table.
void RegisterMessageText(int number, std::string text);

}  // namespace norvane::views
