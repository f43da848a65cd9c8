#pragma once
// Sharing modes between open files. Linux has none, so every open registers
// what it does and what it denies as shared open-file-description locks on
// reserved bytes far above anything a caller may lock, and checks the
// registrations of the others: an open for writing fails when another open
// denies writing, an open denying writes fails when another open writes, and
// the same for reading. An exclusive guard byte makes check and registration
// one step for everybody, in this process and in others.

#include <cstdint>
#include <string>

namespace norvane::platform::share_modes {

// Locks at and above this offset belong to the file layer itself.
constexpr std::uint64_t kReservedBase = 0x4000'0000'0000'0000ull;

struct Request {
  bool read = false;
  bool write = false;
  bool deny_read = false;
  bool deny_write = false;
};

// The request of an access mode (access bits 0-1, sharing bits 0x70).
Request FromMode(unsigned mode);

// Result of Register when `path` no longer names the open file (it was
// deleted or renamed before the guard was taken): the caller opens it again.
constexpr int kStaleFile = -1;

// Registers an open of `fd`, opened by `path`; 0, kStaleFile, or 32 when it
// conflicts with another open. On failure the caller closes `fd`, which
// drops everything.
int Register(int fd, const std::string& path, const Request& request);

// Holds the guard of an existing file while it is deleted or renamed, after
// checking that nobody has it open: result() is 0, 32 when the file is open,
// or the error of opening it (2, 3, 5 ...).
class UnusedFile {
 public:
  explicit UnusedFile(const std::string& path);
  ~UnusedFile();
  UnusedFile(const UnusedFile&) = delete;
  UnusedFile& operator=(const UnusedFile&) = delete;
  int result() const { return result_; }

 private:
  int fd_ = -1;
  int result_ = 0;
};

}  // namespace norvane::platform::share_modes
