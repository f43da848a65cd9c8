#pragma once
// The temporary files this process made (CreateTempFile) and has neither
// deleted nor renamed. Their owners, a view's sort spill or a report's page
// files, delete them when they close; a program that ends at once, so that
// no owner gets to close, deletes what is left first.

#include <string>

namespace norvane::platform {

// Deletes every temporary file of the process that is still there.
void DeleteTemporaryFiles();

namespace temporary_files {

// The file operations tell of a temporary file made and of a file gone
// (deleted, or renamed away), by full path name.
void Made(const std::string& path);
void Gone(const std::string& path);

}  // namespace temporary_files
}  // namespace norvane::platform
