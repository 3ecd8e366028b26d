/*
 * Checks LogLineBlock. A line holding a line feed stays one line, and getLine past the end gives
 * an empty string. shareBytes gives null when the block is empty, and otherwise every line
 * followed by a line feed. Bytes already shared stay unchanged after a later add.
 */
#include "app/LogLineBlock.h"

#include <gtest/gtest.h>

namespace
{
TEST(LogLineBlock, KeepsEachLineWholeAndNeverChangesBytesItHasShared)
{
    LogLineBlock block;
    EXPECT_EQ(block.shareBytes(), nullptr);

    block.add("first");
    block.add("two\nparts"); // a line of its own, line feed and all
    block.add(juce::String(juce::CharPointer_UTF8("\xc3\xa4")));
    ASSERT_EQ(block.size(), 3);
    EXPECT_EQ(block.getLine(1), "two\nparts");
    EXPECT_EQ(block.getLine(2), juce::String(juce::CharPointer_UTF8("\xc3\xa4")));
    EXPECT_EQ(block.getLine(3), "");

    const auto shared = block.shareBytes();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(*shared, "first\ntwo\nparts\n\xc3\xa4\n");

    block.add("later");
    EXPECT_EQ(*shared, "first\ntwo\nparts\n\xc3\xa4\n") << "a writer may still be writing the shared bytes";
    EXPECT_EQ(*block.shareBytes(), "first\ntwo\nparts\n\xc3\xa4\nlater\n");
    EXPECT_EQ(block.getLine(3), "later");
}
} // namespace
