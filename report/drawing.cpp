/*
 * Computes the rows an operation covers, moves it and rewrites its page number. ShiftPageNumber
 * goes through ShowPageNumber, so marker and text change together.
 */
#include "report/drawing.h"

#include <algorithm>
#include <string>

#include "text/pictures.h"

namespace norvane::report {

int DrawOp::Top() const { return std::min(y1, y2); }

int DrawOp::Bottom() const {
  int bottom = std::max(y1, y2);
  // A level line at y 10 with pen width 3 ends at 13; width 0 still takes one row.
  return kind == OpKind::kLine ? bottom + std::max(1, pen.width) : bottom;
}

void DrawOp::Move(int dx, int dy) {
  x1 += dx, x2 += dx;
  y1 += dy, y2 += dy;
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

void ShowPageNumber(DrawOp& op, int page) {
  if (!op.has_marker) return;
  op.marker.page = page;
  std::string shown = views::FormatValue(views::CompilePicture(op.marker.picture), std::to_string(page));
  op.text = TrimBlanks(shown);
}

void ShiftPageNumber(DrawOp& op, int from, int by) {
  // With `from` 3 and `by` 2, page 5 becomes 7 and page 2 stays.
  if (op.has_marker && op.marker.page >= from) ShowPageNumber(op, op.marker.page + by);
}

}  // namespace norvane::report
