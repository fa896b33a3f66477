// The widths and heights that the layout of a page measures text with.
//
// A page is set in one font: every line of text has the same height and each character a
// whole-pixel width, so that geometry is the same on every machine. Text is measured as the font
// shapes it (advances): a character that shapes alone takes its own advance, a cluster of a joined
// script (an Arabic letter in its joined form with its marks, a ligature) its width on its first
// character. The layout asks the
// process's metrics (CurrentFontMetrics): those SetFontMetrics gave, else the font pages are
// painted in (browser/page_font.h, which the browser part of this module provides as the
// default), else FixedFontMetrics, a table that needs no font files (where the page model is
// built without the browser part). Tests that compute geometry by hand set FixedFontMetrics.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vl::html {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // The advance of one character in pixels; 0 or more.
    virtual int advance(char32_t c) const = 0;
    // The widths of the characters of a run of text shaped as a whole in one direction (a word, or
    // a piece of one, of one bidi level), into `widths`, one per character (as many as the text
    // has), 0 or more: a cluster's width on its first character, 0 on the others. By default each
    // character's own advance.
    virtual void advances(std::u32string_view text, bool rightToLeft, std::span<int> widths) const;
    // Whether a character takes its own advance wherever it stands (it joins with nothing and
    // carries no marks), so that a left-to-right line of such characters needs no shaping. By
    // default every character.
    virtual bool shapesAlone(char32_t) const { return true; }
    // The height of a line of text; more than 0.
    virtual int lineHeight() const = 0;
    // What form controls are sized by ("size" characters of a text field).
    virtual int averageCharWidth() const = 0;
};

// Lower-case letters and most other characters 8 pixels, capitals 10, digits 8; the narrow
// ones (i j l t f r I and . , ; : ' ! |) 4, m w M W 12, a blank 4, ideographs 16; lines 18.
class FixedFontMetrics : public FontMetrics {
public:
    int advance(char32_t c) const override;
    int lineHeight() const override { return 18; }
    int averageCharWidth() const override { return 8; }
};

// The metrics that layouts made from now on use; null restores the default.
void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics);
std::shared_ptr<const FontMetrics> CurrentFontMetrics();

namespace detail {
// The default: the metrics of the font pages are painted in.
void SetDefaultFontMetrics(std::shared_ptr<const FontMetrics> metrics);
}  // namespace detail

}  // namespace vl::html
