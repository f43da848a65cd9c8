#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/os_error.h"
#include "tests/platform/temp_dir.h"

namespace norvane::platform {
namespace {

using testing::TempDir;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class FileTest : public ::testing::Test {
 protected:
  std::unique_ptr<File> OpenOrFail(const std::string& name, unsigned mode, Create create = Create::kNo) {
    std::unique_ptr<File> file;
    EXPECT_EQ(File::Open(name, mode, create, file), kOsOk) << name;
    return file;
  }
  TempDir dir_;
};

TEST_F(FileTest, WritesAndReadsAtOffsetsAndGrowsTheFile) {
  auto file = OpenOrFail(dir_ / "data.bin", kAccessReadWrite, Create::kAlways);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Write(10, "abc", 3), kOsOk);
  std::uint64_t size = 0;
  ASSERT_EQ(file->Size(size), kOsOk);
  EXPECT_EQ(size, 13u);

  char buffer[20] = {};
  std::size_t got = 0;
  ASSERT_EQ(file->Read(8, buffer, sizeof buffer, got), kOsOk);
  EXPECT_EQ(got, 5u);  // short at the end of the file
  EXPECT_EQ(std::string(buffer, got), std::string("\0\0abc", 5));
  ASSERT_EQ(file->Read(100, buffer, sizeof buffer, got), kOsOk);
  EXPECT_EQ(got, 0u);

  ASSERT_EQ(file->SetSize(11), kOsOk);
  ASSERT_EQ(file->Flush(), kOsOk);
  EXPECT_EQ(Contents(dir_ / "data.bin"), std::string(10, '\0') + "a");
}

TEST_F(FileTest, CreateModes) {
  std::string path = dir_ / "f.txt";
  std::unique_ptr<File> file;
  EXPECT_EQ(File::Open(path, kAccessRead, Create::kNo, file), kOsFileNotFound);
  EXPECT_EQ(LastOsError(), kOsFileNotFound);
  EXPECT_EQ(File::Open(dir_ / "missing/f.txt", kAccessRead, Create::kIfMissing, file), kOsPathNotFound);

  WriteText(path, "keep");
  file = OpenOrFail(path, kAccessReadWrite, Create::kIfMissing);
  file.reset();
  EXPECT_EQ(Contents(path), "keep");
  file = OpenOrFail(path, kAccessReadWrite, Create::kAlways);
  file.reset();
  EXPECT_EQ(Contents(path), "");
}

TEST_F(FileTest, AccessModesAreEnforced) {
  std::string path = dir_ / "f.txt";
  WriteText(path, "text");
  auto reader = OpenOrFail(path, kAccessRead | kShareDenyNone);
  EXPECT_EQ(reader->Write(0, "x", 1), kOsAccessDenied);
  EXPECT_EQ(reader->SetSize(0), kOsAccessDenied);
  auto writer = OpenOrFail(path, kAccessWrite | kShareDenyNone);
  char c;
  std::size_t got;
  EXPECT_EQ(writer->Read(0, &c, 1, got), kOsAccessDenied);
  std::unique_ptr<File> file;
  EXPECT_EQ(File::Open(path, 3, Create::kNo, file), kOsInvalidAccess);
  EXPECT_EQ(File::Open(dir_.path(), kAccessRead, Create::kNo, file), kOsAccessDenied);
}

}  // namespace
}  // namespace norvane::platform
