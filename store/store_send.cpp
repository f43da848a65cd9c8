#include <cstdlib>

#include "store/store_operations.h"
#include "store/store_transaction.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

// Compares character by character: a list fetch sends an option twice a page.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (views::ToUpper(static_cast<unsigned char>(text[i])) != views::ToUpper(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// The text after "=" in an option, if the option sets a value.
std::optional<std::string_view> OptionValue(std::string_view option, std::size_t name_length) {
  // "FLAGS=5" with length 5 gives "5"; "FLAGS=" gives an empty text, which still counts as a
  // value, unlike none.
  if (option.size() <= name_length || option[name_length] != '=') return std::nullopt;
  return option.substr(name_length + 1);
}

// "TCF", "TCF=name" and "TCF=": the transaction control file.
void SendControlFile(std::string_view option, DriverCall& call) {
  std::size_t at = option.find("TCF");
  if (auto value = OptionValue(option.substr(at), 3)) SetControlFileOption(*value);
  call.text = ControlFileOption();
}

// The name of the table after `name` in name order; empty after the last.
std::string NextTableName(PageStore& file, std::string_view name) {
  const Bytes names = TableNameKey("");
  std::optional<Item> next = NextItemWithPrefix(file, TableNameKey(name), names);
  return next ? std::string(next->key().substr(names.size())) : std::string();
}

}  // namespace

int Send(KeelbaseFileState& state, DriverCall& call) {
  std::string_view option = call.Text(0);
  if (option.find("TCF") != std::string_view::npos) {
    SendControlFile(option, call);
  } else if (StartsWithNoCase(option, "READAHEAD")) {
    if (auto value = OptionValue(option, 9)) {
      state.sequence.SetFirstRunLength(std::strtoul(std::string(*value).c_str(), nullptr, 10));
    }
    call.text = std::to_string(state.sequence.first_run_length());
  } else if (StartsWithNoCase(option, "FULLBUILD")) {
    if (auto value = OptionValue(option, 9)) state.builds.SetFull(StartsWithNoCase(*value, "ON"));
    call.text = state.builds.full() ? "ON" : "OFF";
  } else if (option.find("PNM=") != std::string_view::npos && state.is_open()) {
    call.text = NextTableName(state.file(), option.substr(option.find("PNM=") + 4));
  } else if (StartsWithNoCase(option, "FLAGS") && state.is_open()) {
    if (auto value = OptionValue(option, 5)) {
      if (int error = state.file().EnterWriteAccess()) return error;
      const std::string number(*value);
      state.table().SetFlagsValue(static_cast<std::uint32_t>(std::strtoul(number.c_str(), nullptr, 10)));
    }
    call.text = std::to_string(state.table().FlagsValue());
  }
  return 0;
}

}  // namespace norvane::store
