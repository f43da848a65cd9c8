#pragma once
// A file's own structures contradict themselves (a page that does not decode,
// a branch entry pointing nowhere, ...). Driver internals throw this; the
// driver entry's guard catches it and reports error 90 "File System Error"
// with the internal number as the driver-specific code and the text
// "Possible data corruption in file".

#include <stdexcept>
#include <string>

namespace norvane::drivers {

class ConsistencyFailure : public std::runtime_error {
 public:
  explicit ConsistencyFailure(int number)
      : std::runtime_error("Possible data corruption in file"), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace norvane::drivers
