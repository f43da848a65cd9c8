#pragma once
// Numbers as strings of decimal digits, rounded on the digits as they are
// written rather than on the nearest binary value: display pictures and the
// stored packed decimals both round this way.

#include <string>

namespace norvane::views {

// Adds one to a string of decimal digits, lengthening it on a carry out of
// the first digit ("199" becomes "200", "99" becomes "100").
void IncrementDigits(std::string& digits);

}  // namespace norvane::views
