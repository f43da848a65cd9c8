#pragma once
// The one kind of formula the workbook writer writes as a formula: a sum over
// a range (=SUM(A1:B3)) or over a list of cells (=SUM(A1,C2,E3)). A text is
// recognised by the runtime's pattern matching; each reference is an
// optional column letter and a row of one to three digits. Its tokens are
// the worksheet's parsed form: relative references, rows and columns from 0.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::sheet {

// A list sum takes at most this many cells.
inline constexpr std::size_t kMaxSumReferences = 19;

struct CellReference {
  int row = 0;     // from 0
  int column = 0;  // from 0
  bool operator==(const CellReference&) const = default;
};

struct SumFormula {
  bool range = false;                     // A1:B3; otherwise a list
  std::vector<CellReference> references;  // the two corners of a range
};

// The sum `text` stands for in a cell of `own_column` (from 1), which a
// reference without a letter refers to; nothing when the text is no sum
// the writer can express (another function, two column letters, row 0,
// 20 or more cells).
std::optional<SumFormula> ParseSumFormula(std::string_view text, int own_column);

// The formula's tokens: tArea and tAttr(sum) for a range; tRef per cell and
// tFuncVarV SUM for a list.
std::string SumTokens(const SumFormula& formula);

}  // namespace norvane::sheet
