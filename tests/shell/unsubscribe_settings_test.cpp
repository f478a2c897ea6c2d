/*
 * Checks that the unsubscribe switch and word list read as their defaults while sysconfig.ini has
 * no entries, and that writing both leaves a file with exactly one section holding the two keys,
 * with CRLF line ends.
 */
#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/config_store.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

TEST(UnsubscribeSettings, DefaultsUntilWrittenThenTheSectionHoldsBothKeys) {
    test::ProgramFolder folder;
    ConfigStore config(folder.Path() / "Parameter");
    EXPECT_TRUE(config.ReadUnsubscribeEnabled());
    EXPECT_EQ(config.ReadUnsubscribeWords(), "TD/T/退订/取消/退出");

    ASSERT_TRUE(config.WriteUnsubscribeEnabled(false));
    ASSERT_TRUE(config.WriteUnsubscribeWords("TD/退订"));
    EXPECT_FALSE(config.ReadUnsubscribeEnabled());
    EXPECT_EQ(config.ReadUnsubscribeWords(), "TD/退订");
    EXPECT_EQ(files::ReadFile(folder.Path() / "Parameter" / "sysconfig.ini"),
              "[退订]\r\nEnabled=0\r\nWords=TD/退订\r\n");
}

}  // namespace
}  // namespace mervane
