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
//
// The details the crash tests rely on:
// - Counting: every call of File::Write and File::Flush while armed counts,
//   whatever the file (CopyFile's writes included); `at` is 1-based and 0
//   never triggers, which lets a dry run count the writes of an operation.
// - Pending writes belong to the file, not to the open: every open of the
//   same file reads them (Read and Size show the file as written), and a
//   Flush through any open makes them all real, in their order. SetSize is
//   kept pending the same way; it is not counted.
// - `survivors` counts pending writes across all files in the order they
//   were made; a size change made between two surviving writes survives, one
//   after the last surviving write does not.
// - At the cut every open file stops for good: its locks and sharing
//   registrations vanish as with a real crash, and each of its operations
//   fails with 31 even after Disarm. Until Disarm, opening, deleting,
//   renaming, copying and creating files fail with 31 too. Creating and
//   deleting files, as such, act at once and are not simulated.
// - Disarm() without a cut applies every pending write (the system would
//   have written its cache back); arming again disarms first.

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
// The number of writes that were pending when the power cut came (0 before
// it): the useful range of `survivors` for a rerun of the same cut.
std::size_t PendingAtCut();

}  // namespace norvane::platform::fault
