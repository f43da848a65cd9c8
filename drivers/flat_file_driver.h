#pragma once
// What the binary driver and the delimited-text driver share: a file that is
// a plain sequence of bytes, record pointers that are byte offsets plus 1, a
// next-read pointer for NEXT, whole-file operations by the file system, the
// nesting file lock, options sent as "KEYWORD" or "KEYWORD=value", and saved
// positions for GETSTATE. A derived driver says how a record is read from
// and written to the bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/driver.h"
#include "drivers/flat_file.h"
#include "drivers/record_fields.h"

namespace norvane::drivers {

struct FlatFileState : DriverFileState {
  FlatFile file;
  std::string full_name;                 // the name made absolute at OPEN
  std::vector<RecordElement> elements;   // the record's data elements
  std::vector<char> blank;               // the blank record image
  std::uint64_t current = 0;             // offset of the current record
  std::uint64_t next_read = 1;           // pointer NEXT reads at
  std::size_t moved = 0;                 // bytes of the last record transfer

  enum class Move { kOther, kSetFile, kSequential };
  Move last_move = Move::kOther;         // what positioned the file last

  struct Saved {
    std::uint64_t current, next_read;
    std::size_t moved;
    Move last_move;
    std::uint32_t state_bits;
    std::vector<char> record;
  };
  std::map<std::int32_t, Saved> saved;   // GETSTATE handles of this file
};

class FlatFileDriver : public Driver {
 public:
  using Driver::Driver;

  int Bind(const FileDeclaration& file, DriverFileState& state) override;
  int Perform(Operation operation, FileDeclaration& file, DriverFileState& state,
              DriverCall& call) override;

 protected:
  // Reads the record at `offset` into the record buffer, at most `limit`
  // bytes of it where the format has a length; sets `moved`. 33 when the
  // offset is at or beyond the end of the data.
  virtual int ReadRecord(FlatFileState& state, std::uint64_t offset, std::size_t limit) = 0;
  // Writes the record buffer (its first `length` bytes where the format has
  // a length) at `offset`, or at the end of the file when there is none, and
  // returns the offset written at in `written`; sets `moved`.
  virtual int WriteRecord(FlatFileState& state, std::optional<std::uint64_t> offset,
                          std::size_t length, std::uint64_t& written) = 0;
  // Handles a SEND option the common ones (FILEBUFFERS, QUICKSCAN) do not
  // know; false when the driver does not know it either.
  virtual bool SendOption(FlatFileState& state, std::string_view keyword,
                          std::optional<std::string_view> value, std::string& result);
  // The longest stretch of bytes one record occupies (sizes the buffer).
  virtual std::size_t RecordSpan(const FlatFileState& state) const;
  // EOF: no record follows the next-read pointer.
  virtual bool AtEnd(FlatFileState& state);
  // Driver-specific binding after the common part.
  virtual int BindRecord(const FileDeclaration& file, FlatFileState& state);

  // The options of the declaration's option text, each after a "/".
  void ApplyOptionText(FlatFileState& state);
  std::string Send(FlatFileState& state, std::string_view option);
  // Reads at `offset` and makes it the current record.
  int ReadAt(FlatFileState& state, std::uint64_t offset, std::size_t limit);
  // A copy of the record buffer as it goes to the file (string fields in the
  // OEM character set when the file has the OEM attribute).
  static std::vector<char> RecordForWriting(const FlatFileState& state);
  // Writes `bytes` at `offset`, or at the end of the file when there is none.
  static int WriteBytes(FlatFileState& state, std::optional<std::uint64_t> offset,
                        const char* bytes, std::size_t length, std::uint64_t& written);

 private:
  int Open(FlatFileState& state, std::int64_t mode);
  int Close(FlatFileState& state);
  int Write(Operation operation, FlatFileState& state, const DriverCall& call);
  int Read(Operation operation, FlatFileState& state, const DriverCall& call);
  int WholeFile(Operation operation, const FileDeclaration& file, FlatFileState& state,
                const DriverCall& call);
  int Position(Operation operation, FlatFileState& state, DriverCall& call);
  int Properties(Operation operation, const FileDeclaration& file, FlatFileState& state,
                 DriverCall& call);
  int SavedStates(Operation operation, FlatFileState& state, DriverCall& call);
};

// The operations both flat-file drivers answer, and the field types they accept.
std::vector<Operation> FlatFileOperations();
std::vector<FieldType> FlatFileFieldTypes();
// An option keyword compared without regard to case.
bool IsOptionKeyword(std::string_view text, std::string_view keyword);

// The 4-byte little-endian position text of a record pointer, and back.
std::string PointerPosition(std::uint64_t pointer);
std::uint64_t PositionPointer(std::string_view position);

}  // namespace norvane::drivers
