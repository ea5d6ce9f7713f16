#pragma once
// The POSIX calls of the test fixtures for the Windows build (PosixCalls.h),
// with GoogleTest's skips for what Windows lacks: VELTRANE_SKIP_ON_WINDOWS
// and VELTRANE_SKIP_WITHOUT_SYMLINKS. On POSIX the skips do nothing.
#include <gtest/gtest.h>

#include "PosixCalls.h"

#if defined(_WIN32)
#define VELTRANE_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define VELTRANE_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// Skips a test that needs symbolic links where none can be made.
#define VELTRANE_SKIP_WITHOUT_SYMLINKS()              \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                       \
  if (::veltrane::testsupport::SymbolicLinksWork()) { \
  } else                                              \
    GTEST_SKIP() << "symbolic links cannot be made here (Wine makes none)"
