#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/base/result.h"

namespace ovrin::testing {

// The object a workspace made; nullptr, and the reason as a failure of the test, when it made
// none.
template <class T>
std::unique_ptr<T> Made(Result<std::unique_ptr<T>> made) {
    if (!made) {
        ADD_FAILURE() << "no object: " << made.error();
        return nullptr;
    }
    return std::move(made).value();
}

// What a call gave, as a check that shows the reason when it failed: ASSERT_TRUE(Done(...)).
template <class T>
::testing::AssertionResult Done(const Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << result.error() << " (code " << result.error_code() << ")";
}

// The code of what a call gave: 0 when it was done.
template <class T>
long CodeOf(const Result<T>& result) {
    return result ? 0 : result.error_code();
}

}  // namespace ovrin::testing
