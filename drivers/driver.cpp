/*
 * Runs a driver's work for one file operation inside the steps that drivers share. RunDriverCall
 * clears the thread's error and the call's results, binds the declaration to a state when it has
 * none, then hands over to RunBound, which checks the operation, performs it under the guard and
 * updates the state word. Failures travel back as integer codes: 0 is success, -1 fails silently,
 * and other codes are posted at the end of the call. The per-file state belongs to the declaration
 * and may be freed in mid-call, while the descriptor registry is process-wide and has its own
 * mutex.
 */
#include "drivers/driver.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <new>

#include "drivers/consistency.h"
#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "drivers/property_codes.h"
#include "platform/file.h"
#include "platform/text_rules.h"
#include "text/messages.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

constexpr int kCorruptionMessage = 4101;  // replaces the consistency failure's text
constexpr std::size_t kCorruptionTextLimit = 219;

std::mutex registry_mutex;
// Built on first use, so a registration made during another file's static initialisation finds the
// list constructed. It returns the list without locking: the caller must hold registry_mutex for
// as long as it uses the reference.
std::vector<const DriverDescriptor*>& Registry() {
  static std::vector<const DriverDescriptor*> registry;
  return registry;
}

// A text set through SetCommonProperty wins over the declaration until the state is freed; the
// others follow the declaration's current value.
void RefreshTexts(const FileDeclaration& file, DriverFileState& state) {
  if (!state.name_by_property) state.name = file.name.Read();
  if (!state.owner_by_property) state.owner = file.owner.Read();
  if (!state.options_by_property) state.options = file.options.Read();
}

void FillCommonState(const FileDeclaration& file, DriverFileState& state) {
  RefreshTexts(file, state);
  // Declaration bits 1 to 5 become state bits 0 to 4: 0x22 gives 0x11, which is kAttrEncrypt with
  // kAttrOem.
  state.attributes = static_cast<std::uint8_t>((file.attributes >> 1) & 0x1F);
  state.record = file.record;
  state.record_length = file.record_length;
  // One mark per key, in declaration order, so the result of KeyIndex can be used directly as the
  // subscript.
  state.index_built.assign(file.keys.size(), false);
}

// Creates the state on the first operation (and after a failed binding).
// Returns 0 or the binding error; the declaration keeps no state
// when binding fails.
int BindIfNeeded(Driver& driver, Op operation, FileDeclaration& file) {
  // A state whose binding failed is dropped before anything reads it, along with the texts set by
  // property, and the code below builds a new one.
  if (file.state && file.state->binding_failed) file.state.reset();
  if (file.state || operation == Op::kCLOSE || operation == Op::kDESTROY) return 0;
  try {
    std::unique_ptr<DriverFileState> state = driver.NewState();
    FillCommonState(file, *state);
    // The new state is still held by the local pointer here, so returning the error frees it and
    // leaves file.state empty.
    if (int error = driver.Bind(file, *state)) return error;
    file.state = std::move(state);
    return 0;
  } catch (const std::bad_alloc&) {
    return error::kInsufficientMemory;
  }
}

bool IsTrimmedRegister(std::string_view text) {
  text = platform::Trim(text);
  constexpr std::string_view kRegister = "REGISTER";
  // Clearing bit 0x20 turns a lower-case letter into its capital (0x72 'r' becomes 0x52 'R'), so
  // the word matches in either case. Passing both end iterators makes a text of another length
  // compare unequal.
  return std::equal(text.begin(), text.end(), kRegister.begin(), kRegister.end(),
                    [](char a, char b) { return (a & ~0x20) == b; });
}

CheckContext ContextFor(const FileDeclaration& file, const DriverFileState* state,
                        const DriverCall& call) {
  CheckContext context;
  context.state = state ? state->state : 0;
  context.position = call.Text(0);
  if (call.key) {
    const int index = file.KeyIndex(call.key);
    context.key_of_other_file = index < 0;
    // A negative index means the key belongs to another file. Testing it first keeps dynamic_index
    // false then, which in turn keeps the next line from subscripting index_built with -1.
    context.dynamic_index = index >= 0 && call.key->is_dynamic_index();
    context.index_built = context.dynamic_index && state && state->index_built[index];
  }
  return context;
}

// Runs the driver's work inside the guard against consistency failures.
int GuardedPerform(Driver& driver, Op operation, FileDeclaration& file, DriverFileState& state,
                   DriverCall& call) {
  // The failure stays in force until a CLOSE succeeds. CLOSE must get through, or the file could
  // not leave this condition.
  if (state.consistency_failure && operation != Op::kCLOSE && operation != Op::kNAME) return error::kFileSystemError;
  try {
    return driver.Perform(operation, file, state, call);
  } catch (const ConsistencyFailure& failure) {
    // Number and text are stored on the state because the return code carries neither; Post picks
    // them up from there when it reports the error.
    state.consistency_failure = failure.number();
    state.consistency_text = driver.CorruptionText(state, failure);
    return error::kFileSystemError;
  }
}

// The access and sharing bits of an OPEN or SHARE that succeeded.
std::uint32_t OpenModeBits(std::int64_t mode) {
  std::uint32_t bits = 0;
  // Every access mode except plain read counts as write access.
  if ((mode & platform::kAccessMask) != platform::kAccessRead) bits |= kWriteAccess;
  const std::int64_t sharing = mode & platform::kShareMask;
  if (sharing == platform::kShareDenyAll || sharing == platform::kShareDenyWrite ||
      sharing == platform::kShareDenyRead)
    bits |= kExclusive;
  return bits;
}

// After the call: the state word as the operation's rule leaves it, the
// access bits of a successful OPEN or SHARE, no built dynamic indexes after
// a CLOSE, and the built mark of the dynamic index a build completed.
void UpdateState(Op operation, FileDeclaration& file, DriverFileState& state,
                 const DriverCall& call, int error) {
  // This runs for failed operations as well, since the rule takes the error into account. The
  // steps after the return apply to success alone.
  state.state = StateAfter(operation, state.state, error);
  if (error != 0) return;
  const bool opened = operation == Op::kOPEN || operation == Op::kSHARE;
  // The bits are added after StateAfter has produced the new word, because assigning its result
  // would overwrite them.
  if (opened) state.state |= OpenModeBits(call.Number(0));
  if (operation == Op::kCLOSE) std::fill(state.index_built.begin(), state.index_built.end(), false);
  if ((RuleFor(operation).set & kIndexBuilt) && call.key) {
    const int index = file.KeyIndex(call.key);
    if (index >= 0 && call.key->is_dynamic_index()) state.index_built[index] = true;
  }
}

// Without a state the name comes from the declaration. With one it comes from state->name, which
// may have been set by property and then differs from the declaration's.
void Post(int error, const FileDeclaration& file, const DriverFileState* state) {
  if (!state) {
    PostError(error, file.name.Read(), &file);
  } else if (error == error::kFileSystemError && state->consistency_failure) {
    PostFileSystemError(state->name, &file, std::to_string(state->consistency_failure),
                        state->consistency_text);
  } else {
    PostError(error, state->name, &file);
  }
}

// DESTROY: closes the file when it is open, then frees the state.
int Destroy(Driver& driver, FileDeclaration& file, DriverFileState& state, DriverCall& call) {
  if (state.has(kOpen)) {
    // A CLOSE that fails ends the DESTROY and keeps the state, so the handles it holds are not
    // lost and the caller can try again. The call goes straight to the guard, without AfterPerform
    // or UpdateState.
    if (int error = GuardedPerform(driver, Op::kCLOSE, file, state, call)) return error;
  }
  // The parameter `state` refers to the object freed here, so nothing after this line may touch
  // it.
  file.state.reset();
  return 0;
}

// SEND "REGISTER": the descriptor reference as number and text; the state of
// a file that is not open is freed again.
void Register(Driver& driver, FileDeclaration& file, DriverCall& call) {
  call.result = DescriptorReference(driver.descriptor());
  call.text = std::to_string(call.result);
  // BindIfNeeded may have created the state just for this call. The caller must not use its own
  // pointer to the state afterwards.
  if (!file.state->has(kOpen)) file.state.reset();
}

// The part of a call that runs once the declaration is bound.
int RunBound(Driver& driver, Op operation, FileDeclaration& file, DriverCall& call) {
  DriverFileState* state = file.state.get();
  // The texts are refreshed before the check and the work, so both see the declaration's current
  // values.
  if (state && RefreshesTexts(operation)) RefreshTexts(file, *state);
  if (int outcome = CheckOperation(operation, ContextFor(file, state, call))) return outcome;
  if (!state) return 0;  // CLOSE or DESTROY of a declaration never bound
  // Activity is recorded once the check has passed and before the work, so an operation that then
  // fails still leaves its bits.
  state->activity |= RuleFor(operation).activity;

  if (operation == Op::kDESTROY) return Destroy(driver, file, *state, call);
  if (operation == Op::kSEND && IsTrimmedRegister(call.Text(0))) {
    Register(driver, file, call);
    return 0;
  }
  int error = GuardedPerform(driver, operation, file, *state, call);
  // The hook may replace the error, so it has to run before UpdateState: the state word must
  // follow the final outcome. If the work succeeds but the hook returns an error, the operation
  // counts as failed.
  error = driver.AfterPerform(operation, *state, error);
  UpdateState(operation, file, *state, call, error);
  // Clearing the number lifts the block in GuardedPerform. The old text may stay, as Post reads it
  // only while the number is set.
  if (operation == Op::kCLOSE && error == 0) state->consistency_failure = 0;
  return error;
}

}  // namespace

bool DriverDescriptor::Accepts(FieldType type) const {
  return std::find(field_types.begin(), field_types.end(), type) != field_types.end();
}

// Descriptors are compared by address, and one not yet listed is appended under the same lock, so
// two threads cannot enter it twice. Entries are never removed, which keeps a number valid for the
// life of the process: the first descriptor gets 1, the next 2. The list holds bare pointers, so a
// registered descriptor must outlive its use.
int DescriptorReference(const DriverDescriptor& descriptor) {
  std::lock_guard lock(registry_mutex);
  auto& registry = Registry();
  auto found = std::find(registry.begin(), registry.end(), &descriptor);
  if (found == registry.end()) found = registry.insert(registry.end(), &descriptor);
  return static_cast<int>(found - registry.begin()) + 1;
}

const DriverDescriptor* DescriptorByReference(int reference) {
  std::lock_guard lock(registry_mutex);
  const auto& registry = Registry();
  // References start at 1, so 0, negative numbers and numbers past the end give null.
  if (reference < 1 || reference > static_cast<int>(registry.size())) return nullptr;
  return registry[reference - 1];
}

int Driver::AfterPerform(Operation, DriverFileState&, int error) { return error; }

std::string Driver::CorruptionText(const DriverFileState&, const std::exception& failure) const {
  std::string text = views::MessageText(kCorruptionMessage);
  // An empty message text means no override is set, and the failure's own words are used.
  if (text.empty()) text = failure.what();
  if (text.size() > kCorruptionTextLimit) text.resize(kCorruptionTextLimit);
  return text;
}

std::int32_t RunDriverCall(Driver& driver, Operation operation, FileDeclaration& file,
                           DriverCall& call) {
  ClearError();
  call.result = 0;
  call.text.clear();
  // Answered with 0 before any check or binding, so neither the declaration nor its state changes.
  if (operation == Op::kQUERY_VIEW) return 0;

  int error = 0;
  // Refused before binding, so an unsupported operation does not create a state.
  if ((file.runtime_flags & kServedRemotely) || !driver.descriptor().Supports(operation))
    error = error::kUnsupportedFunction;
  if (!error) error = BindIfNeeded(driver, operation, file);
  if (!error) error = RunBound(driver, operation, file, call);

  // Read afresh here: binding may have failed, and DESTROY or SEND "REGISTER" may have freed the
  // state during the call.
  DriverFileState* state = file.state.get();
  if (state) {
    state->last_operation = operation;
    state->last_error = error;
  }
  if (error != 0) call.text.clear();
  // A -1 is recorded in last_error but not posted, and call.result stays as the driver left it.
  if (error != 0 && error != -1) {
    Post(error, file, state);
    // A failed end test answers true, so a loop that reads until the end of the file stops instead
    // of repeating the error.
    if (operation == Op::kBOF || operation == Op::kEOF) call.result = 1;
  }
  return call.result;
}

int CheckFieldTypes(const FileDeclaration& file, const DriverDescriptor& descriptor) {
  for (const FieldDeclaration& field : file.fields) {
    if (!descriptor.Accepts(field.type)) return error::kUnsupportedType;
    // An array needs two acceptances: its element type, tested above, and arrays as such.
    if (!field.dimensions.empty() && !descriptor.Accepts(FieldType::kArray)) return error::kUnsupportedType;
  }
  return 0;
}

int PropertyCode(std::string_view text) {
  // from_chars does not skip blanks, so they are removed first. Text after the digits is ignored,
  // and a text without a leading number, or with one too large for int, leaves the code at 0:
  // "12abc" gives 12, "abc" gives 0.
  text = platform::TrimLeft(text);
  int code = 0;
  std::from_chars(text.data(), text.data() + text.size(), code);
  return code;
}

bool CommonProperty(const FileDeclaration& file, const DriverFileState& state,
                    const DriverDescriptor& descriptor, PropertyQuery query, std::string& out) {
  // These properties take no index. An indexed query returns false with `out` untouched, as does
  // an unknown code.
  if (query.index != 0) return false;
  auto flag = [&out](bool on) { out = on ? "1" : "0"; };
  auto count_memos = [&file](bool blobs) {
    return std::count_if(file.memos.begin(), file.memos.end(), [blobs](const MemoDeclaration& m) {
      // Each memo falls under exactly one of the two counts: with three memos of which one has the
      // blob bit, kBlobCount answers 1 and kMemoCount 2.
      return ((m.attributes & kMemoDeclBlob) != 0) == blobs;
    });
  };
  switch (query.code) {
    case prop::kDriverName: out = descriptor.name; return true;
    case prop::kKeyCount: out = std::to_string(file.keys.size()); return true;
    case prop::kBlobCount: out = std::to_string(count_memos(true)); return true;
    case prop::kMemoCount: out = std::to_string(count_memos(false)); return true;
    case prop::kFieldCount: out = std::to_string(file.fields.size()); return true;
    case prop::kEncrypt: flag(state.attributes & kAttrEncrypt); return true;
    case prop::kOem: flag(state.attributes & kAttrOem); return true;
    case prop::kReclaim: flag(state.attributes & kAttrReclaim); return true;
    case prop::kThread: flag(state.attributes & kAttrThread); return true;
    case prop::kCreate: flag(state.attributes & kAttrCreate); return true;
    case prop::kOptions: out = state.options; return true;
    case prop::kOwner: out = state.owner; return true;
    case prop::kName: out = state.name; return true;
    case prop::kWatched: flag(state.state & kWatched); return true;
    case prop::kHeld: flag(state.state & kHeld); return true;
    case prop::kBuildRunning: flag(state.state & kBuildRunning); return true;
    default: return false;
  }
}

bool SetCommonProperty(DriverFileState& state, int code, std::string_view value) {
  auto set_attribute = [&state, value](std::uint8_t bit) {
    // The value is read as a number: "1" turns the attribute on, while "0", an empty text or a
    // word such as "yes" turns it off.
    const bool on = PropertyCode(value) != 0;
    state.attributes = on ? (state.attributes | bit) : (state.attributes & ~bit);
  };
  switch (code) {
    // The by_property flag must be set with the text, or the next RefreshTexts would overwrite it
    // from the declaration.
    case prop::kName: state.name = value; state.name_by_property = true; return true;
    case prop::kOwner: state.owner = value; state.owner_by_property = true; return true;
    case prop::kOptions: state.options = value; state.options_by_property = true; return true;
    case prop::kEncrypt: set_attribute(kAttrEncrypt); return true;
    case prop::kOem: set_attribute(kAttrOem); return true;
    default: return false;
  }
}

}  // namespace norvane::drivers
