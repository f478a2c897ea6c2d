#include "mms/edit_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "tests/mms/image_fixtures.h"

namespace mervane {
namespace {

using Cursor = CEditImage::Cursor;
using Mode = CEditImage::Mode;

// A 200 x 100 picture (red left half, blue right half) in a file of exactly `bytes` bytes, so
// that the size estimate is known: the picture sits at (220, 190)-(420, 290) of the area.
std::filesystem::path PictureOfBytes(const test::ScratchFolder& folder, std::size_t bytes) {
    const auto path = test::WritePicture(folder / "source.png", 200, 100, "PNG");
    std::string png = test::ReadBytes(path);
    png.resize(bytes, '\0');  // trailing bytes after the end chunk are not read
    test::WriteBytes(path, png);
    return path;
}

void Drag(CEditImage& editor, int x0, int y0, int x1, int y1) {
    editor.Press(x0, y0);
    editor.MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
    editor.Release(x1, y1);
}

class EditImageTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    CEditImage editor{folder / "TempImage1.jpg"};
    void SetUp() override { ASSERT_TRUE(editor.Load(PictureOfBytes(folder, 50 * 1024))); }
};

TEST_F(EditImageTest, StartsWithNothingChosenAndIgnoresTheMouse) {
    EXPECT_EQ(editor.PictureRect(), (AreaRect{220, 190, 420, 290}));
    EXPECT_EQ(editor.GetMode(), Mode::None);
    EXPECT_FALSE(editor.Selection());
    EXPECT_FALSE(editor.OkEnabled());
    EXPECT_FALSE(editor.PercentEditable());
    EXPECT_EQ(editor.WidthPercent(), 100);
    Drag(editor, 230, 200, 300, 250);
    EXPECT_FALSE(editor.Selection());
    EXPECT_FALSE(editor.Commit());
}

TEST_F(EditImageTest, SelectingACropEstimatesItsSizeAndWritesIt) {
    editor.SetMode(Mode::Select);
    EXPECT_EQ(editor.CursorAt(300, 240), Cursor::Cross);
    Drag(editor, 320, 290, 220, 190);  // dragged up and left: put in order on release
    ASSERT_TRUE(editor.Selection());
    EXPECT_EQ(*editor.Selection(), (AreaRect{220, 190, 320, 290}));
    EXPECT_EQ(editor.Reference(), *editor.Selection());
    // 100 x 100 of a 200 x 100 picture of 50 KB: 25 KB.
    EXPECT_EQ(editor.Label(), "选定区域：100X100(25K)");
    EXPECT_TRUE(editor.OkEnabled());
    EXPECT_EQ(editor.CursorAt(250, 240), Cursor::Arrow);

    ASSERT_TRUE(editor.Commit());
    const QImage crop(QString::fromStdString(editor.OutputPath().native()));
    EXPECT_EQ(crop.size(), QSize(100, 100));
    EXPECT_GT(QColor(crop.pixel(50, 50)).red(), 200);  // the red half only
    EXPECT_LT(QColor(crop.pixel(50, 50)).blue(), 60);
}

TEST_F(EditImageTest, OkFollowsTheEstimate) {
    editor.SetMode(Mode::Select);
    struct Case {
        AreaRect drag;
        const char* label;
        bool ok;
    };
    const Case cases[] = {
        {{220, 190, 420, 290}, "选定区域：200X100(50K)", false},  // 50 KB is too much
        {{220, 190, 418, 290}, "选定区域：198X100(50K)", false},  // 49.5 rounds to 50
        {{220, 190, 416, 290}, "选定区域：196X100(49K)", true},
        {{220, 190, 222, 192}, "选定区域：2X2(1K)", true},   // estimated 0, shown as 1
        {{250, 200, 250, 200}, "选定区域：0X0(0K)", false},  // a click selects nothing
    };
    for (const Case& c : cases) {
        editor.CancelSelection();
        Drag(editor, c.drag.left, c.drag.top, c.drag.right, c.drag.bottom);
        EXPECT_EQ(editor.Label(), c.label);
        EXPECT_EQ(editor.OkEnabled(), c.ok) << c.label;
    }
    editor.CancelSelection();
    EXPECT_FALSE(editor.Selection());
    EXPECT_FALSE(editor.OkEnabled());
    EXPECT_EQ(editor.Label(), "选定区域：0X0(0K)");
    editor.SelectAll();  // the file's own 50 KB decides
    EXPECT_EQ(*editor.Selection(), editor.PictureRect());
    EXPECT_FALSE(editor.OkEnabled());
    // The label tells the new selection at once, not only after the mouse moved again.
    EXPECT_EQ(editor.Label(), "选定区域：200X100(50K)");
}

TEST_F(EditImageTest, AMovedSelectionStaysOnThePicture) {
    editor.SetMode(Mode::Select);
    Drag(editor, 230, 200, 280, 250);
    Drag(editor, 240, 210, 340, 230);  // moved right 100 and down 20
    EXPECT_EQ(*editor.Selection(), (AreaRect{330, 220, 380, 270}));
    EXPECT_EQ(editor.Reference(), *editor.Selection());
    editor.Press(340, 230);
    editor.MoveTo(440, 230);  // would leave the picture: not applied
    EXPECT_EQ(*editor.Selection(), (AreaRect{330, 220, 380, 270}));
    editor.Release(380, 230);  // the grabbed point is under the cursor again: applied
    EXPECT_EQ(*editor.Selection(), (AreaRect{370, 220, 420, 270}));
    // A new selection starting off the picture begins on its edge.
    Drag(editor, 100, 100, 300, 250);
    EXPECT_EQ(*editor.Selection(), (AreaRect{220, 190, 300, 250}));
}

TEST_F(EditImageTest, HandlesResizeTheSelectionAgainstTheReference) {
    editor.SetMode(Mode::Scale);  // nothing selected: the whole picture is
    EXPECT_EQ(*editor.Selection(), (AreaRect{220, 190, 420, 290}));
    EXPECT_TRUE(editor.PercentEditable());
    struct Case {
        int x, y;
        Cursor cursor;
        int toX, toY;
        AreaRect expected;
    };
    const Case cases[] = {
        {221, 187, Cursor::SizeDiagonal, 200, 170, {200, 170, 420, 290}},  // corner before edge
        {300, 187, Cursor::SizeVertical, 300, 150, {220, 150, 420, 290}},
        {423, 193, Cursor::SizeAntiDiagonal, 500, 100, {220, 100, 500, 290}},
        {422, 250, Cursor::SizeHorizontal, 520, 250, {220, 190, 520, 290}},
        {418, 292, Cursor::SizeDiagonal, 320, 340, {220, 190, 320, 340}},
        {300, 293, Cursor::SizeVertical, 300, 240, {220, 190, 420, 240}},
        {217, 250, Cursor::SizeHorizontal, 500, 250, {420, 190, 500, 290}},  // crossed over
        {300, 185, Cursor::Arrow, 0, 0, {220, 190, 420, 290}},  // 5 pixels off: nothing
        {300, 240, Cursor::Arrow, 0, 0, {220, 190, 420, 290}},  // inside: nothing
    };
    for (const Case& c : cases) {
        editor.SelectAll();
        editor.SetMode(Mode::Scale);
        EXPECT_EQ(editor.CursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
        Drag(editor, c.x, c.y, c.toX, c.toY);
        EXPECT_EQ(*editor.Selection(), c.expected) << c.x << "," << c.y;
    }
    editor.SelectAll();
    editor.SetMode(Mode::Scale);
    Drag(editor, 422, 250, 520, 250);
    EXPECT_EQ(editor.WidthPercent(), 150);
    EXPECT_EQ(editor.HeightPercent(), 100);
    EXPECT_TRUE(editor.ShowsStretch());
    const auto handles = editor.Handles();
    EXPECT_EQ(handles[0], (AreaRect{216, 186, 224, 194}));
    EXPECT_EQ(handles[4], (AreaRect{516, 286, 524, 294}));
}

TEST_F(EditImageTest, TypedPercentagesScaleTheReferenceIntoTheOutput) {
    editor.SetMode(Mode::Select);
    Drag(editor, 220, 190, 320, 290);  // the red half
    editor.SetMode(Mode::Scale);
    editor.SetWidthPercent(50);
    editor.SetHeightPercent(30);
    EXPECT_EQ(*editor.Selection(), (AreaRect{220, 190, 270, 220}));
    editor.SetWidthPercent(-20);  // before the start: the edges swap
    EXPECT_EQ(*editor.Selection(), (AreaRect{200, 190, 220, 220}));
    editor.SetWidthPercent(1000);  // kept inside the area
    EXPECT_EQ(*editor.Selection(), (AreaRect{200, 190, 640, 220}));
    editor.SetWidthPercent(150);
    ASSERT_TRUE(editor.Commit());
    const QImage scaled(QString::fromStdString(editor.OutputPath().native()));
    EXPECT_EQ(scaled.size(), QSize(150, 30));
    EXPECT_GT(QColor(scaled.pixel(140, 15)).red(), 200);  // the reference part, stretched
}

TEST(EditImage, WorksOnAFittedCopyOfALargePictureAndCleansUp) {
    test::ScratchFolder folder;
    const auto source = test::WritePicture(folder / "photo.jpg", 1600, 1200, "JPEG");
    {
        CEditImage editor(folder / "TempImage3.bmp");
        ASSERT_TRUE(editor.Load(source));
        EXPECT_EQ(editor.Picture().size(), QSize(640, 480));
        EXPECT_TRUE(std::filesystem::exists(folder / "TempImage3tmp.jpg"));
        editor.SetMode(Mode::Select);
        Drag(editor, 0, 0, 100, 50);
        editor.SetMode(Mode::None);
        ASSERT_TRUE(editor.Load(folder / "photo.jpg"));  // "更换图片" starts again
        EXPECT_EQ(editor.GetMode(), Mode::None);
        EXPECT_FALSE(editor.Selection());
        editor.SelectAll();
        ASSERT_TRUE(editor.Commit());
        EXPECT_EQ(editor.OutputPath(), folder / "TempImage3.jpg");
        EXPECT_FALSE(std::filesystem::exists(folder / "TempImage3tmp.jpg"));
    }
    CEditImage cancelled(folder / "TempImage4.jpg");
    ASSERT_TRUE(cancelled.Load(source));
    EXPECT_FALSE(cancelled.Load(folder / "missing.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "TempImage4tmp.jpg"));
}

TEST(EditImage, TakesOnlyTheFileKindsItCanEdit) {
    const std::pair<const char*, bool> cases[] =
        {
            {"a.jpg", true},  {"a.JPEG", true}, {"a.png", true},
            {"a.bmp", true},  {"a.tif", true},  {"a.TIFF", true},
            {"a.gif", false}, {"a.txt", false}, {"a.jpg.txt", true},  // the path contains ".jpg"
        };
    for (const auto& [path, editable] : cases)
        EXPECT_EQ(CEditImage::IsEditableFile(path), editable) << path;
}

}  // namespace
}  // namespace mervane
