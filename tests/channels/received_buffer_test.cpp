#include "channels/received_buffer.h"

#include <gtest/gtest.h>

using namespace mervane;

namespace {

ReceivedMessage Message(int i) {
    return {"1390000" + std::to_string(i), "回复" + std::to_string(i), "20240102030405", "106"};
}

TEST(ReceivedBuffer, StopsAtTheCapacityAndKeepsTheFirstEntries) {
    ReceivedBuffer buffer;
    for (int i = 0; i < ReceivedBuffer::kCapacity; ++i) ASSERT_TRUE(buffer.Append(Message(i)));
    EXPECT_TRUE(buffer.Full());
    // The 1001st reply of a poll is not stored.
    EXPECT_FALSE(buffer.Append(Message(1000)));
    EXPECT_EQ(buffer.Count(), 1000);
    EXPECT_EQ(buffer.At(0).mobile, "13900000");
    EXPECT_EQ(buffer.At(999).content, "回复999");
    EXPECT_THROW(buffer.At(1000), std::out_of_range);

    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_TRUE(buffer.Append(Message(5)));
    EXPECT_EQ(buffer.At(0).mobile, "13900005");
}

TEST(ReceivedBuffer, ALowerLimitStopsEarlierAndAnotherChannelAppendsAfter) {
    ReceivedBuffer buffer;
    for (int i = 0; i < 998; ++i) buffer.Append(Message(i));
    // The SDK callback stops at 999 ...
    EXPECT_TRUE(buffer.Append(Message(998), 999));
    EXPECT_FALSE(buffer.Append(Message(999), 999));
    EXPECT_EQ(buffer.Count(), 999);
    // ... while a later channel of the same poll may still fill the last slot.
    EXPECT_TRUE(buffer.Append(Message(999)));
    EXPECT_FALSE(buffer.Append(Message(1000)));
    EXPECT_FALSE(buffer.Append(Message(1000), 5000));
    EXPECT_EQ(buffer.Count(), 1000);
}

}  // namespace
