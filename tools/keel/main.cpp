// keel: looks inside a store file and repairs it from the command line.
// Each command is one entry of the table below: its name, its syntax, the
// line of the usage text and the function that runs it.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/keel/command_line.h"
#include "tools/keel/commands.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {
namespace {

// `arguments` and `summary` are only printed, while `syntax` is what the command line is parsed
// against, so an option must be changed in both. `syntax` holds the number of operands, the
// options that take a value and those that take none: for import 2, --delimiter and --cut-texts.
struct Command {
  std::string_view name;
  std::string_view arguments;
  std::string_view summary;
  CommandSyntax syntax;
  int (*run)(const CommandLine&, std::ostream&);
};

const std::vector<Command>& Commands() {
  // Built on first use and kept until the program ends, so the pointers FindCommand returns stay
  // valid. The order here is the order of the usage text.
  static const std::vector<Command> commands = {
      {"info", "FILE", "tables, record and key counts, rebuild marks, file size and pages",
       {1, {}, {}}, RunInfo},
      {"check", "FILE", "full consistency walk; prints each fault, exit status 1 when there is one",
       {1, {}, {}}, RunCheck},
      {"dump", "FILE[\\!TABLE] [--key LABEL] [--reverse]",
       "the table's structure, then its records as delimited text",
       {1, {"--key"}, {"--reverse"}}, RunDump},
      {"import", "FILE[\\!TABLE] INPUT.csv [--delimiter C] [--cut-texts]",
       "adds the records of a delimited text file to a table; each line must fit the columns",
       {2, {"--delimiter"}, {"--cut-texts"}}, RunImport},
      {"gen-people", "FILE N [--seed S]", "creates or fills a people file with N generated people",
       {2, {"--seed"}, {}}, RunGenPeople},
      {"build", "FILE[\\!TABLE] [--key LABEL] [--full] [--wait SECONDS]",
       "builds the keys (or one key) from their rebuild marks, or in full",
       {1, {"--key", "--wait"}, {"--full"}}, RunBuild},
      {"pack", "FILE[\\!TABLE] [--wait SECONDS]", "builds every key and gives unused file space back",
       {1, {"--wait"}, {}}, RunPack},
      {"repair", "FILE [--wait SECONDS]",
       "raises the file's counter of issued numbers to the highest number in use",
       {1, {"--wait"}, {}}, RunRepair},
      {"export", "FILE[\\!TABLE] WORKBOOK.xls [--key LABEL] [--delimited NAME.csv]",
       "exports the records to a worksheet and a semicolon-delimited file",
       {2, {"--key", "--delimited"}, {}}, RunExport},
      {"server-copy", "FILE CONNECTION [--back]",
       "copies the people table to the database server's table PEOPLE, or back with --back",
       {2, {}, {"--back"}}, RunServerCopy},
  };
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: keel COMMAND ARGUMENTS\n\ncommands:\n";
  for (const Command& command : Commands())
    out << "  keel " << command.name << " " << command.arguments << "\n      " << command.summary
        << "\n";
  out << "\nFILE is a store file; the default extension .KBF is added when it has none.\n"
         "A table other than the unnamed one follows the file name after \\!.\n"
         "build, pack and repair need the file alone: they wait up to --wait seconds (default 10)\n"
         "while another program has it open.\n"
         "Exit status: 0 success, 1 faults found by check, 2 usage or other errors.\n";
}

void PrintCommandUsage(const Command& command, std::ostream& out) {
  out << "usage: keel " << command.name << " " << command.arguments << "\n";
}

// Compares the whole name, case included; null means an unknown command, which Main answers with
// the full usage text.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

// Only a run that throws nothing returns the command's own status; the handlers all fall through
// to kExitError at the end.
int Main(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    PrintUsage(std::cerr);
    return kExitError;
  }
  // Help that was asked for is normal output and a success; the same text after a missing or
  // unknown command goes to the error stream with status 2.
  if (arguments[0] == "help" || arguments[0] == "--help" || arguments[0] == "-h") {
    PrintUsage(std::cout);
    return kExitSuccess;
  }
  const Command* command = FindCommand(arguments[0]);
  if (!command) {
    std::cerr << "keel: unknown command \"" << arguments[0] << "\"\n";
    PrintUsage(std::cerr);
    return kExitError;
  }
  try {
    // The command's name is left out, so operand 0 is the first argument after it.
    const CommandLine line({arguments.begin() + 1, arguments.end()}, command->syntax);
    const int status = command->run(line, std::cout);
    // Belongs inside the try and before the return: output may still be buffered, and a full disk
    // must turn a status of 0 into 2.
    RequireWritten(std::cout);
    return status;
  } catch (const UsageError& error) {
    // Raised by the parse or by the command itself, as import does for the delimiter "ab".
    // UsageError is not a KeelError, so it needs this handler of its own.
    std::cerr << "keel " << command->name << ": " << error.what() << "\n";
    PrintCommandUsage(*command, std::cerr);
  } catch (const KeelError& error) {
    // Puts the output already produced ahead of the message when both go to the same terminal. A
    // StoreError arrives here too, being a KeelError.
    std::cout.flush();
    std::cerr << "keel " << command->name << ": " << error.what() << "\n";
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "keel " << command->name << ": unexpected failure: " << error.what() << "\n";
  }
  return kExitError;
}

}  // namespace
}  // namespace norvane::keel

int main(int argc, char** argv) {
  // Must run before any output. The C++ streams then buffer apart from C's stdio, so text written
  // with printf could come out of order with theirs.
  std::ios::sync_with_stdio(false);
  return norvane::keel::Main(std::vector<std::string>(argv + 1, argv + argc));
}
