/*
 * Treats a file as raw bytes and moves record-sized blocks between it and the record buffer. Most
 * operations run in the flat-file base class, which calls back into the read and write methods
 * here; stepping backwards and counting records are handled in this driver, as both need only the
 * record length and byte offsets. Stepping back depends on the last move and the read pointer kept
 * in the file's state.
 */
#include "drivers/dos_driver.h"

#include <algorithm>
#include <cstring>

#include "drivers/error_codes.h"
#include "drivers/flat_file_driver.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

class DosDriver : public FlatFileDriver {
 public:
  DosDriver() : FlatFileDriver(DosDescriptor()) {}

  std::unique_ptr<DriverFileState> NewState() override { return std::make_unique<FlatFileState>(); }

  int Perform(Operation operation, FileDeclaration& file, DriverFileState& base,
              DriverCall& call) override {
    auto& state = static_cast<FlatFileState&>(base);
    if (operation == Op::kPREVIOUS) return Previous(state);
    if (operation == Op::kRECORDSfile) {
      // Integer division leaves out a partial block at the end: 250 bytes with a record length of
      // 100 count as 2. A zero length gives 0 instead of a division by zero.
      call.result = state.record_length
                        ? static_cast<std::int32_t>(state.file.Size() / state.record_length)
                        : 0;
      return 0;
    }
    return FlatFileDriver::Perform(operation, file, state, call);
  }

 protected:
  int ReadRecord(FlatFileState& state, std::uint64_t offset, std::size_t limit) override {
    if (offset >= state.file.Size()) return error::kRecordNotAvailable;
    // A read near the end of the file may deliver fewer bytes than asked for. With 50 of 100 bytes
    // left, the second half of the buffer stays blank and moved becomes 50.
    std::copy(state.blank.begin(), state.blank.end(), state.record);
    std::size_t got = 0;
    if (state.file.Read(offset, state.record, limit, got)) return error::kAccessDenied;
    if (state.oem()) ConvertStringElements(state.elements, state.record, false);
    state.moved = got;
    return 0;
  }

  int WriteRecord(FlatFileState& state, std::optional<std::uint64_t> offset, std::size_t length,
                  std::uint64_t& written) override {
    const std::vector<char> record = RecordForWriting(state);
    // The number of bytes written is the caller's length, which must not exceed the size of the
    // record copy.
    return WriteBytes(state, offset, record.data(), length, written);
  }

 private:
  // Right after SETfile the last whole record; after a sequential read the
  // record-length block that ends just before the current record; otherwise
  // the record at the next-read pointer.
  int Previous(FlatFileState& state) {
    const std::uint64_t length = state.record_length;
    std::uint64_t offset = 0;
    switch (state.last_move) {
      case FlatFileState::Move::kSetFile: {
        const std::uint64_t size = state.file.Size();
        if (length == 0 || size < length) return error::kRecordNotAvailable;
        offset = size - length;
        break;
      }
      case FlatFileState::Move::kSequential:
        // Fewer bytes before the current record than one record length means there is no previous
        // one; the test also keeps the unsigned subtraction below from wrapping.
        if (state.current < length || length == 0) return error::kRecordNotAvailable;
        offset = state.current - length;
        break;
      case FlatFileState::Move::kOther:
        // The pointer is an offset plus 1, so 0 means no position and 201 means offset 200.
        if (state.next_read == 0) return error::kRecordNotAvailable;
        offset = state.next_read - 1;
        break;
    }
    // On failure the read pointer and last move are not updated here.
    if (int error = ReadAt(state, offset, state.record_length)) return error;
    // The pointer is set past the record just read: current 100 and 100 bytes moved give 201.
    state.next_read = state.current + state.moved + 1;
    // Marks the move as sequential so that a repeated PREVIOUS steps back from this record; after
    // SETfile it would otherwise return the last record again.
    state.last_move = FlatFileState::Move::kSequential;
    return 0;
  }
};

}  // namespace

const DriverDescriptor& DosDescriptor() {
  static const DriverDescriptor descriptor = [] {
    // Works on a copy of the shared list. The two operations added must match those that Perform
    // handles itself.
    std::vector<Operation> operations = FlatFileOperations();
    operations.push_back(Op::kPREVIOUS);
    operations.push_back(Op::kRECORDSfile);
    return DriverDescriptor{"DOS", operations, FlatFileFieldTypes(), "DOS (Binary)", &DosDriverEntry};
  }();
  return descriptor;
}

std::int32_t DosDriverEntry(Operation operation, FileDeclaration& file, DriverCall& call) {
  // One driver object serves every DOS file; what belongs to a single file is kept in the state
  // that NewState creates.
  static DosDriver driver;
  return RunDriverCall(driver, operation, file, call);
}

}  // namespace norvane::drivers
