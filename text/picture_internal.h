#pragma once
// Shared between the picture units: compiling the calendar layouts, and the
// formatting and deformatting of each kind of picture.

#include <string>
#include <string_view>

#include "text/pictures.h"

namespace norvane::views::detail {

// The layout of date picture 1-18 or time picture 1-8 in the layout
// notation of locale.h.
std::string DateLayout(int picture_number);
std::string TimeLayout(int picture_number);
// Appends the positions of a layout; `fill` (0 for none) replaces the fill of
// every date or time digit, `separator` (0 for none) every separator.
void AppendLayoutPositions(Picture& picture, std::string_view layout, char fill, char separator);

std::string FormatNumeric(const Picture& picture, std::string_view value);
std::string FormatScientific(const Picture& picture, std::string_view value);
std::string FormatPattern(const Picture& picture, std::string_view value);
std::string FormatKeyIn(const Picture& picture, std::string_view value);
std::string FormatDate(const Picture& picture, std::string_view value);
std::string FormatTime(const Picture& picture, std::string_view value);

std::string DeformatNumber(const Picture& picture, std::string_view text);
std::string DeformatPattern(const Picture& picture, std::string_view text);
std::string DeformatString(std::string_view text);
std::string DeformatDate(const Picture& picture, std::string_view text);
std::string DeformatTime(const Picture& picture, std::string_view text);

// The integer at the start of a value text (leading blanks skipped), 0 when none.
long long LeadingInteger(std::string_view value);

}  // namespace norvane::views::detail
