#pragma once
// The filter of a filtered dynamic index build. The store has no expression
// language of its own: the layer that has one installs a compiler that turns
// a filter text into a test of the record in the record buffer (the
// program does so at start, expr/record_filter.h). Without one, a filtered
// build fails with drivers::error::kUnsupportedFunction.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace norvane::store {

// Decides records against one filter. Call with the record in the record buffer.
class RecordFilter {
 public:
  virtual ~RecordFilter() = default;
  virtual bool Passes() const = 0;
};

// A compiled filter, or the error code of a filter text that does not compile.
struct CompiledFilter {
  std::unique_ptr<RecordFilter> filter;
  int error = 0;
};

// Compiles `text`; the record-dependent variables are those inside the
// record buffer [record, record + length).
using RecordFilterCompiler =
    std::function<CompiledFilter(std::string_view text, const char* record, std::size_t length)>;

void SetRecordFilterCompiler(RecordFilterCompiler compiler);

// Compiles through the installed compiler.
CompiledFilter CompileRecordFilter(std::string_view text, const char* record, std::size_t length);

}  // namespace norvane::store
