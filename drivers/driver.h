#pragma once
// The machinery every file driver shares. A driver is a class derived from
// `Driver` that does its own work per operation; `RunDriverCall` wraps that
// work in the common steps of every call: binding the declaration to a
// `DriverFileState`, refreshing the declaration's texts, the check of the
// operation against the state word, the guard that turns a consistency
// failure into error 90, the commit hook, the state-word update, the one
// text result, and the posting of the error.
//
// A driver plugs in like this:
//
//   class MyDriver : public Driver {
//     std::unique_ptr<DriverFileState> NewState() override;      // its derived state
//     int Bind(const FileDeclaration&, DriverFileState&) override; // its descriptions
//     int Perform(Operation, FileDeclaration&, DriverFileState&, DriverCall&) override;
//     int AfterPerform(...) override;  // optional: commit policy
//   };
//   std::int32_t MyDriverEntry(Operation op, FileDeclaration& file, DriverCall& call) {
//     static MyDriver driver;
//     return RunDriverCall(driver, op, file, call);
//   }
//
// Perform sees only calls that passed the checks, for operations the
// driver's descriptor lists. It returns 0 or an error code (a code of its
// own, 300 + an operating-system error, or -1 to fail silently) and leaves
// its numeric result in call.result and its text result in call.text.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/operations.h"
#include "drivers/row_condition.h"

namespace norvane::drivers {

// NEXT and PREVIOUS given this number answer, where the driver offers it,
// the position of the record read as their text: what POSITION in the
// read's own order (the key the sequence follows, else the file's) would
// answer next. A driver without it answers no text.
inline constexpr std::int64_t kReadWithPosition = 1;

// The arguments of one call and its results. Arguments come in the order the
// statement gives them: the key declaration for operations on a key, then the
// numbers (record pointer, seconds, access mode, count, length, property
// index, memo number, state handle, ...), then the texts (names, position
// texts, option texts, property names and values, the text a BLOB_TAKE
// consumes). An operation that returns a text leaves exactly one text in
// `text`: the runtime's string stack receives that one text, an empty one
// when the call failed.
struct DriverCall {
  const KeyDeclaration* key = nullptr;
  std::vector<std::int64_t> numbers;
  std::vector<std::string> texts;
  // With the start of a sequence by a view: the rows it keeps (row_condition.h).
  const RowCondition* kept_rows = nullptr;

  std::int32_t result = 0;  // the numeric result (also the entry's return value)
  std::string text;         // the text result

  std::int64_t Number(std::size_t index) const {
    return index < numbers.size() ? numbers[index] : 0;
  }
  std::string_view Text(std::size_t index) const {
    return index < texts.size() ? std::string_view(texts[index]) : std::string_view();
  }
};

// Attribute bits as the state keeps them (the declaration's bits shifted down).
enum StateAttribute : std::uint8_t {
  kAttrEncrypt = 0x01,
  kAttrCreate = 0x02,
  kAttrReclaim = 0x04,
  kAttrThread = 0x08,
  kAttrOem = 0x10,
};

// The common part of every driver's per-file state. A driver derives its own
// state from it and adds its descriptions and file handles.
struct DriverFileState {
  virtual ~DriverFileState() = default;

  std::string name;     // the current name text
  std::string owner;    // copy of the owner text
  std::string options;  // copy of the option text
  std::uint8_t attributes = 0;  // StateAttribute bits
  char* record = nullptr;
  std::uint32_t record_length = 0;
  std::uint32_t state = 0;      // the state word (StateBit)
  std::uint32_t activity = 0;   // ActivityBit bits, read and reset by the view engine
  Operation last_operation = Operation::kUnnamed0;
  int last_error = 0;
  bool name_by_property = false;     // then no longer refreshed from the declaration
  bool owner_by_property = false;
  bool options_by_property = false;

  // Set by the driver when opening found the stored structure unlike the
  // declaration (error 47): the next call binds afresh.
  bool binding_failed = false;
  // The driver can test the rows a view keeps itself (row_condition.h).
  bool tests_kept_rows = false;
  // Per key of the declaration: the dynamic index has been built.
  std::vector<bool> index_built;
  // The internal number of a consistency failure met on this file; while it
  // is set every operation but CLOSE and NAME repeats error 90.
  int consistency_failure = 0;
  std::string consistency_text;

  bool has(std::uint32_t bits) const { return (state & bits) == bits; }
  bool oem() const { return (attributes & kAttrOem) != 0; }
};

// The static record of one driver.
struct DriverDescriptor {
  std::string name;          // "DOS"
  OperationSet operations;   // the codes the driver answers
  std::vector<FieldType> field_types;  // the field types it accepts
  std::string description;   // "DOS (Binary)"
  DriverEntry entry = nullptr;

  bool Supports(Operation operation) const { return operations.Contains(operation); }
  bool Accepts(FieldType type) const;
};

// SEND "REGISTER" hands out a descriptor as a number: its place in the
// process's list of registered descriptors, from 1.
int DescriptorReference(const DriverDescriptor& descriptor);
const DriverDescriptor* DescriptorByReference(int reference);

class Driver {
 public:
  explicit Driver(const DriverDescriptor& descriptor) : descriptor_(descriptor) {}
  virtual ~Driver() = default;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const DriverDescriptor& descriptor() const { return descriptor_; }

  // A fresh state of the driver's own type; the common part is filled in by
  // the caller before Bind.
  virtual std::unique_ptr<DriverFileState> NewState() = 0;
  // Builds the driver's own descriptions from the declaration. Returns 0 or
  // a binding error (47, 75, 79, 8).
  virtual int Bind(const FileDeclaration& file, DriverFileState& state) = 0;
  // The driver's own work for one operation.
  virtual int Perform(Operation operation, FileDeclaration& file, DriverFileState& state,
                      DriverCall& call) = 0;
  // Runs after the work of every operation on a bound file, failed ones too
  // (the store's commit policy). Returns the operation's error, possibly
  // replaced by an error of its own.
  virtual int AfterPerform(Operation operation, DriverFileState& state, int error);
  // FILEERROR for a consistency failure met on `state`: the message override
  // 4101 when one is set, else the failure's own text, at most 219 characters.
  virtual std::string CorruptionText(const DriverFileState& state,
                                     const std::exception& failure) const;

 private:
  const DriverDescriptor& descriptor_;
};

// The common steps of one driver entry call around the driver's own work.
std::int32_t RunDriverCall(Driver& driver, Operation operation, FileDeclaration& file,
                           DriverCall& call);

// Binding helpers for drivers: 79 when a field's type is not accepted by
// `descriptor`, 0 otherwise.
int CheckFieldTypes(const FileDeclaration& file, const DriverDescriptor& descriptor);

// The driver-independent file properties of GET_PROPERTY (driver name,
// counts, attributes, texts, state flags); nullopt for codes it does not know.
struct PropertyQuery {
  int code = 0;
  std::int64_t index = 0;
};
bool CommonProperty(const FileDeclaration& file, const DriverFileState& state,
                    const DriverDescriptor& descriptor, PropertyQuery query, std::string& out);
// SET_PROPERTY of the name, owner and option texts and the ENCRYPT and
// OEM attributes (prop::kName, kOwner, kOptions, kEncrypt, kOem); false
// for other codes.
bool SetCommonProperty(DriverFileState& state, int code, std::string_view value);
// The property code a property-name text stands for (its decimal value), or 0.
int PropertyCode(std::string_view text);

}  // namespace norvane::drivers
