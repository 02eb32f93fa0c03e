#pragma once

// The sanitizer runtimes open descriptors of their own, so tests that count
// descriptors exactly cannot run under them.
#if defined(CORVANE_SANITIZED)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

#define SKIP_WHEN_SANITIZED()                                                             \
  do {                                                                                    \
    if (kSanitized) GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own"; \
  } while (false)
