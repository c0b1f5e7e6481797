#pragma once

// Waiting for a condition inside a GoogleTest test. Qt's QTRY_VERIFY and
// QTRY_COMPARE report a time-out only to a QTest run: under GoogleTest they
// return from the test without a failure, so a condition that never came
// true would pass. These wait the same way (the event loop runs until the
// condition holds) and fail the test when it does not.

#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#define KELVAST_WAIT_TRUE_FOR(condition, ms)                                                                           \
    ASSERT_TRUE(::kelvast::testing::waitFor([&] { return static_cast<bool>(condition); }, (ms)))                       \
        << "waited in vain for: " #condition
#define KELVAST_WAIT_TRUE(condition) KELVAST_WAIT_TRUE_FOR(condition, ::kelvast::testing::defaultWaitMs)

#define KELVAST_WAIT_EQ_FOR(actual, expected, ms)                                                                      \
    do {                                                                                                               \
        ::kelvast::testing::waitFor([&] { return (actual) == (expected); }, (ms));                                     \
        ASSERT_EQ(actual, expected);                                                                                   \
    } while (false)
#define KELVAST_WAIT_EQ(actual, expected) KELVAST_WAIT_EQ_FOR(actual, expected, ::kelvast::testing::defaultWaitMs)
