/*
 * Lets a test set up a file declaration in code, send operations to a driver through its entry
 * function and compare the results with the bytes on disk. One object owns the name, options and
 * record buffer that the declaration points to, so it must stay in place while the file is used.
 * Each call replaces the previous call's results, while the error is read from shared state and
 * belongs to the latest call on whichever file made it. Byte-level helpers and a forked child
 * process complete the means to check a driver from outside.
 */
#pragma once
// A declared file in a fresh temporary directory, driven through one
// driver's entry point, for the tests of the flat-file drivers.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "tests/platform/temp_dir.h"

namespace norvane::drivers::testing {

using platform::testing::TempDir;

inline std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a comparison with "" does not prove
  // that the file exists.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are written out
  // before a driver opens the file. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// One declaration bound to `entry`, with its record buffer and name.
class DeclaredFile {
 public:
  DeclaredFile(DriverEntry entry, std::string name, std::uint32_t record_length)
      : name_(std::move(name)), record_(record_length, '\0') {
    file.driver = entry;
    // The declaration keeps pointers into this object's own strings and buffer. Moving the object
    // could leave them dangling, which is why tests hold it by unique_ptr.
    file.name = {name_.c_str(), -1};
    file.record_length = record_length;
    file.record = record_.data();
    file.attributes = kDeclCreate;
  }
  ~DeclaredFile() {
    // Runs before the members are destroyed, so the driver can still use the name and the record
    // while closing.
    if (file.state && file.state->has(kOpen)) Call(Operation::kCLOSE);
  }

  void SetOptions(std::string options) {
    options_ = std::move(options);
    // Taken again after each assignment, because the string may have moved its characters.
    file.options = {options_.c_str(), -1};
  }
  // A field of the record; the first call adds the group covering the record.
  void AddField(FieldType type, std::uint32_t offset, std::uint32_t size,
                std::vector<std::uint32_t> dimensions = {}, std::uint8_t places = 0) {
    if (file.fields.empty()) {
      FieldDeclaration group;
      group.type = FieldType::kGroup;
      group.size = file.record_length;
      file.fields.push_back(group);
    }
    FieldDeclaration field;
    field.type = type;
    field.offset = offset;
    field.size = size;
    field.dimensions = std::move(dimensions);
    field.decimal_places = places;
    file.fields.push_back(field);
    // The group is the first field and must count the fields that follow it.
    ++file.fields.front().group_fields;
  }

  std::int32_t Call(Operation operation, std::vector<std::int64_t> numbers = {},
                    std::vector<std::string> texts = {}) {
    // Clears the last results too. A test that needs call.text later has to copy it before the
    // next call.
    call = DriverCall{};
    call.numbers = std::move(numbers);
    call.texts = std::move(texts);
    return file.driver(operation, file, call);
  }
  int Error() const { return CurrentError().code; }
  void Expect(Operation operation, int error, std::vector<std::int64_t> numbers = {},
              std::vector<std::string> texts = {}) {
    Call(operation, std::move(numbers), std::move(texts));
    EXPECT_EQ(Error(), error) << OperationName(operation);
  }

  char* record() { return record_.data(); }
  std::string Record() const { return std::string(record_.begin(), record_.end()); }
  void SetRecord(const std::string& bytes) {
    // Short text is padded with blanks over the whole record, numeric fields included, and longer
    // text is cut off. A LONG not covered by the text therefore holds blanks, not 0.
    std::fill(record_.begin(), record_.end(), ' ');
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), record_.size()), record_.begin());
  }
  const std::string& path() const { return name_; }

  FileDeclaration file;
  DriverCall call;

 private:
  std::string name_;
  std::string options_;
  std::vector<char> record_;
};

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int InChildProcess(Body body) {
  const pid_t child = fork();
  // _exit skips exit handlers and static destructors inherited from the test program. Only the low
  // 8 bits of the result reach the parent, and a child that is killed gives -1.
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace norvane::drivers::testing
