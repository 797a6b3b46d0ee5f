/*
 * Checks that trimming and lower-casing link and work together on one word.
 */
#include "platform/ShortString.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_EQ(TrimLower("  Noun ").view(), "noun"); }
