#pragma once
// Helpers shared by the window runtime tests.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ui/list_source.h"

namespace norvane::ui::testing {

// A queue of text rows that counts how often the list reads it. Cells show
// the picture they were asked for in front of the text ("@S10:4"), unless
// `plain`.
class RowsSource : public ListSource {
 public:
  explicit RowsSource(std::vector<std::vector<std::string>> rows, bool plain = false)
      : rows(std::move(rows)), plain(plain) {}
  int RowCount() const override { return static_cast<int>(rows.size()); }
  int FieldCount() const override { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
  std::string CellText(int row, int field, std::string_view picture) const override {
    ++reads;
    std::string text = rows.at(row - 1).at(field - 1);
    return picture.empty() || plain ? text : std::string(picture) + ":" + text;
  }
  long CellNumber(int row, int field) const override { return std::stol(rows.at(row - 1).at(field - 1)); }

  std::vector<std::vector<std::string>> rows;
  bool plain;
  mutable std::atomic<int> reads{0};
};

// A unique directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("norvane-ui-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace norvane::ui::testing
