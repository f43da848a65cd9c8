/*
 * Reads and writes records as delimited text lines on top of the flat-file base driver. Binding
 * derives a layout from the record's elements; a read feeds the file's bytes through a small
 * window into the delimited-record parser, and a write formats the record into one line and hands
 * it to the base class. The delimiter, quote and Ctrl-Z settings live in the file's state, not in
 * the shared driver object, and options change them for the reads, writes and end-of-file tests
 * that follow.
 */
#include "drivers/basic_driver.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "drivers/delimited_record.h"
#include "drivers/error_codes.h"
#include "drivers/flat_file_driver.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

struct BasicState : FlatFileState {
  DelimitedSettings settings;
  DelimitedLayout layout;
};

// "n, c1, ..., cn" or "c": the character codes of a value.
std::vector<int> Codes(std::string_view value) {
  std::vector<int> codes;
  while (!value.empty()) {
    // Blanks have to go first, because std::from_chars accepts no leading white space.
    const auto blank = value.find_first_not_of(" \t");
    if (blank == std::string_view::npos) break;
    value.remove_prefix(blank);
    int code = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), code);
    // The first item that is no number ends the list but keeps what came before: "2,13,x" gives 2
    // and 13.
    if (result.ec != std::errc()) break;
    codes.push_back(code);
    value.remove_prefix(result.ptr - value.data());
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return codes;
}

// The characters of a counted list "n, c1, ..., cn"; unchanged when the
// list gives no character.
void SetCharacters(std::string& target, std::string_view value) {
  const std::vector<int> codes = Codes(value);
  if (codes.empty()) return;
  // The count is held between 0 and the codes really present. "2,13,10" stores CR LF, "3,13,10"
  // stores the same two, and a lone "44" has no characters after its count, so the target stays as
  // it was.
  const std::size_t count = std::min<std::size_t>(std::max(codes[0], 0), codes.size() - 1);
  std::string characters;
  for (std::size_t i = 1; i <= count; ++i) characters += static_cast<char>(codes[i]);
  if (!characters.empty()) target = characters;
}

// Takes the first code only. Values outside 1 to 255 leave the target unchanged.
void SetCharacter(char& target, std::string_view value) {
  const std::vector<int> codes = Codes(value);
  if (!codes.empty() && codes[0] > 0 && codes[0] < 256) target = static_cast<char>(codes[0]);
}

// Without a value this only reports the setting; with one, anything other than ON switches it off.
std::string OnOff(bool& setting, std::optional<std::string_view> value) {
  if (value) setting = IsOptionKeyword(*value, "ON");
  return setting ? "ON" : "OFF";
}

// Going through unsigned char keeps codes above 127 positive, so character 200 is reported as
// "200" even where char is signed.
std::string CodeText(char c) { return std::to_string(static_cast<unsigned char>(c)); }

// The bytes of the file from a record's start, read a buffer at a time.
class FileBytes {
 public:
  FileBytes(FlatFile& file, std::uint64_t start) : file_(file), start_(start) {}

  int At(std::size_t position) {
    // The lower bound matters as well: matching a two-byte sequence may look ahead into the next
    // window, after which the parser asks again for the byte before it.
    if (position < window_start_ || position >= window_start_ + window_.size()) Load(position);
    // Still outside the window after a load means end of file or a failed read; failed() tells the
    // two apart.
    if (position >= window_start_ + window_.size()) return -1;
    return static_cast<unsigned char>(window_[position - window_start_]);
  }
  bool failed() const { return failed_; }

 private:
  void Load(std::size_t position) {
    window_.resize(std::max<std::size_t>(file_.buffer_size(), 1));
    std::size_t got = 0;
    if (file_.Read(start_ + position, window_.data(), window_.size(), got)) failed_ = true;
    // Shrinking to the bytes received makes a short read at the end of the file visible to At().
    window_.resize(got);
    window_start_ = position;
  }

  FlatFile& file_;
  std::uint64_t start_;
  std::vector<char> window_;
  std::size_t window_start_ = 0;
  bool failed_ = false;
};

class BasicDriver : public FlatFileDriver {
 public:
  BasicDriver() : FlatFileDriver(BasicDescriptor()) {}

  std::unique_ptr<DriverFileState> NewState() override { return std::make_unique<BasicState>(); }

 protected:
  int BindRecord(const FileDeclaration&, FlatFileState& base) override {
    auto& state = static_cast<BasicState&>(base);
    // The layout is built from state.elements, so these must be filled in before this call.
    state.layout = MakeDelimitedLayout(state.elements);
    return 0;
  }

  std::size_t RecordSpan(const FlatFileState& state) const override {
    return LongestRecordText(state.elements);
  }

  bool AtEnd(FlatFileState& base) override {
    auto& state = static_cast<BasicState&>(base);
    if (FlatFileDriver::AtEnd(state)) return true;
    if (!state.settings.ctrl_z_is_eof) return false;
    char c = 0;
    std::size_t got = 0;
    // The read pointer is a byte offset plus 1, hence the subtraction. A Ctrl-Z counts here only
    // as the first byte of the next record.
    return state.file.Read(state.next_read - 1, &c, 1, got) == 0 && got == 1 && c == kCtrlZ;
  }

  int ReadRecord(FlatFileState& base, std::uint64_t offset, std::size_t) override {
    auto& state = static_cast<BasicState&>(base);
    if (offset >= state.file.Size()) return error::kRecordNotAvailable;
    FileBytes bytes(state.file, offset);
    if (state.settings.ctrl_z_is_eof && bytes.At(0) == kCtrlZ) return error::kRecordNotAvailable;
    // The parser writes only the fields that have text in the line, so the buffer is blanked
    // first; otherwise empty or absent fields would keep the previous record's values.
    std::copy(state.blank.begin(), state.blank.end(), state.record);
    const std::size_t used = ParseDelimitedRecord(
        state.settings, state.layout, [&bytes](std::size_t i) { return bytes.At(i); }, state.record);
    // The parser takes a failed read for the end of the file, so the failure can be told only
    // after it returns.
    if (bytes.failed()) return error::kAccessDenied;
    // Conversion follows parsing, so delimiters and quotes are compared with the bytes as they
    // stand in the file.
    if (state.oem()) ConvertStringElements(state.elements, state.record, false);
    state.moved = used;
    return 0;
  }

  int WriteRecord(FlatFileState& base, std::optional<std::uint64_t> offset, std::size_t,
                  std::uint64_t& written) override {
    auto& state = static_cast<BasicState&>(base);
    const std::vector<char> record = RecordForWriting(state);
    const std::string line = FormatDelimitedRecord(state.settings, state.layout, record.data());
    return WriteBytes(state, offset, line.data(), line.size(), written);
  }

  bool SendOption(FlatFileState& base, std::string_view keyword,
                  std::optional<std::string_view> value, std::string& result) override {
    auto& state = static_cast<BasicState&>(base);
    DelimitedSettings& settings = state.settings;
    if (IsOptionKeyword(keyword, "FIELDDELIMITER")) {
      if (value) SetCharacters(settings.field_delimiter, *value);
      result = settings.field_delimiter;
    } else if (IsOptionKeyword(keyword, "COMMA")) {
      // Index 0 is valid because the delimiter starts as "," and SetCharacters never stores an
      // empty string.
      char delimiter = settings.field_delimiter[0];
      if (value) SetCharacter(delimiter, *value);
      settings.field_delimiter.assign(1, delimiter);
      result = CodeText(delimiter);
    } else if (IsOptionKeyword(keyword, "ENDOFRECORD")) {
      if (value) SetCharacters(settings.end_of_record, *value);
      result = settings.end_of_record;
    } else if (IsOptionKeyword(keyword, "QUOTE")) {
      if (value) SetCharacter(settings.quote, *value);
      result = CodeText(settings.quote);
    } else if (IsOptionKeyword(keyword, "ALWAYSQUOTE")) {
      result = OnOff(settings.always_quote, value);
    } else if (IsOptionKeyword(keyword, "ENDOFRECORDINQUOTE")) {
      result = OnOff(settings.end_of_record_in_quote, value);
    } else if (IsOptionKeyword(keyword, "CTRLZISEOF")) {
      result = OnOff(settings.ctrl_z_is_eof, value);
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

const DriverDescriptor& BasicDescriptor() {
  // The descriptor holds only the address of the entry function, so building it does not construct
  // the driver, whose constructor needs this descriptor.
  static const DriverDescriptor descriptor{"BASIC", FlatFileOperations(), FlatFileFieldTypes(),
                                           "BASIC (Comma Delimited)", &BasicDriverEntry};
  return descriptor;
}

std::int32_t BasicDriverEntry(Operation operation, FileDeclaration& file, DriverCall& call) {
  static BasicDriver driver;
  return RunDriverCall(driver, operation, file, call);
}

}  // namespace norvane::drivers
