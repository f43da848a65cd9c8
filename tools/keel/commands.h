#pragma once
// The keel commands. Each takes its checked command line, writes its
// results to `out` and returns the exit status; failures throw KeelError.

#include <iosfwd>

#include "tools/keel/command_line.h"

namespace norvane::keel {

int RunInfo(const CommandLine& line, std::ostream& out);
int RunCheck(const CommandLine& line, std::ostream& out);
int RunDump(const CommandLine& line, std::ostream& out);
int RunImport(const CommandLine& line, std::ostream& out);
int RunGenPeople(const CommandLine& line, std::ostream& out);
int RunBuild(const CommandLine& line, std::ostream& out);
int RunPack(const CommandLine& line, std::ostream& out);
int RunRepair(const CommandLine& line, std::ostream& out);
int RunExport(const CommandLine& line, std::ostream& out);
int RunServerCopy(const CommandLine& line, std::ostream& out);

}  // namespace norvane::keel
