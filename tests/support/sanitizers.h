// Which sanitizer, if any, the tests and the program were built with: the
// checked builds crash, report and need memory in their own ways.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KOLMAKER_ADDRESS_SANITIZER 1
#elif defined(__SANITIZE_THREAD__)
#define KOLMAKER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLMAKER_ADDRESS_SANITIZER 1
#elif __has_feature(thread_sanitizer)
#define KOLMAKER_THREAD_SANITIZER 1
#endif
#endif

namespace kolmaker::testing {

// A checked build cannot even start under a small limit of its address
// space: its shadow memory alone is far larger.
#if defined(KOLMAKER_ADDRESS_SANITIZER) || defined(KOLMAKER_THREAD_SANITIZER)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace kolmaker::testing
