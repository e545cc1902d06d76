#pragma once

#include <gtest/gtest.h>

#include "platform/base/result.h"

namespace ovrin::testing {

// What a yes-or-no question of the company answered. A question left unanswered fails the test
// and reads as no, so neither EXPECT_TRUE nor EXPECT_FALSE can pass on a failure.
inline bool Answer(const Result<bool>& answer) {
    if (!answer) {
        ADD_FAILURE() << "unanswered: " << answer.error();
        return false;
    }
    return answer.value();
}

}  // namespace ovrin::testing
