/*
 * Keeps one fault plan for the whole process and carries out the transfers of File while it is
 * engaged. Under a power-cut plan, writes and size changes queue in a single ordered list; reads
 * and size queries replay that list over what the disk holds, a flush applies the entries of its
 * file, and the cut applies the surviving start of the list and stops the open files. One mutex
 * guards all of this, and two atomics mirror the mode so that File can choose its route without
 * locking.
 */
#include "platform/fault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fault_hooks.h"
#include "platform/file.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace norvane::platform::fault {
namespace {

// The file behind an open file: pending writes belong to it, so that every
// open of the same file sees them, as with the system's cache.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator<(const FileId& other) const {
    return std::tie(device, inode) < std::tie(other.device, other.inode);
  }
  bool operator==(const FileId& other) const = default;
};

// A write or size change that has not reached the disk yet.
struct PendingChange {
  FileId file;
  bool resize;            // a size change to `offset`, else a write of `data` at `offset`
  std::uint64_t offset;
  std::string data;
};

struct State {
  std::mutex mutex;
  Plan plan;
  bool armed = false;
  bool down = false;  // the power cut happened
  bool triggered = false;
  std::uint64_t writes = 0;
  std::uint64_t flushes = 0;
  std::size_t pending_at_cut = 0;
  std::vector<PendingChange> pending;  // in the order they were made
  // A descriptor of each file with pending changes, opened anew so that it
  // holds no locks and outlives the opens that made the changes.
  std::map<FileId, int> descriptors;
  std::set<File*> open_files;
};

State& state() {
  // Built on first use, so a File opened during the static initialization of another source file
  // finds it ready.
  static State instance;
  return instance;
}

// Mirrors of `armed` and `down`, changed only with the mutex held but read without it. A caller
// can therefore see `engaged` just before a Disarm and arrive afterwards, which is why the hooks
// test the state again under the mutex.
std::atomic<bool> engaged{false};
std::atomic<bool> machine_down{false};

bool PendingMode(const State& s) { return s.armed && s.plan.kind == Kind::kPowerCut; }

int Identify(int fd, FileId& id) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return OsErrorFromErrno(errno);
  id = {status.st_dev, status.st_ino};
  return kOsOk;
}

int DescriptorFor(State& s, const FileId& id, int fd, int& out) {
  auto known = s.descriptors.find(id);
  if (known != s.descriptors.end()) {
    out = known->second;
    return kOsOk;
  }
  // The /proc link leads to the open file itself, so this works even after its name was deleted or
  // renamed. A dup would share the original's open file description, and with it the locks.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  out = open(self.c_str(), O_RDWR | O_CLOEXEC);
  if (out < 0) return OsErrorFromErrno(errno);
  s.descriptors[id] = out;
  return kOsOk;
}

// `length` matters only for a write, where it may be less than the data to tear it. The lookup
// with at() relies on AddPending, which queues a change only once its file has a descriptor.
int Apply(State& s, const PendingChange& change, std::size_t length) {
  int fd = s.descriptors.at(change.file);
  if (change.resize) return posix_io::Resize(fd, change.offset);
  return posix_io::WriteAt(fd, change.offset, change.data.data(), length);
}

void CloseDescriptors(State& s) {
  for (const auto& [id, fd] : s.descriptors) close(fd);
  s.descriptors.clear();
}

// Makes the pending changes of one file real, in order.
int ApplyFile(State& s, const FileId& id) {
  int result = kOsOk;
  for (const PendingChange& change : s.pending) {
    // The first failure skips the later changes of this file, and its error is the one returned.
    // The entries leave the list either way.
    if (result == kOsOk && change.file == id) result = Apply(s, change, change.data.size());
  }
  std::erase_if(s.pending, [&](const PendingChange& change) { return change.file == id; });
  return result;
}

void ApplyEverything(State& s) {
  for (const PendingChange& change : s.pending) Apply(s, change, change.data.size());
  s.pending.clear();
}

// The power cut: the first `survivors` pending writes reach the disk (the
// last of them cut to `torn_bytes` when that is set), together with the size
// changes made between them; nothing else does. Every open file stops.
void Cut(State& s) {
  // Counted before the list is cleared, and without the size changes, because `survivors` counts
  // writes alone.
  s.pending_at_cut = static_cast<std::size_t>(std::count_if(
      s.pending.begin(), s.pending.end(), [](const PendingChange& change) { return !change.resize; }));
  std::size_t kept = 0;
  for (const PendingChange& change : s.pending) {
    // Testing at the top keeps out size changes that follow the last survivor. With write A,
    // resize, write B, resize, write C and 2 survivors, the first three entries are applied and
    // the second resize ends the loop; with 0 survivors nothing is applied.
    if (kept == s.plan.survivors) break;
    std::size_t length = change.data.size();
    // The increment has to run for each write, so it stands before the test of `torn_bytes`. A
    // last survivor of 4096 bytes with `torn_bytes` 512 keeps its first 512.
    if (!change.resize && ++kept == s.plan.survivors && s.plan.torn_bytes > 0) {
      length = std::min(length, s.plan.torn_bytes);
    }
    Apply(s, change, length);
  }
  s.pending.clear();
  CloseDescriptors(s);
  // Stop takes the file's lock mutex while the state mutex is held here. Code holding a file's
  // lock mutex must therefore not call the hooks, or the two could deadlock.
  for (File* file : s.open_files) FileAccess::Stop(*file);
  s.down = true;
  machine_down = true;
}

// What a read of the file sees: the disk's bytes with the pending changes
// laid over them in order.
int ReadPending(State& s, const FileId& id, int fd, std::uint64_t offset, unsigned char* buffer,
                std::size_t length, std::size_t& got) {
  std::uint64_t size = 0;
  std::size_t on_disk = 0;
  int result = posix_io::SizeOf(fd, size);
  if (result == kOsOk) result = posix_io::ReadAt(fd, offset, buffer, length, on_disk);
  if (result != kOsOk) return result;
  // Pending writes may lie beyond the end of the disk's file, and a gap before them must read as
  // zeros.
  std::fill(buffer + on_disk, buffer + length, 0);
  std::uint64_t end = offset + length;
  for (const PendingChange& change : s.pending) {
    if (change.file != id) continue;
    if (change.resize) {
      // Bytes cut off by a size change are cleared, so that a later change growing the file again
      // shows zeros and not the old content. Reading 50 bytes at 100 after a resize to 120 clears
      // buffer bytes 20 to 49.
      if (change.offset < end) {
        std::size_t from = change.offset > offset ? static_cast<std::size_t>(change.offset - offset) : 0;
        std::fill(buffer + from, buffer + length, 0);
      }
      size = change.offset;
      continue;
    }
    std::uint64_t change_end = change.offset + change.data.size();
    // Only the part common to the read and the write is copied. For a read of 100 to 150 and 30
    // bytes written at 90, that is 100 to 120, taken from byte 10 of the data.
    std::uint64_t from = std::max(offset, change.offset);
    std::uint64_t to = std::min(end, change_end);
    if (from < to) {
      std::memcpy(buffer + (from - offset), change.data.data() + (from - change.offset), to - from);
    }
    size = std::max(size, change_end);
  }
  got = size > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset)) : 0;
  return kOsOk;
}

int PendingSize(State& s, const FileId& id, int fd, std::uint64_t& size) {
  int result = posix_io::SizeOf(fd, size);
  for (const PendingChange& change : s.pending) {
    if (change.file != id) continue;
    // A size change sets the size outright, while a write can only raise it: from 100, writing 20
    // bytes at 100 gives 120, a resize gives 50, and 10 bytes written at 10 leave 50.
    size = change.resize ? change.offset : std::max<std::uint64_t>(size, change.offset + change.data.size());
  }
  return result;
}

int AddPending(State& s, int fd, PendingChange change) {
  int descriptor = -1;
  int result = Identify(fd, change.file);
  if (result == kOsOk) result = DescriptorFor(s, change.file, fd, descriptor);
  if (result == kOsOk) s.pending.push_back(std::move(change));
  return result;
}

// The caller holds the mutex. Pending changes are applied before the descriptors close, since they
// are written through them.
void DisarmLocked(State& s) {
  if (PendingMode(s) && !s.down) ApplyEverything(s);  // no cut came: the cache is written back
  s.pending.clear();
  CloseDescriptors(s);
  s.armed = false;
  s.down = false;
  engaged = false;
  machine_down = false;
}

template <typename Value>
Value Observe(Value State::*field) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.*field;
}

}  // namespace

void Arm(const Plan& plan) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // This must come before the new plan is stored, because the old plan's kind decides whether
  // there are pending changes to write back.
  DisarmLocked(s);
  s.plan = plan;
  s.writes = 0;
  s.flushes = 0;
  s.pending_at_cut = 0;
  s.triggered = false;
  s.armed = true;
  engaged = true;
}

void Disarm() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  DisarmLocked(s);
}

bool Triggered() { return Observe(&State::triggered); }
std::uint64_t WritesSeen() { return Observe(&State::writes); }
std::uint64_t FlushesSeen() { return Observe(&State::flushes); }
std::size_t PendingAtCut() { return Observe(&State::pending_at_cut); }

namespace detail {

bool Engaged() { return engaged; }

bool MachineDown() { return machine_down; }

// Files register even while no plan is armed, so that a later power cut can also stop those opened
// earlier.
void Opened(File& file) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.open_files.insert(&file);
}

void Closing(File& file) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.open_files.erase(&file);
}

int Write(File& file, std::uint64_t offset, const void* data, std::size_t length) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.down) return kOsGeneralFailure;
  int fd = FileAccess::Descriptor(file);
  if (!s.armed) return posix_io::WriteAt(fd, offset, data, length);
  ++s.writes;
  // For kFailFlush `at` numbers flushes, so it must not match here. The count is at least 1 by
  // now, so 0 matches nothing.
  if (s.writes == s.plan.at && s.plan.kind != Kind::kFailFlush) {
    s.triggered = true;
    if (s.plan.kind == Kind::kFailWrite) return kOsWriteFault;
    Cut(s);
    return kOsGeneralFailure;
  }
  if (!PendingMode(s)) return posix_io::WriteAt(fd, offset, data, length);
  // An empty write has been counted but is not queued, so it cannot use up one of the survivors.
  if (length == 0) return kOsOk;
  const char* bytes = static_cast<const char*>(data);
  return AddPending(s, fd, {{}, false, offset, std::string(bytes, length)});
}

int Read(File& file, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.down) return kOsGeneralFailure;
  int fd = FileAccess::Descriptor(file);
  FileId id{};
  if (!PendingMode(s) || Identify(fd, id) != kOsOk) return posix_io::ReadAt(fd, offset, buffer, length, got);
  return ReadPending(s, id, fd, offset, static_cast<unsigned char*>(buffer), length, got);
}

int SetSize(File& file, std::uint64_t size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.down) return kOsGeneralFailure;
  int fd = FileAccess::Descriptor(file);
  if (!PendingMode(s)) return posix_io::Resize(fd, size);
  return AddPending(s, fd, {{}, true, size, {}});
}

int Size(File& file, std::uint64_t& size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.down) return kOsGeneralFailure;
  int fd = FileAccess::Descriptor(file);
  FileId id{};
  if (!PendingMode(s) || Identify(fd, id) != kOsOk) return posix_io::SizeOf(fd, size);
  return PendingSize(s, id, fd, size);
}

int Flush(File& file) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.down) return kOsGeneralFailure;
  int fd = FileAccess::Descriptor(file);
  if (!s.armed) return posix_io::Sync(fd);
  ++s.flushes;
  if (s.flushes == s.plan.at && s.plan.kind == Kind::kFailFlush) {
    s.triggered = true;
    return kOsWriteFault;
  }
  FileId id{};
  int result = PendingMode(s) ? Identify(fd, id) : kOsOk;
  // The queued changes have to be written before the sync below, or it would not cover them.
  if (result == kOsOk && PendingMode(s)) result = ApplyFile(s, id);
  return result == kOsOk ? posix_io::Sync(fd) : result;
}

}  // namespace detail
}  // namespace norvane::platform::fault
