#include "expr/record_filter.h"

#include "expr/parser.h"
#include "expr/partial.h"
#include "store/record_filter.h"

namespace norvane::views {
namespace {

// The variables inside the record buffer get level 1, all others level 0, so
// the filter is folded once before the scan and decided per record only
// where it depends on the record.
class ExpressionFilter : public store::RecordFilter {
 public:
  ExpressionFilter(ExprTree tree, const char* record, std::size_t length) : tree_(std::move(tree)) {
    decision_ = AnalyseFilter(tree_, [=](const ValueRef& variable) {
      auto address = static_cast<const char*>(variable.address());
      return address >= record && address < record + length ? 1 : 0;
    });
  }
  bool Passes() const override {
    if (decision_ != Decision::kUnknown) return decision_ == Decision::kTrue;
    return DecideAtLevel(*tree_, 1) != Decision::kFalse;
  }

 private:
  ExprTree tree_;
  Decision decision_ = Decision::kTrue;
};

store::CompiledFilter CompileFilter(std::string_view text, const char* record, std::size_t length) {
  ParseResult parsed = ParseExpression(text);
  if (!parsed) return {nullptr, parsed.error};
  return {std::make_unique<ExpressionFilter>(std::move(parsed.tree), record, length), 0};
}

}  // namespace

void InstallRecordFilters() { store::SetRecordFilterCompiler(CompileFilter); }

}  // namespace norvane::views
