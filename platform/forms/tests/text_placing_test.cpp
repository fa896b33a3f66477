// What the controls place on characters, on the characters as the line draws them: a text box's
// selection and a rich text box's marks over right-to-left words and inside an Arabic word, and a
// caption's access key under its letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/colour.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/gdi/dc.h"

namespace forms_test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMark = RGB(255, 255, 0);
constexpr char16_t kHebrew[] = u"\u05D0\u05D1\u05D2\u05D3 \u05D4\u05D5\u05D6\u05D7";  // 2 words
constexpr char16_t kFirstWord[] = u"\u05D0\u05D1\u05D2\u05D3";
constexpr char16_t kSecondWord[] = u"\u05D4\u05D5\u05D6\u05D7";
constexpr char16_t kArabic[] = u"\u0645\u062D\u0645\u062F";  // "muhammad", every letter joined

class PlacingForm : public f::Form {
public:
    PlacingForm() : Form(u"PlacingForm") {}
    f::Ref<f::RichTextBox> box{*this, u"box"};

protected:
    void Design() override {
        auto& b = Add<f::RichTextBox>(u"box", {0, 0, 3000, 600});
        b.BorderStyle(0);
        b.HideSelection(false);
        b.BackColor(kWhite);
        b.ForeColor(0);
        b.SetFont({.Name = u"Arial", .Size = 16});
    }
};

class TextPlacing : public FormsTest {
protected:
    static vl::gdi::Bitmap Painted(const f::TextBox& box) {
        const vl::win::RECT r = box.PixelRectInForm();
        auto canvas = std::make_shared<vl::gdi::Bitmap>(r.width(), r.height(), RGB(1, 2, 3));
        vl::gdi::DC dc(canvas);
        box.Paint(dc);
        return canvas->Clone();
    }
};

// The box painted with a selection or a mark is the box painted without one, but for the band's
// columns: the band lies over the characters as the line draws them, and holds the very glyphs
// the line has there (drawn once, an Arabic word's joins kept), in the band's text colour.
TEST_F(TextPlacing, SelectionsAndMarksLieOverTheirCharactersAsDrawn) {
    auto form = f::New<PlacingForm>();
    f::RichTextBox& box = *form->box;
    const f::Font font = box.GetFont();
    const auto width = [&](std::u16string_view text) { return f::MeasureText(font, text).cx; };
    const COLORREF highlight = vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT);
    constexpr int kInset = 1;  // a borderless box's text starts a pixel in
    struct Case {
        const char* why;
        const char* review;  // the picture left for a person to look at
        std::u16string text;
        int start, length;
        bool mark;                 // a back-colour mark rather than the selection
        int left;                  // the band's columns, from the text's left
        std::optional<int> right;  // none: wherever the shaped word puts it
    };
    const Case cases[] = {
        {"Latin: the second word at the right", "selected_latin", u"abc def", 4, 3, false,
         width(u"abc "), width(u"abc def")},
        {"Hebrew: the second word, drawn at the left", "selected_hebrew_second", kHebrew, 5, 4,
         false, 0, width(kSecondWord)},
        {"Hebrew: the first word, drawn at the right", "selected_hebrew_first", kHebrew, 0, 4,
         false, width(kHebrew) - width(kFirstWord), width(kHebrew)},
        {"Hebrew: a mark on the second word", "marked_hebrew_second", kHebrew, 5, 4, true, 0,
         width(kSecondWord)},
        {"Arabic: the word's last two letters, at its left",
         "selected_arabic_end",
         kArabic,
         2,
         2,
         false,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        box.Text(c.text);
        const vl::gdi::Bitmap plain = Painted(box);
        box.SelStart(c.start);
        box.SelLength(c.length);
        if (c.mark) {
            box.SelBackColor(kMark);
            box.SelStart(0);
        }
        const vl::gdi::Bitmap shown = Painted(box);
        const std::filesystem::path dir = VL_FORMS_REVIEW_DIR;
        std::filesystem::create_directories(dir);
        shown.SaveAsPng(dir / (std::string("text_placing_") + c.review + ".png"));
        const COLORREF band = c.mark ? kMark : highlight;
        vl::win::RECT drawn{shown.width(), shown.height(), 0, 0};  // where the band shows
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.Pixel(x, y) != band) continue;
                drawn = {std::min(drawn.left, x), std::min(drawn.top, y),
                         std::max(drawn.right, x + 1), std::max(drawn.bottom, y + 1)};
            }
        }
        ASSERT_FALSE(vl::gdi::IsEmpty(drawn)) << "no band";
        EXPECT_EQ(drawn.left, kInset + c.left);
        if (c.right) {
            EXPECT_EQ(drawn.right, kInset + *c.right);
        }
        EXPECT_LE(drawn.right, kInset + width(c.text)) << "the band stays inside the line";
        int glyphs = 0, wrong = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const COLORREF was = plain.Pixel(x, y), is = shown.Pixel(x, y);
                if (x < drawn.left || x >= drawn.right || y < drawn.top || y >= drawn.bottom) {
                    wrong += is != was;
                    continue;
                }
                glyphs += is != band;
                wrong += (is != band) != (was != kWhite);
            }
        }
        EXPECT_GT(glyphs, 20) << "letters in the band";
        EXPECT_EQ(wrong, 0) << "pixels that are not the line's own glyphs where the line has them";
        box.ClearBackColors();
    }
}

// The access key's underline lies under its letter as the caption draws it: a Hebrew caption's
// first letter is its rightmost.
TEST_F(TextPlacing, AnAccessKeyIsUnderlinedUnderItsLetterAsDrawn) {
    const f::Font font{.Name = u"Arial", .Size = 16};
    const auto width = [&](std::u16string_view text) { return f::MeasureText(font, text).cx; };
    struct Case {
        const char* why;
        std::u16string caption;
        int left, right;  // the underline's columns
    };
    const Case cases[] = {
        {"Latin", u"a&bc", width(u"a"), width(u"ab")},
        {"Hebrew: the first letter, at the right", u"&\u05D0\u05D1\u05D2",
         width(u"\u05D0\u05D1\u05D2") - width(u"\u05D0"), width(u"\u05D0\u05D1\u05D2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto canvas = std::make_shared<vl::gdi::Bitmap>(200, 40, kWhite);
        vl::gdi::DC dc(canvas);
        f::drawing::Caption(dc, {0, 0, 200, 40}, c.caption, font, RGB(0, 0, 0),
                            f::drawing::Align::Left);
        // The underline: the row below the baseline whose black pixels run unbroken.
        const int height = f::LineHeight(font);
        const int row =
            (40 - height) / 2 + vl::gdi::GetTextMetrics(f::drawing::GdiFont(font)).tmAscent + 1;
        int left = 200, right = 0;
        for (int x = 0; x < 200; ++x)
            if (canvas->Pixel(x, row) == RGB(0, 0, 0)) left = std::min(left, x), right = x + 1;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

}  // namespace
}  // namespace forms_test
