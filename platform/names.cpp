#include "platform/names.h"

#include <cctype>

namespace norvane::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrivePrefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(name[0]));
}

// Position where the last path element starts.
std::size_t LastElementStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

// Position of the extension's dot in the last element; npos when it has none.
// A dot that begins the element (".profile") does not start an extension.
std::size_t ExtensionDot(std::string_view path) {
  std::size_t start = LastElementStart(path);
  std::size_t dot = path.rfind('.');
  // The last dot may belong to a directory: in "x.d/prog" it is at 1 but the element starts at 4,
  // so there is no extension.
  if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string ToPosixPath(std::string_view name) {
  if (HasDrivePrefix(name)) name.remove_prefix(2);
  std::string path;
  path.reserve(name.size());
  for (char c : name) {
    bool separator = IsSeparator(c);
    if (separator && !path.empty() && path.back() == '/') continue;  // "a\\b" is "a/b"
    path.push_back(separator ? '/' : c);
  }
  return path;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::size_t dot = ExtensionDot(path);
  std::string result(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  result += extension;
  return result;
}

bool HasExtension(std::string_view path) {
  return ExtensionDot(path) != std::string_view::npos;
}

}  // namespace norvane::platform
