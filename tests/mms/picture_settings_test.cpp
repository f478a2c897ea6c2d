/*
 * These tests check that the picture-settings form starts from the running settings. Confirming
 * in-range values updates them and writes three keys to sysconfig.ini in the config folder.
 * Cancelling, or a side outside the allowed range, leaves both untouched and reports the cancel
 * text.
 */
#include "mms/picture_settings.h"

#include <gtest/gtest.h>

#include "shell/config_store.h"
#include "tests/mms/image_fixtures.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

// The config store is rooted in a scratch folder, and the running settings start at their
// defaults: 176 wide with compression on.
class SetPictureSettingsTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    ConfigStore config{folder.Path()};
    test::ScriptedUi ui;
    PictureSettings running;

    std::string Stored() { return test::ReadBytes(folder / "sysconfig.ini"); }
};

TEST_F(SetPictureSettingsTest, OkStoresAndWritesTheThreeKeys) {
    // Each queued script fills the form and returns whether it was confirmed with OK.
    ui.pictureSettingsScript.push_back([](PictureSettingsForm& f) {
        f = {false, 320, 240};
        return true;
    });
    EXPECT_EQ(SetPictureSettings(ui, config, running), "图片设置成功");
    ASSERT_EQ(ui.pictureSettingsShown.size(), 1u);
    EXPECT_EQ(ui.pictureSettingsShown[0].width, 176);  // opened with the running values
    EXPECT_FALSE(running.autoCompress);
    EXPECT_EQ(running.width, 320);
    EXPECT_EQ(running.height, 240);
    // The keys are written in CRLF lines under one section, with the flag stored as 0.
    EXPECT_EQ(Stored(), "[图片]\r\nAutoCompress=0\r\nImageWidth=320\r\nImageHeight=240\r\n");
}

TEST_F(SetPictureSettingsTest, CancelOrAnOutOfRangeSideChangesNothing) {
    // The first run cancels with valid values. The second confirms a width of 401, one above the
    // 400 maximum, and both are reported as cancelled.
    ui.pictureSettingsScript.push_back([](PictureSettingsForm& f) {
        f = {false, 50, 50};
        return false;
    });
    ui.pictureSettingsScript.push_back([](PictureSettingsForm& f) {
        f = {true, 401, 220};
        return true;
    });
    for (int i = 0; i < 2; ++i) EXPECT_EQ(SetPictureSettings(ui, config, running), "图片设置取消");
    EXPECT_TRUE(running.autoCompress);
    EXPECT_EQ(running.width, 176);
    EXPECT_FALSE(std::filesystem::exists(folder / "sysconfig.ini"));
}

}  // namespace
}  // namespace mervane
