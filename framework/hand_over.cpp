#include "framework/hand_over.h"

namespace norvane::framework {
namespace {

// A new thread starts with all three cleared.
thread_local std::uint8_t tls_request = 0;
thread_local std::uint8_t tls_response = 0;
thread_local std::int32_t tls_toolbar_request = 0;

}  // namespace

std::uint8_t& GlobalRequest() { return tls_request; }
std::uint8_t& GlobalResponse() { return tls_response; }
std::int32_t& ToolbarRequest() { return tls_toolbar_request; }

}  // namespace norvane::framework
