#pragma once
// What a view keeps of a file's rows, handed to the file's driver with the
// start of a sequence (SET..., RESET...; DriverCall::kept_rows). A driver
// that can test some of it where the rows are kept may leave out the rows
// that fail, so that fewer rows are read. The view still tests every row it
// is given, so a driver may test all of it, a part or nothing: a test it
// leaves out counts as true. The tree has no NOT (the view negates the
// comparisons themselves), so leaving a test out keeps more rows, never fewer.
//
// Values are constants of the moment the sequence starts. Texts compare as
// the view's evaluator compares them under the plain byte order: byte by
// byte, the shorter text padded with blanks (trailing blanks never count).
// `upper` tests the field upper-cased by the locale's case table
// (text/locale.h), not as it is stored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace norvane::drivers {

struct RowCondition {
  enum class Kind : std::uint8_t {
    kAll,      // every operand holds (none: no condition)
    kAny,      // at least one operand holds
    kCompare,  // field `test` value
    kBegins,   // the field's first text.size() characters equal the text
  };
  enum class Test : std::uint8_t { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

  Kind kind = Kind::kAll;
  std::vector<RowCondition> operands;  // kAll, kAny

  std::size_t field = 0;  // the field's number (from 0) in the declaration
  bool upper = false;
  Test test = Test::kEqual;
  bool is_text = false;   // the value is `text`, else `number`
  std::int64_t number = 0;
  std::string text;
};

}  // namespace norvane::drivers
