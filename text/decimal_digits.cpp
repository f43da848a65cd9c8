/*
 * Adds one to decimal text, carrying from the last digit; empty text becomes "1".
 */
#include "text/decimal_digits.h"

namespace norvane::views {

void IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace norvane::views
