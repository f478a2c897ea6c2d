/*
 * These tests cover picture preparation for a frame. FitSize scales a size into a box using the
 * ratio of the side that decides, and JpegPath gives the output a .jpg name. PrepareImage turns
 * the picture upright, scales it and writes a JPEG when compression is on and the picture is too
 * large and not a GIF; otherwise it returns the source unchanged. Failures return nothing and
 * leave no output file. PictureSettings::FromStored bounds stored values to the dialog's range.
 */
#include "mms/prepare_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "tests/mms/image_fixtures.h"

namespace mervane {
namespace {

using test::ScratchFolder;
using test::WritePicture;

TEST(FitSize, KeepsProportionsWithTheFloatRatioOfTheDecidingSide) {
    struct Case {
        PixelSize size, box, expected;
    };
    // The larger ratio decides and the results are truncated. For 300x220 the ratio is
    // 300/176≈1.7045, giving 175 and 220/1.7045≈129.07, so 129. A side that would become 0 is
    // raised to 1.
    const Case cases[] = {
        {{1024, 768}, {176, 220}, {175, 131}},  // 1024 / float(5.818..) is just below 176
        {{300, 220}, {176, 220}, {175, 129}},
        {{400, 300}, {176, 220}, {176, 132}},
        {{6000, 4000}, {176, 220}, {176, 117}},
        {{220, 440}, {176, 220}, {110, 220}},   // equal ratios: width decides, exactly
        {{1280, 960}, {640, 480}, {640, 480}},  // the editor's area
        {{100000, 10}, {176, 220}, {175, 1}},   // never a side of 0 pixels
        {{10, 100000}, {176, 220}, {1, 220}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitSize(c.size, c.box), c.expected)
            << c.size.width << "x" << c.size.height << " into " << c.box.width << "x"
            << c.box.height;
    }
}

// .jpg is kept in either case, another extension is replaced, and a name without an extension gets
// .jpg added.
TEST(JpegPath, NamesEveryJpegDotJpg) {
    EXPECT_EQ(JpegPath("/t/TempImage1.jpg"), "/t/TempImage1.jpg");
    EXPECT_EQ(JpegPath("/t/a.JPG"), "/t/a.JPG");
    EXPECT_EQ(JpegPath("/t/Clipboard.bmp"), "/t/Clipboard.jpg");
    EXPECT_EQ(JpegPath("/t/new"), "/t/new.jpg");
}

TEST(PrepareImage, ScalesALargePictureIntoTheCallersFileAsJpeg) {
    ScratchFolder folder;
    const auto source = WritePicture(folder / "big.png", 1024, 768, "PNG");
    const std::string sourceBytes = test::ReadBytes(source);

    // The destination is named .bmp, but the JPEG is written under the .jpg name that JpegPath
    // gives it.
    const auto prepared = PrepareImage(source, folder / "fresh.bmp", PictureSettings{});
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->scaled);
    EXPECT_EQ(prepared->path, folder / "fresh.jpg");
    EXPECT_EQ(prepared->width, 175);
    EXPECT_EQ(prepared->height, 131);
    EXPECT_EQ(prepared->bytes, std::filesystem::file_size(folder / "fresh.jpg"));

    EXPECT_TRUE(test::IsJpeg(prepared->path));
    const QImage picture(QString::fromStdString(prepared->path.native()));
    EXPECT_EQ(picture.size(), QSize(175, 131));
    // Averaged, not just sampled: red stays on the left, blue on the right.
    EXPECT_GT(QColor(picture.pixel(10, 60)).red(), 200);
    EXPECT_GT(QColor(picture.pixel(165, 60)).blue(), 200);
    EXPECT_EQ(test::ReadBytes(source), sourceBytes);
    // Nothing is ever created under the .bmp name that was passed in.
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.bmp"));
}

TEST(PrepareImage, UsesPicturesUnchangedWhenTheyFitAreGifsOrCompressionIsOff) {
    ScratchFolder folder;
    PictureSettings off;
    off.autoCompress = false;
    struct Case {
        std::filesystem::path source;
        PictureSettings settings;
        int width, height;
    };
    // A picture exactly the box's size, smaller pictures, a GIF of any size and compression turned
    // off all come back unchanged.
    const Case cases[] = {
        {WritePicture(folder / "exact.jpg", 176, 220, "JPEG"), {}, 176, 220},
        {WritePicture(folder / "small.png", 100, 100, "PNG"), {}, 100, 100},
        {WritePicture(folder / "small.bmp", 60, 40, "BMP"), {}, 60, 40},
        {test::WriteGif(folder / "huge.GIF", 800, 600), {}, 800, 600},
        {WritePicture(folder / "large.jpg", 1024, 768, "JPEG"), off, 1024, 768},
    };
    for (const Case& c : cases) {
        const auto prepared = PrepareImage(c.source, folder / "out.jpg", c.settings);
        ASSERT_TRUE(prepared) << c.source;
        EXPECT_FALSE(prepared->scaled) << c.source;
        EXPECT_EQ(prepared->path, c.source);
        EXPECT_EQ(prepared->width, c.width) << c.source;
        EXPECT_EQ(prepared->height, c.height) << c.source;
        EXPECT_EQ(prepared->bytes, std::filesystem::file_size(c.source)) << c.source;
        // Nothing is written to the destination when the source is used as it is.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.jpg")) << c.source;
    }
}

TEST(PrepareImage, FollowsTheCameraOrientation) {
    ScratchFolder folder;
    // Stored 400 x 300, shown 300 x 400: scaled as the upright picture.
    const auto source = test::WriteTurnedJpeg(folder / "turned.jpg", 400, 300);
    const auto prepared = PrepareImage(source, folder / "out.jpg", PictureSettings{});
    ASSERT_TRUE(prepared);
    // The expected size comes from fitting the upright 300x400, not the stored 400x300.
    EXPECT_EQ((PixelSize{prepared->width, prepared->height}), FitSize({300, 400}, {176, 220}));
    const QImage picture(QString::fromStdString(prepared->path.native()));
    EXPECT_EQ(picture.size(), QSize(prepared->width, prepared->height));
    // The red left half of the stored picture is on top once turned clockwise.
    EXPECT_GT(QColor(picture.pixel(prepared->width / 2, 10)).red(), 200);
    EXPECT_GT(QColor(picture.pixel(prepared->width / 2, prepared->height - 10)).blue(), 200);
}

TEST(PrepareImage, FailsWithoutLeavingAFileBehind) {
    ScratchFolder folder;
    // The file begins with a JPEG's first two bytes but holds no picture.
    test::WriteBytes(folder / "broken.jpg", "\xFF\xD8 not a picture");
    const auto big = WritePicture(folder / "big.png", 1024, 768, "PNG");

    EXPECT_FALSE(PrepareImage(folder / "missing.jpg", folder / "out.jpg", {}));
    EXPECT_FALSE(PrepareImage(folder / "broken.jpg", folder / "out.jpg", {}));
    // The destination folder does not exist, so writing the scaled JPEG fails.
    EXPECT_FALSE(PrepareImage(big, folder / "no-such-folder" / "out.jpg", {}));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.jpg"));
}

TEST(PictureSettings, StoredValuesAreBoundedToTheDialogsRange) {
    struct Case {
        int autoCompress, width, height;
        bool expectedAuto;
        int expectedWidth, expectedHeight;
    };
    // The flag becomes true for any nonzero value, and each side is clamped to 50..400.
    const Case cases[] = {
        {1, 176, 220, true, 176, 220},
        {0, 0, -5, false, 50, 50},
        {2, 100000, 401, true, 400, 400},
    };
    for (const Case& c : cases) {
        const PictureSettings s = PictureSettings::FromStored(c.autoCompress, c.width, c.height);
        EXPECT_EQ(s.autoCompress, c.expectedAuto) << c.width;
        EXPECT_EQ(s.width, c.expectedWidth) << c.width;
        EXPECT_EQ(s.height, c.expectedHeight) << c.width;
    }
}

}  // namespace
}  // namespace mervane
