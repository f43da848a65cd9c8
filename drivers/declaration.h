#pragma once
// The declaration side of a file: the static block the program holds for each
// declared file, with the description of its record buffer (fields), its keys
// and its memos. Every driver and the store read the same declaration; each
// builds its own working descriptions from it when the file is bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::drivers {

// Field type codes as declarations and stored table definitions carry them.
enum class FieldType : std::uint8_t {
  kEnd = 0,
  kByte = 1,
  kShort = 2,
  kUShort = 3,
  kDate = 4,
  kTime = 5,
  kLong = 6,
  kULong = 7,
  kSReal = 8,
  kReal = 9,
  kDecimal = 10,
  kPDecimal = 11,
  kDum1 = 12,
  kBFloat4 = 13,
  kBFloat8 = 14,
  kAny = 15,
  kTempUfo = 16,
  kUnused17 = 17,
  kString = 18,
  kCString = 19,
  kPString = 20,
  kMemo = 21,
  kGroup = 22,
  kClass = 23,
  kArray = 24,
  kField = 25,
  kQueue = 26,
  kBlob = 27,
  kStackStr = 28,
  kPicture = 29,
  kStdNum = 30,
};

bool IsStringType(FieldType type);   // STRING, CSTRING, PSTRING
bool IsDecimalType(FieldType type);  // DECIMAL, PDECIMAL
// A label without its prefix ("PEO:Id" gives "Id"; a label without one is
// given whole).
std::string_view WithoutPrefix(std::string_view label);

// One field of the record, in declaration order. A GROUP is followed by the
// `group_fields` entries it contains (nested groups and their members
// included). A field with dimensions is an array of its type: an array of
// groups repeats the group's members once per element. Arrays carry their
// element type here; the ARRAY code itself is only named in drivers' lists
// of accepted types.
struct FieldDeclaration {
  FieldType type = FieldType::kEnd;
  std::uint32_t offset = 0;          // in the record buffer
  std::uint32_t size = 0;            // bytes of one element (a group: of one element)
  std::string label;                 // "PEO:Id"
  std::string name;                  // the NAME attribute; empty when absent
  std::string picture;               // display picture, e.g. "@N10.2"; empty when none
  std::vector<std::uint32_t> dimensions;  // empty for a single element
  std::uint16_t group_fields = 0;    // GROUP: entries inside it
  std::uint8_t digits = 0;           // DECIMAL, PDECIMAL: declared digits
  std::uint8_t decimal_places = 0;   // DECIMAL, PDECIMAL

  std::uint32_t element_count() const;  // product of the dimensions, 1 without
  std::uint32_t total_size() const { return element_count() * size; }
};

enum KeyDeclarationAttribute : std::uint16_t {
  kKeyDeclDup = 0x0001,
  kKeyDeclOpt = 0x0002,
  kKeyDeclNoCase = 0x0004,
  kKeyDeclReserved = 0x0008,
  kKeyDeclPrimary = 0x0010,
  kKeyDeclIndex = 0x4000,
};

// One KEY or INDEX. A component is a field number: positive = field counted
// from 1, ascending; negative = bitwise complement of the field counted from
// 0, descending (so ~0 = -1 is the first field descending).
struct KeyDeclaration {
  std::string label;
  std::string name;                  // the NAME attribute; empty when absent
  std::uint16_t attributes = 0;      // KeyDeclarationAttribute bits
  std::vector<std::int32_t> components;

  // An INDEX declared without components: its order is given at BUILDdyn.
  bool is_dynamic_index() const {
    return (attributes & kKeyDeclIndex) != 0 && components.empty();
  }
};

// The field a key component names, counted from 0, and whether it runs
// descending.
inline std::size_t ComponentField(std::int32_t component) {
  return component > 0 ? static_cast<std::size_t>(component - 1) : static_cast<std::size_t>(~component);
}
inline bool ComponentDescending(std::int32_t component) { return component < 0; }

enum MemoDeclarationAttribute : std::uint16_t {
  kMemoDeclBinary = 0x02,
  kMemoDeclBlob = 0x04,
};

// One MEMO or BLOB.
struct MemoDeclaration {
  std::string label;
  std::string name;                  // the NAME attribute; empty when absent
  std::uint32_t size = 0;            // at most 64000
  std::uint16_t attributes = 0;      // MemoDeclarationAttribute bits
  char* buffer = nullptr;            // the program's memo variable (size bytes), or null
};

// A text the declaration refers to, possibly a program variable that changes
// between statements. Length -1: NUL-terminated; -2: the first byte is the
// length; otherwise the number of bytes.
struct DeclaredText {
  const char* text = nullptr;
  std::int32_t length = -1;

  std::string Read() const;  // empty when there is no text
};

inline DeclaredText Text(const char* nul_terminated) { return {nul_terminated, -1}; }

// Attribute byte of a declaration (bit 0 is not read by the drivers).
enum DeclarationAttribute : std::uint8_t {
  kDeclEncrypt = 0x02,
  kDeclCreate = 0x04,
  kDeclReclaim = 0x08,
  kDeclThread = 0x10,
  kDeclOem = 0x20,
};

enum RuntimeFlag : std::uint8_t {
  kServedRemotely = 0x01,  // operations go to a remote hook
};

struct DriverFileState;
struct DriverCall;
enum class Operation : std::int32_t;
struct FileDeclaration;

// A driver's single entry point: every file statement is one call.
using DriverEntry = std::int32_t (*)(Operation operation, FileDeclaration& file, DriverCall& call);

// The static block of one declared file. Its first member is the whole
// binding to the driver.
struct FileDeclaration {
  DriverEntry driver = nullptr;
  DeclaredText name;        // NAME attribute or the declaration's label
  DeclaredText options;     // the driver option string
  DeclaredText owner;       // owner password; empty when absent
  std::uint8_t attributes = 0;   // DeclarationAttribute bits
  std::uint32_t record_length = 0;
  std::vector<FieldDeclaration> fields;
  std::vector<KeyDeclaration> keys;
  std::vector<MemoDeclaration> memos;
  char* record = nullptr;   // the record buffer (record_length bytes)
  std::unique_ptr<DriverFileState> state;  // the driver's state, null until bound
  std::uint8_t runtime_flags = 0;          // RuntimeFlag bits

  FileDeclaration();
  ~FileDeclaration();
  FileDeclaration(const FileDeclaration&) = delete;
  FileDeclaration& operator=(const FileDeclaration&) = delete;

  std::size_t key_count() const { return keys.size(); }
  std::size_t memo_count() const { return memos.size(); }
  // The place of `key` in this declaration's key list, or -1 when it belongs elsewhere.
  int KeyIndex(const KeyDeclaration* key) const;
};

}  // namespace norvane::drivers
