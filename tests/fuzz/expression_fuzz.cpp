// Any expression text must parse and evaluate, or fail with an error code,
// without a crash, a hang or unbounded recursion.
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/binding.h"
#include "expr/eval.h"

namespace {

struct Variables {
  std::int32_t id = 42;
  double amount = -1234.5;
  std::string name = "Smith";

  Variables() {
    norvane::views::BIND("PEO:Id", norvane::views::ValueRef::Of(id));
    norvane::views::BIND("Amount", norvane::views::ValueRef::Of(amount));
    norvane::views::BIND("PEO:LastName", norvane::views::ValueRef::Of(name));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Variables variables;
  norvane::views::EVALUATE(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
