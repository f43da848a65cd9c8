#pragma once
// The program's help texts, shown by the frame's help menu.

#include <string>

namespace norvane::app {

std::string HelpContents();
std::string HelpSearch();
std::string HelpOnHelp();

}  // namespace norvane::app
