#pragma once
// Fault injection for crash-safety tests. While a plan is armed, the file
// layer counts every Write and Flush of every file in the process and makes
// the chosen one fail, or simulates a power cut there.
//
// A power cut keeps writes in memory from the moment the plan is armed: each
// Flush makes the file's pending writes real. At the cut, the pending writes
// of every file are applied only in part (the first `survivors` of them, the
// last of those possibly torn to `torn_bytes`), and from then on every Write,
// Flush, Read and SetSize fails with 31 (general failure), as if the machine
// had stopped. Disarm() ends the simulation; files opened afterwards see what
// "reached the disk".

#include <cstddef>
#include <cstdint>

namespace norvane::platform::fault {

enum class Kind {
  kFailWrite,  // the k-th write returns 29 (write fault) and writes nothing
  kFailFlush,  // the k-th flush returns 29 and flushes nothing
  kPowerCut,   // the machine stops at the k-th write (it is not performed)
};

struct Plan {
  Kind kind = Kind::kFailWrite;
  std::uint64_t at = 0;          // 1-based index of the write or flush
  std::size_t survivors = 0;     // kPowerCut: pending writes that reach the disk
  std::size_t torn_bytes = 0;    // kPowerCut: bytes of the last survivor kept (0 = all)
};

void Arm(const Plan& plan);
// Applies nothing more and returns the file layer to normal service.
void Disarm();
bool Triggered();                 // the planned fault has happened
std::uint64_t WritesSeen();       // writes counted since Arm
std::uint64_t FlushesSeen();      // flushes counted since Arm

}  // namespace norvane::platform::fault
