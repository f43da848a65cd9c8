// Any delimited text file, read with any driver options, must give records
// or errors without a crash or a hang. The first line of the input is the
// option string, the rest the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/basic_driver.h"
#include "drivers/declaration.h"
#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "tests/fuzz/scratch_file.h"
#include "tests/fuzz/fuzz_fields.h"

namespace {

using norvane::drivers::DriverCall;
using norvane::drivers::FieldDeclaration;
using norvane::drivers::FieldType;
using norvane::drivers::FileDeclaration;
using norvane::drivers::Operation;

const std::string& ScratchPath() {
  static const norvane::fuzz::ScratchFile file("basic", ".csv");
  return file.path();
}

using norvane::fuzz::Field;

// A record of a LONG, a STRING(12), a REAL, a DECIMAL(7,2), a DATE and a BYTE.
struct Declared {
  std::vector<char> record = std::vector<char>(38);
  FileDeclaration file;

  explicit Declared(const std::string& options) : options_(options) {
    file.driver = &norvane::drivers::BasicDriverEntry;
    file.name = {ScratchPath().c_str(), -1};
    file.options = {options_.c_str(), -1};
    file.record_length = static_cast<std::uint32_t>(record.size());
    file.record = record.data();
    FieldDeclaration group = Field(FieldType::kGroup, 0, file.record_length);
    group.group_fields = 6;
    file.fields = {group,
                   Field(FieldType::kLong, 0, 4),
                   Field(FieldType::kString, 4, 12),
                   Field(FieldType::kReal, 16, 8),
                   Field(FieldType::kDecimal, 24, 4, "", 2),
                   Field(FieldType::kDate, 28, 4),
                   Field(FieldType::kByte, 32, 1)};
  }

  std::int32_t Call(Operation operation, std::vector<std::int64_t> numbers = {}) {
    DriverCall call;
    call.numbers = std::move(numbers);
    return file.driver(operation, file, call);
  }

 private:
  std::string options_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\n');
  std::string options(input.substr(0, end == std::string_view::npos ? 0 : end));
  std::string_view contents = end == std::string_view::npos ? input : input.substr(end + 1);

  if (!norvane::fuzz::WriteScratch(ScratchPath(), contents)) return 0;

  Declared declared(options);
  declared.Call(Operation::kOPEN, {0x40});
  if (norvane::drivers::CurrentError().code == 0) {
    declared.Call(Operation::kSETfile);
    // Every record takes at least one byte, so this bounds the walk.
    for (std::size_t i = 0; i <= contents.size(); ++i) {
      declared.Call(Operation::kNEXT);
      if (norvane::drivers::CurrentError().code != 0) break;
    }
    declared.Call(Operation::kCLOSE);
  }
  return 0;
}
