#pragma once
// What the file layer asks of the fault injection of fault.h. While a plan is
// armed (or the simulated machine is down after a power cut), File routes its
// transfers, size changes and flushes through these functions instead of the
// system calls.

#include <cstddef>
#include <cstdint>

namespace norvane::platform {

class File;

// The fault injection's way into an open file.
struct FileAccess {
  static int Descriptor(const File& file);
  // The power cut reached this open file: its locks and sharing registration
  // vanish as they would with the machine, and it fails from now on.
  static void Stop(File& file);
};

namespace fault::detail {

bool Engaged();     // a plan is armed or the machine is down
bool MachineDown(); // a power cut happened and Disarm has not been called

void Opened(File& file);
void Closing(File& file);

int Write(File& file, std::uint64_t offset, const void* data, std::size_t length);
int Read(File& file, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
int SetSize(File& file, std::uint64_t size);
int Size(File& file, std::uint64_t& size);
int Flush(File& file);

}  // namespace fault::detail
}  // namespace norvane::platform
