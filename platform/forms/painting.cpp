// The look of every kind of control, in the classic 3-D style of the system's dialogs. Each
// control draws its whole client area; windowless controls are drawn by their container.
#include <algorithm>

#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/twips.h"
#include "platform/gdi/dc.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::forms {

using drawing::Align;
using drawing::Edge;

namespace {

constexpr int kBoxSize = 13;  // a check box's square and an option button's circle

// The control's size in pixels with its corner at 0,0. It comes from Width and Height, not from a
// window, so it also serves windowless controls, whose container moves the origin before calling
// Paint.
win::RECT ClientOf(const Control& c) {
    return {0, 0, TwipsToPixelsX(c.Width()), TwipsToPixelsY(c.Height())};
}
COLORREF Back(const Control& c) {
    return drawing::Colour(c.BackColor());
}
COLORREF Fore(const Control& c) {
    return drawing::Colour(c.ForeColor());
}
// The handle is tested first: a windowless control has handle 0, which would otherwise equal
// GetFocus's result when no window has the focus.
bool HasFocus(const Control& c) {
    return c.hWnd() && win::GetFocus() == c.hWnd();
}
// 1 is right and 2 is centre; any other value falls back to left.
Align AlignOf(int alignment) {
    return alignment == 1 ? Align::Right : alignment == 2 ? Align::Centre : Align::Left;
}
// A caption's lines, split at CR LF, CR or LF.
std::vector<std::u16string> LinesOf(std::u16string_view text) {
    // Starting with one empty line means an empty text gives one line, not none, so callers can
    // count on at least one. A break at the end adds an empty last line.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            lines.back() += text[i];
            continue;
        }
        // CR LF is one break, so the LF is skipped here; without this "A\r\nB" would give three
        // lines instead of two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        lines.emplace_back();
    }
    return lines;
}
// A dotted rectangle around what has the focus.
void FocusRect(gdi::DC& dc, const win::RECT& r) {
    const gdi::Pen old = dc.SelectPen({gdi::PS_DOT, 1, RGB(0, 0, 0)});
    // The null brush keeps Rectangle from filling the inside, which would wipe out the caption or
    // row already drawn there. The previous pen and brush go back afterwards for the caller's
    // further drawing.
    const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush::Null());
    dc.Rectangle(r);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(old);
}
// A button face: raised, or pushed in while down.
void ButtonFace(gdi::DC& dc, const win::RECT& r, COLORREF face, bool down) {
    drawing::Fill(dc, r, face);
    if (down) {
        drawing::Frame(dc, r, drawing::SysColour(21));
        drawing::Frame(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                       drawing::SysColour(16));
    } else {
        drawing::DrawEdge(dc, r, Edge::Raised);
    }
}
// The picture a graphical button shows in its state.
const Picture& PictureFor(const ButtonControl& b, bool down) {
    // A disabled picture wins over a down picture, and a state without a picture of its own falls
    // through. A disabled button that is down and has just a DownPicture therefore shows that one.
    if (!b.EnabledInForm() && !b.DisabledPicture().empty()) return b.DisabledPicture();
    if (down && !b.DownPicture().empty()) return b.DownPicture();
    return b.GetPicture();
}
// Shared by the three button kinds when their Style is 1; the caller decides what counts as down.
void GraphicalButton(gdi::DC& dc, const ButtonControl& b, bool down) {
    const win::RECT r = ClientOf(b);
    ButtonFace(dc, r, Back(b), down);
    const Picture& picture = PictureFor(b, down);
    // While down, picture and caption both move one pixel right or down with the face: a 32-pixel
    // picture on a 100-pixel button starts at x 34, or at 35 when down.
    const int shift = down ? 1 : 0;
    if (!picture.empty())
        drawing::DrawPictureAt(dc, picture,
                               {(r.width() - picture.width()) / 2 + shift,
                                (r.height() - picture.height()) / 2 + shift});
    // The caption gets a strip 16 pixels high, ending two above the bottom edge. The picture is
    // centred in the whole face, not in the space above the strip, so the caption is drawn second
    // to stay on top.
    if (!b.Caption().empty())
        drawing::Caption(dc, {r.left, r.bottom - 18 + shift, r.right, r.bottom - 2 + shift},
                         b.Caption(), b.GetFont(), Fore(b), Align::Centre, b.EnabledInForm());
}
void Check(gdi::DC& dc, const win::RECT& box, COLORREF colour) {
    // A tick of three pixels' thickness.
    const gdi::Brush brush = gdi::Brush::Solid(colour);
    // Seven columns, each three pixels high; a larger rise is lower down. In the 13-pixel box the
    // tick covers columns 3 to 9 and rows 3 to 9, which leaves three pixels free on every side.
    const int x = box.left + 3, y = box.top + 3;
    const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        dc.FillRect({x + i, y + rise[i], x + i + 1, y + rise[i] + 3}, brush);
}

}  // namespace

// What a kind of control without a Paint of its own looks like: a plain area of its back colour.
void Control::Paint(gdi::DC& dc) const {
    drawing::Fill(dc, ClientOf(*this), Back(*this));
}

// Draws the direct children of one container. Controls with a window, without geometry, in another
// container or hidden are passed over. Later controls in the form's order are drawn over earlier
// ones where they overlap.
void Control::PaintWindowless(Form& form, const Control* container, gdi::DC& dc) {
    for (Control* c : form.ControlsNow()) {
        if (c->hWnd() || !(c->info().traits & kHasGeometry) || c->Container() != container ||
            !c->Visible())
            continue;
        const win::POINT at{TwipsToPixelsX(c->Left()), TwipsToPixelsY(c->Top())};
        // The inner DC has its origin at the control's corner and is clipped to its size, so Paint
        // can draw from 0,0 as it would in a window.
        gdi::DC inside = drawing::Inside(dc, {at.x, at.y, at.x + TwipsToPixelsX(c->Width()),
                                              at.y + TwipsToPixelsY(c->Height())});
        c->Paint(inside);
    }
}

// Buttons.

void CommandButton::Paint(gdi::DC& dc) const {
    // The graphical style returns here, so it gets neither the black frame nor the focus rectangle
    // below.
    if (Style() == 1) {
        GraphicalButton(dc, *this, false);
        return;
    }
    win::RECT r = ClientOf(*this);
    if (Default() || HasFocus(*this)) {
        drawing::Frame(dc, r, RGB(0, 0, 0));
        // The face shrinks by one pixel on each side, or it would paint over the black frame just
        // drawn.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    ButtonFace(dc, r, Back(*this), false);
    drawing::Caption(dc, r, Caption(), GetFont(), Fore(*this), Align::Centre, EnabledInForm());
    if (HasFocus(*this)) FocusRect(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
}

// Places the mark and the caption for both check boxes and option buttons, so that the two kinds
// line up.
ToggleButton::Parts ToggleButton::Layout() const {
    // The caption keeps four pixels from the mark; right-justified, it starts at the left edge
    // and the mark stands at the right edge.
    const win::RECT r = ClientOf(*this);
    // The mark is centred vertically: in a control 17 pixels high it spans 2 to 15. For a width of
    // 100 the caption runs from 17 to 100, or right-justified from 0 to 83 with the mark at 87.
    // The max below keeps the caption's right edge from going negative in a control narrower than
    // 17 pixels.
    const int top = (r.height() - kBoxSize) / 2;
    if (Alignment() == kRightJustify)
        return {{r.right - kBoxSize, top, r.right, top + kBoxSize},
                {0, 0, std::max(r.right - kBoxSize - 4, 0), r.bottom}};
    return {{0, top, kBoxSize, top + kBoxSize}, {kBoxSize + 4, 0, r.right, r.bottom}};
}

void CheckBox::Paint(gdi::DC& dc) const {
    if (Style() == 1) {
        // In the graphical style just kChecked looks pushed in; a greyed value is drawn raised,
        // like an unchecked one.
        GraphicalButton(dc, *this, Value() == kChecked);
        return;
    }
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    const auto [box, text] = Layout();
    // The greyed value still shows a tick, but in the shadow colour on a button-coloured box. A
    // disabled check box uses the same colours whatever its value, and has no tick when unchecked.
    const bool greyed = Value() == kGrayed;
    drawing::Fill(dc, box,
                  greyed || !EnabledInForm() ? drawing::SysColour(colour::COLOR_BTNFACE)
                                             : drawing::SysColour(colour::COLOR_WINDOW));
    drawing::DrawEdge(dc, box, Edge::Sunken);
    if (Value() != kUnchecked)
        Check(dc, box,
              greyed || !EnabledInForm() ? drawing::SysColour(16)
                                         : drawing::SysColour(colour::COLOR_WINDOWTEXT));
    drawing::Caption(dc, text, Caption(), GetFont(), Fore(*this), Align::Left, EnabledInForm());
    // The rectangle starts one pixel before the caption; the max matters when right-justified,
    // where the caption starts at 0 and the result would be -1.
    if (HasFocus(*this))
        FocusRect(dc,
                  {std::max(text.left - 1, 0), 1, std::min(text.right, r.right - 1), r.bottom - 1});
}

void OptionButton::Paint(gdi::DC& dc) const {
    if (Style() == 1) {
        GraphicalButton(dc, *this, Value());
        return;
    }
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    const auto [circle, text] = Layout();
    dc.SelectPen({gdi::PS_SOLID, 1, drawing::SysColour(16)});
    dc.SelectBrush(gdi::Brush::Solid(EnabledInForm() ? drawing::SysColour(colour::COLOR_WINDOW)
                                                     : drawing::SysColour(colour::COLOR_BTNFACE)));
    // Corner ellipses as wide and high as the square itself turn the rounded rectangle into a
    // circle.
    dc.RoundRect(circle, kBoxSize, kBoxSize);
    if (Value()) {
        // Without an outline the dot is pure fill. Its square is 6 by 6 pixels, matching the
        // corner size, so it too comes out round.
        dc.SelectPen({gdi::PS_NULL, 1, 0});
        dc.SelectBrush(gdi::Brush::Solid(EnabledInForm()
                                             ? drawing::SysColour(colour::COLOR_WINDOWTEXT)
                                             : drawing::SysColour(16)));
        dc.RoundRect({circle.left + 4, circle.top + 4, circle.right - 3, circle.bottom - 3}, 6, 6);
    }
    drawing::Caption(dc, text, Caption(), GetFont(), Fore(*this), Align::Left, EnabledInForm());
    if (HasFocus(*this))
        FocusRect(dc,
                  {std::max(text.left - 1, 0), 1, std::min(text.right, r.right - 1), r.bottom - 1});
}

// Text.

void TextBox::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    if (BorderStyle() == 1) drawing::DrawEdge(dc, r, Edge::Sunken);
    const int inset = Inset();
    // From here on, positions for this DC count from the corner at inset, inset - 1, and nothing
    // drawn through it can reach the border.
    gdi::DC inside = drawing::Inside(dc, {inset, inset - 1, r.right - inset, r.bottom - 1});
    const gdi::Font font = drawing::GdiFont(GetFont());
    inside.SelectFont(font);
    inside.SetBkMode(gdi::TRANSPARENT);
    const int lineHeight = inside.GetTextMetrics().tmHeight;
    // With HideSelection set, the selection shows just while the box has the focus; without it,
    // always. An empty selection draws nothing.
    const bool showSelection = SelLength() > 0 && (!HideSelection() || HasFocus(*this));
    // A multi-line box shows its wrapped lines from the one scrolled to; a single-line box its
    // one line, centred in its height.
    const std::u16string_view all = Text();
    const std::vector<Line> lines = Lines();
    const std::vector<BackMark> marks = BackMarks();
    // The + 1 makes up for the inner DC starting one pixel above the inset. With height 25, inset
    // 3 and line height 16, y is 3 / 2 + 1 = 2, which is row 4 of the control: (25 - 16) / 2.
    int y = MultiLine() ? 0 : (r.height() - 2 * inset - lineHeight) / 2 + 1;
    // Stops at the first line that would start below the box, so a long text costs no more than
    // its visible lines to draw.
    for (std::size_t i = FirstVisibleLine(lines); i < lines.size() && y < r.height(); ++i) {
        const int start = lines[i].start;
        const std::u16string_view line = all.substr(start, lines[i].length);
        // Marks and the selection lie where the line draws their characters, which a
        // right-to-left run puts elsewhere than its logical prefix would say.
        const std::vector<gdi::LineCluster> clusters =
            gdi::LineClusters(font, line, gdi::Reading::LeftToRight);
        int x = 0;
        // The width comes from the same clusters that place the marks and the selection, so these
        // move with the text. In a box 100 wide with inset 3, a line of 40 starts at 54 when
        // right-aligned and at 27 when centred.
        if (Alignment() != 0) {
            const int width = gdi::LineWidth(clusters);
            x = Alignment() == 1 ? r.width() - 2 * inset - width
                                 : (r.width() - 2 * inset - width) / 2;
        }
        // Takes positions in the whole text, as marks and the selection hold them, and makes them
        // relative to this line. One range can give several rectangles, because characters next to
        // each other in the text may be drawn apart.
        const auto over = [&](int from, int to) {
            return drawing::RectsOver(clusters, from - start, to - start, x, y, y + lineHeight);
        };
        // The order matters: marks go down first as a background, then the line's text, then the
        // selection over both.
        for (const BackMark& mark : marks)
            for (const win::RECT& band : over(mark.start, mark.start + mark.length))
                drawing::Fill(inside, band, drawing::Colour(mark.colour));
        inside.SetTextColor(EnabledInForm() ? Fore(*this) : drawing::SysColour(17));
        inside.TextOut(x, y, line);
        if (showSelection) {
            for (win::RECT band : over(SelStart(), SelStart() + SelLength())) {
                // The band is cut to the visible part, and one wholly out of view is skipped
                // before a DC is made for it.
                band = gdi::Intersect(band, inside.GetClipBox());
                if (gdi::IsEmpty(band)) continue;
                // This fill also hides the normal-coloured characters drawn above, so the second
                // drawing doesn't mix with them.
                drawing::Fill(inside, band, drawing::SysColour(colour::COLOR_HIGHLIGHT));
                // The whole line again, clipped to the band: the selected characters keep the
                // glyphs the line gives them (an Arabic letter its joins across the band's edge)
                // and are drawn once, in the highlight's colour.
                gdi::DC selected = drawing::Inside(inside, band);
                selected.SelectFont(font);
                selected.SetBkMode(gdi::TRANSPARENT);
                selected.SetTextColor(drawing::SysColour(colour::COLOR_HIGHLIGHTTEXT));
                // The band's DC counts from the band's corner, so that corner is taken off to land
                // on the same pixels: a line at x 10 in a band starting at 30 is drawn at -20.
                selected.TextOut(x - band.left, y - band.top, line);
            }
        }
        y += lineHeight;
    }
}

void Label::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    // With any other BackStyle nothing is filled, and what was drawn beneath the label shows
    // through.
    if (BackStyle() == 1) drawing::Fill(dc, r, Back(*this));
    const std::vector<std::u16string> paragraphs = LinesOf(Caption());
    // A label's text starts at its top, however tall the label is; line breaks start new lines
    // and, with WordWrap, words are also laid out line by line within the width.
    dc.SelectFont(drawing::GdiFont(GetFont()));
    // Read after the font is selected, since the metrics belong to the DC's current font; the word
    // measuring below relies on the same selection.
    const int lineHeight = dc.GetTextMetrics().tmHeight;
    if (!WordWrap() && paragraphs.size() == 1) {
        drawing::Caption(dc, {r.left, r.top, r.right, r.top + lineHeight}, Caption(), GetFont(),
                         Fore(*this), AlignOf(Alignment()), EnabledInForm());
        return;
    }
    int y = 0;
    std::u16string line;
    // Draws the line collected so far, moves down one line and empties it for the next. An empty
    // line still takes its height.
    auto flush = [&] {
        drawing::Caption(dc, {0, y, r.right, y + lineHeight}, line, GetFont(), Fore(*this),
                         AlignOf(Alignment()), EnabledInForm());
        y += lineHeight;
        line.clear();
    };
    for (const std::u16string& paragraph : paragraphs) {
        const std::u16string text = drawing::ShownText(paragraph);
        // An unwrapped paragraph is one line however wide it is. An empty one comes here even with
        // WordWrap, because the word loop would draw nothing and lose the blank line.
        if (!WordWrap() || text.empty()) {
            line = paragraph;
            flush();
            continue;
        }
        std::size_t at = 0;
        // Fills lines greedily: words join the line while it fits, and the first that doesn't
        // starts the next. If "one two" fits but "one two three" is too wide, the first is drawn
        // and "three" begins a new line.
        while (at < text.size()) {
            std::size_t space = text.find(u' ', at);
            // The last word has no space after it; taking the text's end makes the step below go
            // past the size and ends the loop.
            if (space == std::u16string::npos) space = text.size();
            const std::u16string word = text.substr(at, space - at);
            const std::u16string tried = line.empty() ? word : line + u" " + word;
            // A word on an empty line is accepted unmeasured, so one wider than the label gets a
            // line to itself instead of leaving a blank line before it.
            if (!line.empty() && dc.GetTextExtentPoint(tried).cx > r.width()) {
                flush();
                line = word;
            } else {
                line = tried;
            }
            // Steps over a single space, so two in a row give an empty word and stay as two within
            // a line. Spaces at the start of a line vanish, as an empty word leaves the line
            // empty.
            at = space + 1;
        }
        // The loop draws a line when the next word overflows it, so the last one is still waiting
        // here.
        if (!line.empty()) flush();
    }
}

void Frame::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    dc.SelectFont(drawing::GdiFont(GetFont()));
    const int textHeight = dc.GetTextMetrics().tmHeight;
    // The border starts at half the text height, so its top line runs through the middle of the
    // caption: at row 8 for a height of 16.
    drawing::DrawEdge(dc, {0, textHeight / 2, r.right, r.bottom}, Edge::Etched);
    if (Caption().empty()) return;
    const int width = dc.GetTextExtentPoint(drawing::ShownText(Caption())).cx;
    // Erases the border behind the caption, so it must come after the edge and before the text. A
    // caption 50 pixels wide clears 6 to 60 and is drawn from 8, leaving two pixels free on either
    // side.
    drawing::Fill(dc, {6, 0, 6 + width + 4, textHeight}, Back(*this));
    drawing::Caption(dc, {8, 0, 8 + width + 2, textHeight}, Caption(), GetFont(), Fore(*this),
                     Align::Left, EnabledInForm());
}

// Lists.

namespace {
// Shared by the list box and the drop-down list. A selected index of -1 matches no row, so nothing
// is highlighted.
void Rows(gdi::DC& dc, const win::RECT& area, const ListControl& list, int first, int selected,
          int rowHeight) {
    int y = area.top;
    // A row is drawn if its top is within the area, even when its bottom isn't: 50 pixels with
    // rows of 16 get four, the last cut off by the DC's clipping.
    for (int i = first; i < list.ListCount() && y < area.bottom; ++i, y += rowHeight) {
        const win::RECT row{area.left, y, area.right, y + rowHeight};
        COLORREF text = Fore(list);
        if (i == selected) {
            drawing::Fill(dc, row, drawing::SysColour(colour::COLOR_HIGHLIGHT));
            text = drawing::SysColour(colour::COLOR_HIGHLIGHTTEXT);
        }
        drawing::Caption(dc, {row.left + 2, row.top, row.right, row.bottom}, list.List(i),
                         list.GetFont(), text, Align::Left, list.EnabledInForm());
    }
}
}  // namespace

void ListBox::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    drawing::DrawEdge(dc, r, Edge::Sunken);
    // Leaves out the two pixels of the sunken edge, so the rows start at 0,0 and can't draw over
    // it.
    gdi::DC inside = drawing::Inside(dc, {2, 2, r.right - 2, r.bottom - 2});
    Rows(inside, {0, 0, r.width() - 4, r.height() - 4}, *this, TopIndex(), ListIndex(),
         RowHeight());
    // With no selection ListIndex is -1, below any first row, so this test also covers that case.
    // With first row 3, selected row 5 and rows of 16, the rectangle starts at y 32.
    if (HasFocus(*this) && ListIndex() >= TopIndex()) {
        const int y = (ListIndex() - TopIndex()) * RowHeight();
        FocusRect(inside, {0, y, r.width() - 4, y + RowHeight()});
    }
}

void ComboBox::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    drawing::DrawEdge(dc, r, Edge::Sunken);
    // The button is 17 pixels wide, or less in a box under 21 pixels high, so that it doesn't
    // become wider than it is tall.
    const int button = std::min(17, r.height() - 4);
    const win::RECT arrow{r.right - 2 - button, 2, r.right - 2, r.bottom - 2};
    // The button looks pushed in for as long as the drop-down list is open.
    ButtonFace(dc, arrow, drawing::SysColour(colour::COLOR_BTNFACE), DropDownWindow() != 0);
    // The arrow: a small triangle pointing down.
    const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
    // Four rows, each a pixel shorter at both ends: 7, 5, 3 and 1 pixels wide.
    for (int i = 0; i < 4; ++i)
        drawing::Fill(dc, {cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1},
                      drawing::SysColour(colour::COLOR_BTNTEXT));
    const win::RECT field{3, 3, arrow.left - 1, r.bottom - 3};
    // A drop-down list has no edit part to show the focus, so its whole field is highlighted
    // instead; the other styles keep their normal colours.
    const bool highlighted = HasFocus(*this) && Style() == kDropdownList;
    if (highlighted) drawing::Fill(dc, field, drawing::SysColour(colour::COLOR_HIGHLIGHT));
    drawing::Caption(dc, {field.left + 1, field.top, field.right, field.bottom}, Text(), GetFont(),
                     highlighted ? drawing::SysColour(colour::COLOR_HIGHLIGHTTEXT) : Fore(*this),
                     Align::Left, EnabledInForm());
}

void ComboBox::PaintDropDown(gdi::DC& dc, const win::RECT& area) const {
    drawing::Fill(dc, area, Back(*this));
    // Up to kDropDownRows items fit without scrolling, so the rows start at item 0 and use the
    // full width; a ninth item brings the scroll bar.
    if (!DropDownScrolls()) {
        Rows(dc, area, *this, 0, ListIndex(), RowHeight());
        return;
    }
    // The rows end where the scroll bar begins, so neither a highlight nor a long text runs under
    // it.
    Rows(dc, {area.left, area.top, area.right - kScrollBarWidth, area.bottom}, *this,
         DropDownTopIndex(), ListIndex(), RowHeight());
    const ScrollBarParts bar = DropDownScrollBar(area);
    const COLORREF face = drawing::SysColour(colour::COLOR_BTNFACE);
    const COLORREF ink = drawing::SysColour(colour::COLOR_BTNTEXT);
    drawing::Fill(dc, bar.track, drawing::SysColour(colour::COLOR_SCROLLBAR));
    ButtonFace(dc, bar.thumb, face, false);
    // The arrows: small triangles pointing up and down.
    for (const auto& [button, pointsUp] : {std::pair{bar.up, true}, std::pair{bar.down, false}}) {
        ButtonFace(dc, button, face, false);
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 2;
        for (int i = 0; i < 4; ++i) {
            // Row i is 2 * i + 1 pixels wide, so the widths are 1, 3, 5 and 7. Pointing up, they
            // go from the top down; pointing down, the same rows are stacked from the bottom, with
            // the tip at cy + 3.
            const int y = pointsUp ? cy + i : cy + 3 - i;
            drawing::Fill(dc, {cx - i, y, cx + i + 1, y + 1}, ink);
        }
    }
}

// Pictures.

void PictureBox::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    // The sunken edge takes two pixels; the inner DC starts inside it, so a large picture is
    // clipped there and doesn't cover the border.
    const int border = BorderStyle() == 1 ? 2 : 0;
    if (border) drawing::DrawEdge(dc, r, Edge::Sunken);
    gdi::DC inside = drawing::Inside(dc, {border, border, r.right - border, r.bottom - border});
    drawing::DrawPictureAt(inside, GetPicture(), {0, 0});
}

void Image::Paint(gdi::DC& dc) const {
    // No background is filled in either case, so what lies beneath stays visible where the picture
    // doesn't reach.
    if (Stretch())
        drawing::DrawPictureInto(dc, GetPicture(), ClientOf(*this));
    else
        drawing::DrawPictureAt(dc, GetPicture(), {0, 0});
}

// Common controls.

void Slider::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    const int middle = r.height() / 2 - 3;
    drawing::DrawEdge(dc, {8, middle - 2, r.right - 8, middle + 2}, Edge::Sunken);
    // Ticks below the channel.
    const int span = std::max(Max() - Min(), 1);
    const int usable = r.width() - 24;
    // The step is at least 1, or a TickFrequency of 0 would never end the loop. With a width of
    // 224 and a range of 0 to 10, a frequency of 5 puts ticks at 12, 112 and 212.
    for (int v = Min(); v <= Max(); v += std::max(TickFrequency(), 1)) {
        const int x = 12 + usable * (v - Min()) / span;
        drawing::Fill(dc, {x, middle + 10, x + 1, middle + 14}, drawing::SysColour(18));
    }
    const int x = ThumbX();
    // Eleven pixels wide, with x as the middle column, and drawn after the channel so that it
    // covers it.
    const win::RECT thumb{x - 5, middle - 9, x + 6, middle + 9};
    ButtonFace(dc, thumb, drawing::SysColour(colour::COLOR_BTNFACE), false);
    if (HasFocus(*this)) FocusRect(dc, {1, 1, r.right - 1, r.bottom - 1});
}

void TabStrip::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    const auto rects = TabRects();
    // The body begins where the first tab ends; without tabs it takes the whole control.
    const int bodyTop = rects.empty() ? 0 : rects.front().bottom;
    drawing::DrawEdge(dc, {0, bodyTop, r.right, r.bottom}, Edge::Raised);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Tabs counts from 1, the rectangles from 0.
        const Tab& tab = Tabs(static_cast<int>(i) + 1);
        // Compares addresses, not captions, so two tabs with the same caption aren't both taken as
        // selected.
        const bool selected = &SelectedItem() == &tab;
        win::RECT t = rects[i];
        // The selected tab grows two pixels to the left, top and right, and one downwards over the
        // body's top edge. That hides the line between them, which is why the body is drawn first.
        if (selected) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
        drawing::Fill(dc, t, Back(*this));
        // Light top and left, dark right; no bottom line, the tab opens into the body.
        drawing::Fill(dc, {t.left, t.top, t.right - 1, t.top + 1}, drawing::SysColour(20));
        drawing::Fill(dc, {t.left, t.top, t.left + 1, t.bottom}, drawing::SysColour(20));
        drawing::Fill(dc, {t.right - 1, t.top + 1, t.right, t.bottom}, drawing::SysColour(21));
        drawing::Fill(dc, {t.right - 2, t.top + 1, t.right - 1, t.bottom}, drawing::SysColour(16));
        drawing::Caption(dc, {t.left, t.top, t.right, t.bottom}, tab.Caption(), GetFont(),
                         Fore(*this), Align::Centre, EnabledInForm());
        if (selected && HasFocus(*this))
            FocusRect(dc, {t.left + 3, t.top + 3, t.right - 3, t.bottom - 2});
    }
}

void ProgressBar::Paint(gdi::DC& dc) const {
    const win::RECT r = ClientOf(*this);
    drawing::Fill(dc, r, Back(*this));
    drawing::DrawEdge(dc, r, Edge::Sunken);
    const double span = Max() - Min();
    const int inner = r.width() - 4;
    // The span is a double, so the division keeps its fraction until the cast. An empty or
    // reversed range gives 0 and avoids dividing by zero. With an inner width of 100, a value of
    // 25 in 0 to 100 fills 25 pixels.
    const int filled = span > 0 ? static_cast<int>(inner * (Value() - Min()) / span) : 0;
    // Blocks of the highlight colour with a gap between them.
    const int block = std::max((r.height() - 4) * 2 / 3, 3);
    for (int x = 0; x < filled; x += block + 2)
        drawing::Fill(dc, {2 + x, 2, 2 + std::min(x + block, filled), r.bottom - 2},
                      drawing::SysColour(colour::COLOR_HIGHLIGHT));
}

}  // namespace vl::forms
