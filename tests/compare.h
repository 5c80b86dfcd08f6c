// Comparing transcripts and screens byte for byte, with a failure a person can read: the first
// line that differs, on both sides, with a few lines before it, as UTF-8 text (the program's GBK
// converted, control bytes spelled out) instead of two whole escaped strings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "session.h"

// The predicate-formatters behind the macros below, for EXPECT_PRED_FORMAT2.
::testing::AssertionResult SameText(const char* actual_expression, const char* expected_expression,
                                    const std::string& actual, const std::string& expected);
::testing::AssertionResult SameOutcome(const char* actual_expression,
                                       const char* expected_expression, const Outcome& actual,
                                       const Outcome& expected);

#define EXPECT_TEXT(actual, expected) EXPECT_PRED_FORMAT2(SameText, actual, expected)
#define ASSERT_TEXT(actual, expected) ASSERT_PRED_FORMAT2(SameText, actual, expected)
#define EXPECT_OUTCOME(actual, expected) EXPECT_PRED_FORMAT2(SameOutcome, actual, expected)

// `text` as readable UTF-8: valid UTF-8 kept, GBK converted, control bytes as \t, \r, \f, \x1b.
std::string Readable(const std::string& text);
