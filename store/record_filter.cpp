/*
 * Passes filter texts to one process-wide compiler, kept in a function-local static so that it
 * exists from its first use, even during static initialization.
 */
#include "store/record_filter.h"

#include "drivers/error_codes.h"

namespace norvane::store {
namespace {

RecordFilterCompiler& InstalledCompiler() {
  static RecordFilterCompiler compiler;
  return compiler;
}

}  // namespace

void SetRecordFilterCompiler(RecordFilterCompiler compiler) {
  InstalledCompiler() = std::move(compiler);
}

CompiledFilter CompileRecordFilter(std::string_view text, const char* record, std::size_t length) {
  const RecordFilterCompiler& compiler = InstalledCompiler();
  // Calling an empty std::function would throw.
  if (!compiler) return {nullptr, drivers::error::kUnsupportedFunction};
  return compiler(text, record, length);
}

}  // namespace norvane::store
