// What kind of build the tests run in.
#pragma once

namespace services::testing {

// The address sanitizer's build: its runs take many times as long, and its
// shadow memory takes terabytes of address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace services::testing
