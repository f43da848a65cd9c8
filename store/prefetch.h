#pragma once
// Asks the processor to bring memory that is about to be read into its
// cache, so that several waits for memory overlap instead of coming in turn.

#include <cstddef>

namespace norvane::store {

inline constexpr std::size_t kCacheLine = 64;

inline void PrefetchLines(const void* at, std::size_t lines) {
  for (std::size_t i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(at) + kCacheLine * i);
}

}  // namespace norvane::store
