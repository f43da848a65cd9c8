#include "drivers/flat_file_driver.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "platform/names.h"
#include "platform/os_error.h"
#include "platform/text_rules.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

constexpr std::size_t kLongestName = 259;
constexpr std::size_t kBufferUnit = 512;
constexpr std::size_t kBufferDenyNone = 512;
constexpr std::size_t kBufferDenyOthers = 1024;

std::string_view Trim(std::string_view text) { return platform::Trim(text, " \t"); }

bool DeniesOthers(std::int64_t mode) {
  const std::int64_t sharing = mode & platform::kShareMask;
  return sharing == platform::kShareDenyAll || sharing == platform::kShareDenyWrite ||
         sharing == platform::kShareDenyRead;
}

std::size_t Clamp(std::int64_t length, std::size_t limit) {
  // Clamped while still signed: -1 becomes 0 rather than a huge size_t, and 300 with a limit of
  // 100 becomes 100.
  return static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, static_cast<std::int64_t>(limit)));
}

std::int32_t NewStateHandle() {
  // One counter serves all files, and the atomic increment gives concurrent callers different
  // numbers. A handle of one file is therefore not found in another file's saved map.
  static std::atomic<std::int32_t> next{1};
  return next++;
}

// The driver error of a failed remove, copy or rename.
int FileSystemError(int os_error) {
  if (os_error == platform::kOsFileNotFound || os_error == platform::kOsPathNotFound)
    return os_error;
  return error::kAccessDenied;
}

// The destination of COPY and RENAME: a name ending in "\", "/" or ":"
// receives the file under its own name.
std::string Destination(std::string_view text, const std::string& source) {
  std::string destination(Trim(text));
  if (!destination.empty() && std::string_view("\\/:").find(destination.back()) != std::string_view::npos) {
    // Source C:/data/a.dat with destination D:/out/ gives D:/out/a.dat; a source without a
    // separator is appended whole.
    const auto slash = source.find_last_of("\\/:");
    destination += slash == std::string::npos ? source : source.substr(slash + 1);
  }
  return destination;
}

}  // namespace

bool IsOptionKeyword(std::string_view text, std::string_view keyword) {
  // Only text is upper-cased, so keyword must be given in capitals. The four-iterator form makes
  // different lengths unequal, and the cast matters because toupper is undefined for negative char
  // values.
  return std::equal(text.begin(), text.end(), keyword.begin(), keyword.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
}

std::vector<Operation> FlatFileOperations() {
  return {Op::kADD, Op::kAPPEND, Op::kCLOSE, Op::kCOPY, Op::kCREATE, Op::kEMPTY, Op::kEOF,
          Op::kGETfileptr, Op::kLOCKfile, Op::kLOCKfilesec, Op::kNAME, Op::kNEXT, Op::kOPEN,
          Op::kPOINTERfile, Op::kFLUSH, Op::kPUT, Op::kREMOVE, Op::kRENAME, Op::kSETfile,
          Op::kSETfileptr, Op::kSHARE, Op::kUNLOCK, Op::kADDfilelen, Op::kBYTES,
          Op::kGETfileptrlen, Op::kPUTfileptr, Op::kPUTfileptrlen, Op::kAPPENDlen, Op::kSEND,
          Op::kPOSITIONfile, Op::kRESETfile, Op::kREGETfile, Op::kSET_PROPERTY,
          Op::kGET_PROPERTY, Op::kGETSTATE, Op::kRESTORESTATE, Op::kFREESTATE};
}

std::vector<FieldType> FlatFileFieldTypes() {
  using FT = FieldType;
  return {FT::kByte, FT::kShort, FT::kUShort, FT::kDate, FT::kTime, FT::kLong,
          FT::kULong, FT::kSReal, FT::kReal, FT::kDecimal, FT::kPDecimal, FT::kBFloat4,
          FT::kBFloat8, FT::kString, FT::kCString, FT::kPString, FT::kGroup, FT::kArray};
}

std::string PointerPosition(std::uint64_t pointer) {
  std::string text(4, '\0');
  // Low byte first: pointer 259 becomes the bytes 3, 1, 0, 0. Bits above the lowest 32 are not
  // stored.
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((pointer >> (8 * i)) & 0xFF);
  return text;
}

std::uint64_t PositionPointer(std::string_view position) {
  std::uint64_t pointer = 0;
  // Missing bytes count as zero, so the two bytes 3, 1 give 259 and an empty text gives 0. The
  // unsigned char cast keeps bytes from 128 up from sign-extending into the higher ones.
  for (std::size_t i = 0; i < 4 && i < position.size(); ++i)
    pointer |= std::uint64_t(static_cast<unsigned char>(position[i])) << (8 * i);
  return pointer;
}

int FlatFileDriver::Bind(const FileDeclaration& file, DriverFileState& base) {
  auto& state = static_cast<FlatFileState&>(base);
  // Both checks come before anything is stored, so a rejected declaration leaves elements and
  // blank as they were. BindRecord runs last and can rely on both.
  if (int error = CheckFieldTypes(file, descriptor())) return error;
  if (int error = CheckRecordLayout(file)) return error;
  state.elements = RecordElements(file.fields);
  state.blank = BlankRecord(state.elements, file.record_length);
  return BindRecord(file, state);
}

int FlatFileDriver::BindRecord(const FileDeclaration&, FlatFileState&) { return 0; }

std::size_t FlatFileDriver::RecordSpan(const FlatFileState& state) const {
  return state.record_length;
}

bool FlatFileDriver::AtEnd(FlatFileState& state) {
  // Pointer 0 counts as the end. In a file of 100 bytes, pointer 100 still has offset 99 to read,
  // and pointer 101 is at the end.
  return state.next_read == 0 || state.next_read - 1 >= state.file.Size();
}

bool FlatFileDriver::SendOption(FlatFileState&, std::string_view, std::optional<std::string_view>,
                                std::string&) {
  return false;
}

std::string FlatFileDriver::Send(FlatFileState& state, std::string_view option) {
  option = Trim(option);
  const auto equals = option.find('=');
  const std::string_view keyword = Trim(option.substr(0, equals));
  // An absent value asks, a present one sets: FILEBUFFERS alone reports the size, FILEBUFFERS=8
  // changes it and then reports it. Only the first equals sign splits, so later ones belong to the
  // value.
  std::optional<std::string_view> value;
  if (equals != std::string_view::npos) value = Trim(option.substr(equals + 1));

  std::string result;
  if (IsOptionKeyword(keyword, "FILEBUFFERS")) {
    if (value) {
      // from_chars leaves units at 0 when the value does not start with a number, and max then
      // picks the record span. The size requested is thus at least one record; FILEBUFFERS=8 asks
      // for 4096 bytes if a record is no longer than that.
      std::size_t units = 0;
      std::from_chars(value->data(), value->data() + value->size(), units);
      state.file.set_buffer_size(std::max(units * kBufferUnit, RecordSpan(state)));
    }
    result = std::to_string(state.file.buffer_size());
  } else if (IsOptionKeyword(keyword, "QUICKSCAN")) {
    if (value) state.file.set_quickscan(IsOptionKeyword(*value, "ON"));
    result = state.file.quickscan() ? "ON" : "OFF";
  } else {
    SendOption(state, keyword, value, result);
  }
  return result;
}

void FlatFileDriver::ApplyOptionText(FlatFileState& state) {
  std::string_view text = state.options;
  // Text before the first slash is skipped, and a value cannot contain one. For
  // /FILEBUFFERS=8/QUICKSCAN=ON the loop sends FILEBUFFERS=8, then QUICKSCAN=ON. The view points
  // into state.options, so a SendOption override must not change that text.
  for (auto slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/')) {
    text.remove_prefix(slash + 1);
    Send(state, text.substr(0, text.find('/')));
  }
}

int FlatFileDriver::Perform(Operation operation, FileDeclaration& file, DriverFileState& base,
                            DriverCall& call) {
  auto& state = static_cast<FlatFileState&>(base);
  switch (operation) {
    case Op::kOPEN:
    case Op::kSHARE: return Open(state, call.Number(0));
    case Op::kCLOSE: return Close(state);
    case Op::kADD:
    case Op::kAPPEND:
    case Op::kADDfilelen:
    case Op::kAPPENDlen:
    case Op::kPUT:
    case Op::kPUTfileptr:
    case Op::kPUTfileptrlen: return Write(operation, state, call);
    case Op::kGETfileptr:
    case Op::kGETfileptrlen:
    case Op::kREGETfile:
    case Op::kNEXT: return Read(operation, state, call);
    case Op::kSETfile:
    case Op::kSETfileptr:
    case Op::kRESETfile:
    case Op::kPOSITIONfile:
    case Op::kPOINTERfile:
    case Op::kEOF:
    case Op::kBYTES: return Position(operation, state, call);
    case Op::kCREATE:
    case Op::kEMPTY:
    case Op::kREMOVE:
    case Op::kCOPY:
    case Op::kRENAME:
    case Op::kFLUSH: return WholeFile(operation, file, state, call);
    case Op::kLOCKfile: return state.file.Lock(-1);
    case Op::kLOCKfilesec: return state.file.Lock(static_cast<int>(call.Number(0)));
    case Op::kUNLOCK: state.file.Unlock(); return 0;
    case Op::kNAME:
    case Op::kSEND:
    case Op::kGET_PROPERTY:
    case Op::kSET_PROPERTY: return Properties(operation, file, state, call);
    case Op::kGETSTATE:
    case Op::kRESTORESTATE:
    case Op::kFREESTATE: return SavedStates(operation, state, call);
    default: return error::kUnsupportedFunction;
  }
}

int FlatFileDriver::Open(FlatFileState& state, std::int64_t mode) {
  const std::string name(Trim(state.name));
  if (name.empty()) return error::kInvalidFilename;
  const unsigned system_mode = static_cast<unsigned>(mode) & (platform::kAccessMask | platform::kShareMask);
  if (int error = state.file.Open(name, system_mode)) return error;
  state.full_name = platform::FullPathName(name);
  const bool denies = DeniesOthers(mode);
  state.file.set_buffer_size(std::max(denies ? kBufferDenyOthers : kBufferDenyNone, 2 * RecordSpan(state)));
  state.file.set_quickscan(denies);
  state.current = 0;
  state.next_read = 1;
  state.moved = 0;
  state.last_move = FlatFileState::Move::kOther;
  ApplyOptionText(state);
  return 0;
}

int FlatFileDriver::Close(FlatFileState& state) {
  if (state.file.Flush()) return error::kAccessDenied;
  state.file.Close();
  state.saved.clear();
  return 0;
}

int FlatFileDriver::Write(Operation operation, FlatFileState& state, const DriverCall& call) {
  if (state.file.read_only()) return error::kAccessDenied;
  std::optional<std::uint64_t> offset;
  std::size_t length = state.record_length;
  switch (operation) {
    case Op::kADDfilelen:
    case Op::kAPPENDlen: length = Clamp(call.Number(0), length); break;
    case Op::kPUT: offset = state.current; break;
    case Op::kPUTfileptr:
    case Op::kPUTfileptrlen:
      if (call.Number(0) < 1) return error::kRecordNotFound;
      offset = static_cast<std::uint64_t>(call.Number(0) - 1);
      if (operation == Op::kPUTfileptrlen) length = Clamp(call.Number(1), length);
      break;
    default: break;
  }
  if (state.file.BeginWrite()) return error::kAccessDenied;
  std::uint64_t written = 0;
  const int error = WriteRecord(state, offset, length, written);
  state.file.EndWrite();
  if (error) return error;
  state.current = written;
  state.last_move = FlatFileState::Move::kOther;
  return 0;
}

int FlatFileDriver::ReadAt(FlatFileState& state, std::uint64_t offset, std::size_t limit) {
  if (int error = ReadRecord(state, offset, limit)) return error;
  // Set only after success: a failed read keeps the previous offset, which PUT and POSITIONfile
  // use.
  state.current = offset;
  return 0;
}

std::vector<char> FlatFileDriver::RecordForWriting(const FlatFileState& state) {
  std::vector<char> record(state.record, state.record + state.record_length);
  if (state.oem()) ConvertStringElements(state.elements, record.data(), true);
  return record;
}

int FlatFileDriver::WriteBytes(FlatFileState& state, std::optional<std::uint64_t> offset,
                               const char* bytes, std::size_t length, std::uint64_t& written) {
  if (!offset) {
    offset.emplace();
    if (int error = state.file.EndOffset(*offset)) return error;
  }
  if (int error = state.file.Write(*offset, bytes, length)) return error;
  written = *offset;
  state.moved = length;
  return 0;
}

int FlatFileDriver::Read(Operation operation, FlatFileState& state, const DriverCall& call) {
  std::uint64_t pointer = 0;
  std::size_t limit = state.record_length;
  switch (operation) {
    case Op::kNEXT: pointer = state.next_read; break;
    case Op::kREGETfile: pointer = PositionPointer(call.Text(0)); break;
    case Op::kGETfileptrlen:
      if (call.Number(1) > 0) limit = Clamp(call.Number(1), limit);
      [[fallthrough]];
    default: pointer = static_cast<std::uint64_t>(std::max<std::int64_t>(call.Number(0), 0));
  }
  if (pointer == 0) return operation == Op::kNEXT ? error::kRecordNotAvailable : 0;
  if (int error = ReadAt(state, pointer - 1, limit)) return error;
  if (operation == Op::kNEXT) {
    state.next_read = state.current + state.moved + 1;
    state.last_move = FlatFileState::Move::kSequential;
  } else {
    state.last_move = FlatFileState::Move::kOther;
  }
  return 0;
}

int FlatFileDriver::Position(Operation operation, FlatFileState& state, DriverCall& call) {
  switch (operation) {
    case Op::kSETfile:
      state.next_read = 1;
      state.last_move = FlatFileState::Move::kSetFile;
      return 0;
    case Op::kSETfileptr:
      // Pointers below 1 become 1, the first byte. RESETfile below keeps a 0, after which NEXT
      // gives 33 and EOF is true.
      state.next_read = std::max<std::int64_t>(call.Number(0), 1);
      state.last_move = FlatFileState::Move::kOther;
      return 0;
    case Op::kRESETfile:
      state.next_read = PositionPointer(call.Text(0));
      state.last_move = FlatFileState::Move::kOther;
      return 0;
    case Op::kPOSITIONfile: call.text = PointerPosition(state.current + 1); return 0;
    case Op::kPOINTERfile: call.result = static_cast<std::int32_t>(state.current + 1); return 0;
    case Op::kEOF: call.result = AtEnd(state) ? 1 : 0; return 0;
    default:  // BYTES
      // The bytes of the last transfer while kHasRecord is set, otherwise the size of the whole
      // file.
      call.result = static_cast<std::int32_t>(state.has(kHasRecord) ? state.moved : state.file.Size());
      return 0;
  }
}

int FlatFileDriver::WholeFile(Operation operation, const FileDeclaration&, FlatFileState& state,
                              const DriverCall& call) {
  if (operation == Op::kFLUSH) return state.file.Flush();
  if (operation == Op::kEMPTY) return state.file.Truncate();
  const std::string name(Trim(state.name));
  if (name.empty()) return error::kInvalidFilename;
  switch (operation) {
    case Op::kCREATE: {
      if (!(state.attributes & kAttrCreate)) return error::kNoCreateAttribute;
      std::unique_ptr<platform::File> created;
      return error::Open(platform::File::Open(
          name, platform::kAccessReadWrite | platform::kShareDenyNone, platform::Create::kAlways, created));
    }
    case Op::kREMOVE: {
      const int error = platform::DeleteFile(name);
      return error ? FileSystemError(error) : 0;
    }
    default: {  // COPY, RENAME
      const std::string destination = Destination(call.Text(0), name);
      if (destination.empty() || destination.size() > kLongestName) return error::kInvalidFilename;
      const int error = operation == Op::kCOPY ? platform::CopyFile(name, destination)
                                               : platform::RenameFile(name, destination);
      return error ? FileSystemError(error) : 0;
    }
  }
}

int FlatFileDriver::Properties(Operation operation, const FileDeclaration& file,
                               FlatFileState& state, DriverCall& call) {
  switch (operation) {
    // While open, the absolute name fixed at OPEN is given, which a later change of directory does
    // not alter.
    case Op::kNAME: call.text = state.has(kOpen) ? state.full_name : state.name; return 0;
    case Op::kSEND: call.text = Send(state, call.Text(0)); return 0;
    case Op::kGET_PROPERTY:
      CommonProperty(file, state, descriptor(), {PropertyCode(call.Text(0)), call.Number(0)}, call.text);
      return 0;
    default:  // SET_PROPERTY: codes the file does not name are ignored
      SetCommonProperty(state, PropertyCode(call.Text(0)), call.Text(1));
      return 0;
  }
}

int FlatFileDriver::SavedStates(Operation operation, FlatFileState& state, DriverCall& call) {
  // Only these bits travel with a saved state; kOpen, the lock and hold bits keep their present
  // values on restore.
  constexpr std::uint32_t kPositionBits = kHasRecord | kPositioned | kFilePositioned;
  if (operation == Op::kGETSTATE) {
    const std::int32_t handle = NewStateHandle();
    state.saved[handle] = {state.current, state.next_read, state.moved, state.last_move,
                           state.state & kPositionBits,
                           std::vector<char>(state.record, state.record + state.record_length)};
    call.result = handle;
    return 0;
  }
  auto found = state.saved.find(static_cast<std::int32_t>(call.Number(0)));
  // An unknown or already freed handle is ignored without an error.
  if (found == state.saved.end()) return 0;
  if (operation == Op::kRESTORESTATE) {
    const FlatFileState::Saved& saved = found->second;
    state.current = saved.current;
    state.next_read = saved.next_read;
    state.moved = saved.moved;
    state.last_move = saved.last_move;
    state.state = (state.state & ~kPositionBits) | saved.state_bits;
    // The entry stays in the map, so the same handle can be restored again until FREESTATE or
    // CLOSE removes it.
    std::copy(saved.record.begin(), saved.record.end(), state.record);
  } else {
    state.saved.erase(found);
  }
  return 0;
}

}  // namespace norvane::drivers
