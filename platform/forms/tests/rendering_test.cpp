// Forms drawn into their windows' surfaces: the sample form as a PNG with every kind of control
// (written for a person to look at), pictures from files, and text measures from the painting
// layer's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/colour.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/forms/twips.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/window_paint.h"
#include "platform/vb/trap.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

namespace fs = std::filesystem;

// A small picture file: a blue square with a yellow band.
std::u16string WritePicture(const fs::path& file) {
    // The fill's corners are left, top, right, bottom, with right and bottom left out: the band
    // covers rows 10 to 13 over the full width of 24.
    vl::gdi::Bitmap bitmap(24, 24, RGB(0, 64, 192));
    bitmap.Fill({0, 10, 24, 14}, RGB(255, 220, 0));
    // EXPECT and not ASSERT, which needs a function returning void. After a failed save the test
    // goes on and fails again where the picture is loaded.
    EXPECT_TRUE(bitmap.SaveAsPng(file));
    // LoadPicture takes Windows-style paths, so the host's path is translated before it is handed
    // back.
    return vl::win::FromHostPath(file);
}

// Adds a place for pictures meant for a person's eye. The checks in these tests read pixels and
// sizes and don't depend on anyone opening the files.
class Rendering : public FormsTest {
protected:
    // The folder comes from the build and is made on demand; making it again does no harm. The
    // file itself is left for the caller to write.
    fs::path Review(const char* name) {
        const fs::path dir = VL_FORMS_REVIEW_DIR;
        fs::create_directories(dir);
        return dir / name;
    }
};

// Puts the form into a state where each control has something to show, saves it, then samples
// single pixels. The sampled points depend on the layout in frmSample::Design, so moving or
// resizing a control there can break them.
TEST_F(Rendering, SampleFormShowsEveryControl) {
    auto form = f::New<frmSample>();
    const std::u16string picture = WritePicture(fs::temp_directory_path() / "forms-skin.png");
    form->picSkin->SetPicture(f::LoadPicture(picture));
    form->imgLogo->SetPicture(f::LoadPicture(picture));
    form->Show();
    form->chkSpeak->Value(1);
    // Index 1 is the second row, "bravo"; the highlight check below looks one row height down for
    // this reason.
    form->lstWords->ListIndex(1);
    form->txtName->SetFocus();
    form->txtName->SelStart(0);
    // The length counts from SelStart, so the selection is the "Ka" of "Kate".
    form->txtName->SelLength(2);

    const fs::path png = Review("sample_form.png");
    ASSERT_TRUE(f::SaveAsPng(*form, png));
    // The saved file is read back to show that it is a real PNG of the whole window, title bar and
    // borders included, not just of the client area.
    const vl::gdi::PictureResult saved = vl::gdi::LoadPicture(vl::win::FromHostPath(png));
    ASSERT_TRUE(saved);
    const vl::win::RECT window = vl::win::GetWindowRect(form->hWnd());
    EXPECT_EQ(saved->size.cx, window.width());
    EXPECT_EQ(saved->size.cy, window.height());

    // Pixels where each look must show, read back from what the desktop composes.
    const vl::gdi::Bitmap shot = vl::desktop::RenderWindow(form->hWnd());
    // The shot's origin is the window's corner, while controls are placed from the client area's
    // corner. The difference between the two is added to each point sampled.
    const vl::win::POINT client = vl::win::ClientToScreen(form->hWnd(), {0, 0});
    // Takes a point counted from the control's own top left corner and reads it in the shot.
    const auto at = [&](const f::Control& c, int dx, int dy) {
        const vl::win::RECT r = c.PixelRectInForm();
        return shot.Pixel(client.x - window.left + r.left + dx, client.y - window.top + r.top + dy);
    };
    const COLORREF face = vl::colour::GetSysColor(vl::colour::COLOR_BTNFACE);
    EXPECT_EQ(shot.Pixel(client.x - window.left + 2, client.y - window.top + 2), face);
    // 2 pixels of border, then 5 into the picture. This is above the yellow band, which starts at
    // row 10, so it must be blue.
    EXPECT_EQ(at(*form->picSkin, 2 + 5, 2 + 5), RGB(0, 64, 192));  // the picture, inside the border
    // Row 20 of 40 comes from row 20 * 24 / 40 = 12 of the file, inside the band. Drawn
    // unstretched, row 20 would be blue.
    EXPECT_EQ(at(*form->imgLogo, 5, 20), RGB(255, 220, 0));        // the band, stretched to 40 x 40
    EXPECT_EQ(at(*form->cmdOK, 0, 0), RGB(0, 0, 0));               // the default button's frame
    EXPECT_EQ(at(*form->lstWords, 6, 2 + form->lstWords->RowHeight() + 3),
              vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT));  // the selected row
    // The bar is 5640 twips, or 376 pixels, wide, and 45 % of that is about 169. Pixel 4 is
    // therefore filled and the one 5 short of the right end is not.
    EXPECT_EQ(at(*form->prgSave, 4, 5), vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT));
    EXPECT_NE(at(*form->prgSave, form->prgSave->PixelRectInForm().width() - 5, 5),
              vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT));  // 45 %: the end is empty
    // The check box's tick is drawn in the box.
    bool ticked = false;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            ticked |= at(*form->chkSpeak, x, 1 + y) == RGB(0, 0, 0);
    EXPECT_TRUE(ticked);
}

// The form must measure with the same fonts that paint, or text laid out by TextWidth would not
// fit what is drawn. Results are in twips, 15 to a pixel.
TEST_F(Rendering, TextMeasuresComeFromThePaintingLayersFonts) {
    auto form = f::New<frmSample>();
    const vl::gdi::Font font{.face = u"MS Sans Serif", .height = vl::gdi::HeightFromPoints(8)};
    const vl::win::SIZE gy = vl::gdi::GetTextExtentPoint(font, u"Gy");
    EXPECT_EQ(form->TextWidth(u"Gy"), gy.cx * 15);
    EXPECT_EQ(form->TextHeight(u"Gy"), gy.cy * 15);
    // The pair "\r\n" counts as one break, so this is two lines and not three.
    EXPECT_EQ(form->TextHeight(u"one\r\ntwo"), 2 * gy.cy * 15);
    // The width of several lines is that of the widest one, here the second.
    EXPECT_EQ(form->TextWidth(u"Gy\r\nGyGy"), form->TextWidth(u"GyGy"));
    f::Font big = form->GetFont();
    big.Size = 16;
    form->SetFont(big);
    EXPECT_GT(form->TextWidth(u"Gy"), gy.cx * 15);
}

// Compares the title bars of two forms that differ only in their captions.
TEST_F(Rendering, AnAmpersandInATitleIsShownAsItStands) {
    // As access-key marks, "&&" and "&" would both show one "&".
    const auto titleBar = [](std::u16string_view title) {
        auto form = f::New<frmSample>();
        form->Caption(title);
        form->Show();
        form->Refresh();
        const auto window = vl::desktop::RenderWindow(form->hWnd());
        // Only the top 24 rows are kept, so that the comparison is about the title and not about
        // the controls below it.
        vl::gdi::Bitmap bar(window.width(), 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < window.width(); ++x)
                bar.SetPixel(x, y, window.Pixel(x, y));
        form->Unload();
        return bar;
    };
    EXPECT_FALSE(titleBar(u"&&").SamePixels(titleBar(u"&")));
    // The control for the check above: two forms with the same title give the same pixels, so a
    // difference there comes from the title alone.
    EXPECT_TRUE(titleBar(u"&").SamePixels(titleBar(u"&")));
}

TEST_F(Rendering, AHiddenFormPaintsNothingAndShowsItsCurrentLookWhenShown) {
    // A box that logs every message of a form nobody sees costs a repaint per line unless it
    // waits to be shown.
    auto form = f::New<frmSample>();
    // Loaded but not shown: the box has its window, yet nobody can see it.
    form->Load();
    const vl::win::HWND box = form->txtName->hWnd();
    form->txtName->Text(u"WWWWWWWWWW");
    EXPECT_TRUE(vl::gdi::GetUpdateRgn(box).IsEmpty()) << "a box of a hidden form was invalidated";

    form->Show();
    const vl::gdi::Bitmap shot = vl::desktop::RenderWindow(form->hWnd());
    const vl::win::RECT window = vl::win::GetWindowRect(form->hWnd());
    const vl::win::POINT client = vl::win::ClientToScreen(form->hWnd(), {0, 0});
    const vl::win::RECT r = form->txtName->PixelRectInForm();
    const COLORREF back = vl::colour::GetSysColor(vl::colour::COLOR_WINDOW);
    int textPixels = 0;
    // The 4 pixels left out at each edge keep the border out of the count. That leaves 192 x 13
    // pixels of a box of 200 x 21, where whatever isn't background counts as text.
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
        for (int x = r.left + 4; x < r.right - 4; ++x)
            textPixels += shot.Pixel(client.x - window.left + x, client.y - window.top + y) != back;
    EXPECT_GT(textPixels, 50) << "the text set while hidden was not painted when shown";

    // The other half of the rule: once visible, a change must ask for a repaint. The region is
    // read straight after the change, before a paint can empty it.
    form->txtName->Text(u"shown");
    EXPECT_FALSE(vl::gdi::GetUpdateRgn(box).IsEmpty()) << "a box that shows was not invalidated";
}

TEST_F(Rendering, LabelsBreakTheirLinesAtLineBreaks) {
    auto form = f::New<frmSample>();
    // 900 twips are 60 pixels, room for two lines; the 17 pixels from Design hold only one.
    form->lblName->Height(900);
    form->Show();
    const vl::gdi::Font font{.face = u"MS Sans Serif", .height = vl::gdi::HeightFromPoints(8)};
    const vl::win::SIZE gy = vl::gdi::GetTextExtentPoint(font, u"Gy");
    const vl::win::RECT label = form->lblName->PixelRectInForm();
    // Pixels of the label's text in a band of rows, right of a given column.
    const COLORREF face = vl::colour::GetSysColor(vl::colour::COLOR_BTNFACE);
    // Takes a fresh shot on each call, since the caption changes between calls. Rows and columns
    // count from the label's corner, and whatever isn't the form's face colour is ink.
    const auto inkIn = [&](int top, int bottom, int fromX) {
        const vl::gdi::Bitmap shot = vl::desktop::RenderWindow(form->hWnd());
        const vl::win::RECT window = vl::win::GetWindowRect(form->hWnd());
        const vl::win::POINT client = vl::win::ClientToScreen(form->hWnd(), {0, 0});
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = fromX; x < label.width(); ++x)
                if (shot.Pixel(client.x - window.left + label.left + x,
                               client.y - window.top + label.top + y) != face)
                    ++ink;
        return ink;
    };
    // Both wrapping modes with all three kinds of line break. "Gy" is far narrower than the
    // label's 80 pixels, so a second line can only come from the break.
    for (const bool wrap : {false, true}) {
        for (const std::u16string_view caption : {u"Gy\r\nGy", u"Gy\nGy", u"Gy\rGy"}) {
            SCOPED_TRACE(testing::Message() << "word wrap " << wrap);
            form->lblName->WordWrap(wrap);
            form->lblName->Caption(caption);
            form->Refresh();
            // Looks to the right of the first "Gy". A break drawn as a character, or ignored so
            // that the second "Gy" followed on the same line, would leave ink here.
            EXPECT_EQ(inkIn(0, gy.cy, gy.cx + 2), 0);  // nothing drawn for the break itself
            EXPECT_GT(inkIn(gy.cy, 2 * gy.cy, 0), 0);  // the second line, below the first
        }
    }
}

// ErrorNumberOf runs the call and gives back the number of the error it raised.
TEST_F(Rendering, PicturesThatAreMissingOrNotPicturesRaiseTheirErrors) {
    EXPECT_EQ(vl::vb::ErrorNumberOf([] { f::LoadPicture(u"C:\\nowhere\\skin.gif"); }),
              vl::vb::kFileNotFound);
    // The name says GIF but the content doesn't, so the content has to decide. The stream below
    // has braces of its own so that it is closed, and its text written out, before the file is
    // loaded.
    const fs::path text = fs::temp_directory_path() / "forms-not-a-picture.gif";
    { std::ofstream(text) << "plain text"; }
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { f::LoadPicture(vl::win::FromHostPath(text)); }), 481);
    // An empty name is no error: it gives an empty picture.
    EXPECT_TRUE(f::LoadPicture(u"").empty());
}

}  // namespace
}  // namespace forms_test
