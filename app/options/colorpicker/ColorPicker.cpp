/*
 * Draws and runs a drop-down colour picker in a window that its host supplies. AttachWindow
 * subclasses that window, so its paint, mouse, key and focus messages pass through FaceMessage,
 * which opens and closes a popup palette. The popup's messages go to PaletteMessage, which turns a
 * click into a cell. Mouse and arrow keys both end in Pick, which stores the colour, repaints and
 * raises ColourPicked, while put_Color stores and repaints without the event. The host reaches the
 * properties through a dispatch table shared by the instances.
 */
#include "app/options/colorpicker/ColorPicker.h"

#include <string>
#include <utility>

#include "platform/base/colour.h"
#include "platform/desktop/keyboard.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/hooks.h"
#include "platform/win/window.h"

namespace vl::colorpicker {
namespace {

using MBColorPicker::kPalette;
using win::POINT;
using win::RECT;

constexpr int kArrowPixels = 14;
constexpr int kBorderPixels = 2;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);

// VARIANT_TRUE is -1, so a plain conversion of the bool, giving 1, would not equal it.
VARIANT_BOOL Bool(bool on) {
    return on ? VARIANT_TRUE : VARIANT_FALSE;
}

std::u16string ColourName(int n) {
    std::u16string name = u"color";
    for (char c : std::to_string(n))
        name += char16_t(c);
    return name;
}

// The outline is one pixel wide; a null brush leaves what is already painted inside it. The DC
// gets its former pen and brush back.
void Frame(gdi::DC& dc, const RECT& r, COLORREF colour, const gdi::Brush& fill) {
    const gdi::Pen oldPen = dc.SelectPen({gdi::PS_SOLID, 1, colour});
    const gdi::Brush oldBrush = dc.SelectBrush(fill);
    dc.Rectangle(r);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void Line(gdi::DC& dc, POINT from, POINT to, COLORREF colour) {
    const gdi::Pen old = dc.SelectPen({gdi::PS_SOLID, 1, colour});
    dc.MoveToEx(from);
    dc.LineTo(to);
    dc.SelectPen(old);
}

// The shift state the forms language passes with keys: 1 Shift, 2 Ctrl, 4 Alt.
SHORT ShiftState() {
    // A negative key state means the key is down; Shift with Alt gives 1 + 4 = 5.
    SHORT shift = 0;
    if (desktop::GetKeyState(desktop::VK_SHIFT) < 0) shift |= 1;
    if (desktop::GetKeyState(desktop::VK_CONTROL) < 0) shift |= 2;
    if (desktop::GetKeyState(desktop::VK_MENU) < 0) shift |= 4;
    return shift;
}

}  // namespace

CColorPicker::CColorPicker() = default;

CColorPicker::~CColorPicker() {
    // Both window procedures capture this object, so the palette and the subclass must be gone
    // before its members are.
    ClosePalette();
    subclass_.Remove();
}

const com::DispatchTable& CColorPicker::DispatchTable() {
    using M = com::DispatchMembers<CColorPicker>;
    namespace P = MBColorPicker;
    // Built on the first call and kept for the life of the process.
    static const com::DispatchTable table = [] {
        std::vector<com::DispatchMember> members{
            M::Get(u"Color", P::Color, &CColorPicker::get_Color),
            M::Put(u"Color", P::Color, &CColorPicker::put_Color),
            M::Get(u"Enabled", P::Enabled, &CColorPicker::get_Enabled),
            M::Put(u"Enabled", P::Enabled, &CColorPicker::put_Enabled),
            M::Get(u"columns", P::Columns, &CColorPicker::get_Columns),
            M::Put(u"columns", P::Columns, &CColorPicker::put_Columns),
            M::Get(u"showcustombutton", P::ShowCustomButton, &CColorPicker::get_ShowCustomButton),
            M::Put(u"showcustombutton", P::ShowCustomButton, &CColorPicker::put_ShowCustomButton),
            M::Get(u"style", P::Style, &CColorPicker::get_Style),
            M::Put(u"style", P::Style, &CColorPicker::put_Style),
            M::Get(u"numcolors", P::NumColors, &CColorPicker::get_NumColors),
            M::Put(u"numcolors", P::NumColors, &CColorPicker::put_NumColors),
            M::Method(u"AttachWindow", P::AttachWindow, &CColorPicker::AttachWindow)};
        // Adds a getter and a setter for each palette entry. Index 0 becomes "color1" with the id
        // Color1, index 1 becomes "color2" with Color1 + 1, and so on, so the ids must stay
        // consecutive. Each index has its own instance of the templates, which is how the accessor
        // knows its entry.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((members.push_back(M::Get(ColourName(int(I) + 1), P::Color1 + DISPID(I),
                                       &CColorPicker::get_PaletteColour<int(I)>)),
              members.push_back(M::Put(ColourName(int(I) + 1), P::Color1 + DISPID(I),
                                       &CColorPicker::put_PaletteColour<int(I)>))),
             ...);
        }
        (std::make_index_sequence<kPalette.size()>());
        return com::DispatchTable(std::move(members));
    }();
    return table;
}

HRESULT CColorPicker::get_Color(LONG* colour) {
    if (!colour) return E_POINTER;
    *colour = colour_;
    return S_OK;
}

HRESULT CColorPicker::put_Color(LONG colour) {
    // The colour need not be one of the palette's; CellOf then finds no cell and none is marked as
    // current.
    colour_ = colour;
    Repaint();
    return S_OK;
}

HRESULT CColorPicker::get_Enabled(SHORT* on) {
    if (!on) return E_POINTER;
    *on = Bool(enabled_);
    return S_OK;
}

HRESULT CColorPicker::put_Enabled(SHORT on) {
    // Any value but zero enables, not just VARIANT_TRUE.
    enabled_ = on != VARIANT_FALSE;
    if (!enabled_) ClosePalette();
    Repaint();
    return S_OK;
}

HRESULT CColorPicker::get_Columns(LONG* columns) {
    if (!columns) return E_POINTER;
    *columns = columns_;
    return S_OK;
}

HRESULT CColorPicker::put_Columns(LONG columns) {
    // Rows, CellAt and PaintPalette work in columns, and two of them divide by this number, so it
    // must never be 0.
    if (columns < 1 || columns > kMaxCells) return E_INVALIDARG;
    columns_ = columns;
    return S_OK;
}

HRESULT CColorPicker::get_ShowCustomButton(SHORT* on) {
    if (!on) return E_POINTER;
    *on = Bool(customButton_);
    return S_OK;
}

HRESULT CColorPicker::put_ShowCustomButton(SHORT on) {
    customButton_ = on != VARIANT_FALSE;
    return S_OK;
}

HRESULT CColorPicker::get_Style(LONG* style) {
    if (!style) return E_POINTER;
    *style = style_;
    return S_OK;
}

HRESULT CColorPicker::put_Style(LONG style) {
    style_ = style;
    return S_OK;
}

HRESULT CColorPicker::get_NumColors(LONG* count) {
    if (!count) return E_POINTER;
    *count = cells_;
    return S_OK;
}

HRESULT CColorPicker::put_NumColors(LONG count) {
    if (count < 1 || count > kMaxCells) return E_INVALIDARG;
    cells_ = count;
    return S_OK;
}

template <int N>
HRESULT CColorPicker::get_PaletteColour(LONG* colour) {
    if (!colour) return E_POINTER;
    *colour = palette_colours_[N];
    return S_OK;
}

template <int N>
HRESULT CColorPicker::put_PaletteColour(LONG colour) {
    // Changes the entry alone: the current colour stays as it is, even if it was picked from this
    // cell.
    palette_colours_[N] = colour;
    Repaint();
    return S_OK;
}

HRESULT CColorPicker::AttachWindow(LONG window) {
    const auto hwnd = static_cast<win::HWND>(window);
    // Attaching the same window again must not subclass it twice.
    if (hwnd == face_) return S_OK;
    // The palette is owned by the old window and goes with it. A window of 0 therefore just
    // detaches the picker.
    ClosePalette();
    subclass_.Remove();
    face_ = 0;
    if (!hwnd) return S_OK;
    win::Subclass subclass(hwnd, [this](win::HWND h, win::UINT message, win::WPARAM wParam,
                                        win::LPARAM lParam, const win::WndProc& next) {
        return FaceMessage(h, message, wParam, lParam, next);
    });
    // The old window has been let go by now, so after a failure the picker is attached to none.
    if (!subclass.installed()) return E_INVALIDARG;
    subclass_ = std::move(subclass);
    face_ = hwnd;
    Repaint();
    return S_OK;
}

win::LRESULT CColorPicker::FaceMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                       win::LPARAM lParam, const win::WndProc& next) {
    // A host's handler may release its last reference: the control stays until this ends.
    com::ComPtr<IUnknown> self(static_cast<com::ConnectionPointContainer*>(this));
    switch (message) {
        case gdi::WM_PAINT: {
            gdi::PAINTSTRUCT paint;
            if (auto dc = gdi::BeginPaint(hwnd, paint)) PaintFace(*dc);
            gdi::EndPaint(hwnd, paint);
            return 0;
        }
        case win::WM_LBUTTONDOWN:
            // A click toggles the palette. The message still goes on to the window's former
            // procedure below, as do the others here except WM_PAINT.
            if (enabled_) palette_ ? ClosePalette() : OpenPalette();
            break;
        case desktop::WM_KEYDOWN: {
            SHORT key = SHORT(wParam);
            // The key goes by reference, so a handler can replace it, or set it to 0 to keep the
            // picker from acting on it. The last argument tells whether the palette is open. The
            // former procedure still receives the original wParam.
            events_.FireDispatch(MBColorPicker::KeyDown,
                                 {com::Variant::ByRef(VT_I2, &key), com::Variant::I2(ShiftState()),
                                  com::Variant(palette_ != 0)});
            if (key != 0 && enabled_) KeyDown(win::UINT(key));
            break;
        }
        case desktop::WM_KEYUP: {
            SHORT key = SHORT(wParam);
            events_.FireDispatch(MBColorPicker::KeyUp, {com::Variant::ByRef(VT_I2, &key)});
            break;
        }
        case win::WM_KILLFOCUS:
            // The palette never outlives the picker's turn: another control, or the dialog
            // going, closes it.
            ClosePalette();
            break;
        case win::WM_DESTROY:
            ClosePalette();
            // Without this, Repaint and OpenPalette would go on using the handle of a destroyed
            // window.
            face_ = 0;
            break;
        default:
            break;
    }
    return win::CallWindowProc(next, hwnd, message, wParam, lParam);
}

// Up and Down move by one cell, as Left and Right do, not by a row. A colour outside the palette
// has cell -1: Left and Up then do nothing, while Right and Down pick cell 0. Each move raises
// ColourPicked, whether or not the palette is open.
void CColorPicker::KeyDown(win::UINT key) {
    const int cell = CellOf(colour_);
    // The last cell that has a colour: with 10 cells set and a longer palette it is 9.
    const int last = int(std::min<LONG>(cells_, LONG(kPalette.size()))) - 1;
    switch (key) {
        case desktop::VK_LEFT:
        case desktop::VK_UP:
            if (cell > 0) Pick(cell - 1);
            return;
        case desktop::VK_RIGHT:
        case desktop::VK_DOWN:
            if (cell < last) Pick(cell + 1);
            return;
        case desktop::VK_ESCAPE:
            ClosePalette();
            return;
        default:
            return;
    }
}

int CColorPicker::Rows() const {
    // Rounds up so that a part-filled row counts: 10 cells in 4 columns give (10 + 3) / 4 = 3
    // rows.
    return int((cells_ + columns_ - 1) / columns_);
}

int CColorPicker::CellOf(LONG colour) const {
    // The first match wins when two entries hold the same colour.
    for (int i = 0; i < int(palette_colours_.size()) && i < cells_; ++i)
        if (palette_colours_[i] == colour) return i;
    return -1;
}

int CColorPicker::CellAt(win::POINT at) const {
    const int x = at.x - kBorderPixels, y = at.y - kBorderPixels;
    // Tested before the division, which rounds towards zero and would turn a point in the left or
    // top border into column or row 0.
    if (x < 0 || y < 0) return -1;
    const int column = x / kCellPixels, row = y / kCellPixels;
    if (column >= columns_ || row >= Rows()) return -1;
    // With 4 columns, row 2 and column 1 give cell 9. With 10 cells, column 2 of that row gives
    // 10, a blank place, and so -1.
    const int cell = row * columns_ + column;
    return cell < cells_ ? cell : -1;
}

void CColorPicker::OpenPalette() {
    if (palette_ || !face_) return;
    win::RegisterClass({.name = std::u16string(kPaletteClass)});  // once per process
    const RECT face = win::GetClientRect(face_);
    // A popup is placed in screen coordinates; this point puts it directly under the face, left
    // edges in line.
    const win::POINT below = win::ClientToScreen(face_, {0, face.bottom});
    const int width = int(columns_) * kCellPixels + 2 * kBorderPixels;
    const int height = Rows() * kCellPixels + 2 * kBorderPixels;
    // The popup must not take the focus: the face would get WM_KILLFOCUS and close it at once.
    // Hence WS_EX_NOACTIVATE here and SW_SHOWNA below, and the arrow keys keep reaching the face.
    palette_ = win::CreateWindow(
        {.className = std::u16string(kPaletteClass),
         .style = win::WS_POPUP,
         .exStyle = win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST | win::WS_EX_NOACTIVATE,
         .rect = {below.x, below.y, below.x + width, below.y + height},
         .owner = face_});
    if (!palette_) return;
    win::SetWindowProc(palette_, win::MakeWndProc([this](win::HWND hwnd, win::UINT message,
                                                         win::WPARAM wParam, win::LPARAM lParam) {
                           return PaletteMessage(hwnd, message, wParam, lParam);
                       }));
    win::ShowWindow(palette_, win::SW_SHOWNA);
    // Paints the palette now, before the handlers of DroppedDown run.
    gdi::UpdateWindow(palette_);
    events_.FireDispatch(MBColorPicker::DroppedDown, {});
}

void CColorPicker::ClosePalette() {
    if (!palette_) return;
    // palette_ is cleared before the window is destroyed, so a call that comes back here meanwhile
    // finds nothing to close.
    win::DestroyWindow(std::exchange(palette_, 0));
}

win::LRESULT CColorPicker::PaletteMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam) {
    com::ComPtr<IUnknown> self(static_cast<com::ConnectionPointContainer*>(this));
    switch (message) {
        case gdi::WM_PAINT: {
            gdi::PAINTSTRUCT paint;
            if (auto dc = gdi::BeginPaint(hwnd, paint)) PaintPalette(*dc);
            gdi::EndPaint(hwnd, paint);
            return 0;
        }
        case win::WM_LBUTTONUP: {
            const int cell = CellAt({win::LowWord(lParam), win::HighWord(lParam)});
            // The number of cells is set separately from the palette's entries, so a cell without
            // an entry is ignored and the palette stays open.
            if (cell >= 0 && cell < int(palette_colours_.size())) {
                // Closed first, so that a ColourPicked handler finds the palette gone. hwnd is
                // dead after this and must not be used again.
                ClosePalette();
                Pick(cell);
            }
            return 0;
        }
        default:
            return win::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The caller guarantees that the cell has a palette entry. The colour is stored before the event,
// so a handler that reads Color gets the new one. Clicking the current cell raises the event too.
void CColorPicker::Pick(int cell) {
    colour_ = palette_colours_[cell];
    Repaint();
    events_.FireDispatch(MBColorPicker::ColourPicked, {com::Variant(colour_)});
}

void CColorPicker::Repaint() const {
    // Only marks the windows as out of date; the drawing follows with their next WM_PAINT. Either
    // window may be absent.
    if (face_) gdi::InvalidateRect(face_, std::nullopt, true);
    if (palette_) gdi::InvalidateRect(palette_, std::nullopt, true);
}

void CColorPicker::PaintFace(gdi::DC& dc) const {
    const RECT r = win::GetClientRect(face_);
    const COLORREF face = colour::GetSysColor(colour::COLOR_BTNFACE);
    dc.FillRect(r, gdi::Brush::Solid(face));
    // A sunken edge around the whole face.
    Line(dc, {0, r.bottom - 1}, {0, 0}, kShadow);
    Line(dc, {0, 0}, {r.right, 0}, kShadow);
    Line(dc, {r.right - 1, 1}, {r.right - 1, r.bottom}, kWhite);
    Line(dc, {1, r.bottom - 1}, {r.right, r.bottom - 1}, kWhite);
    // The swatch of the colour, framed in black, or in grey while the picker is disabled.
    const COLORREF ink = enabled_ ? kBlack : kShadow;
    // Leaves room for the arrow at the right: a face of 60 by 20 gives a swatch from (3, 3) to
    // (44, 17).
    const RECT swatch{3, 3, r.right - kArrowPixels - 2, r.bottom - 3};
    // The top byte is masked off for drawing, as a COLORREF's colour lies in the low three;
    // colour_ itself keeps it.
    Frame(dc, swatch, ink, gdi::Brush::Solid(COLORREF(colour_) & 0xFFFFFF));
    // The drop-down arrow.
    const int cx = r.right - kArrowPixels / 2 - 2, cy = r.bottom / 2 - 1;
    // LineTo leaves out its end point, so the four lines are 7, 5, 3 and 1 pixels long and form a
    // triangle pointing down.
    for (int i = 0; i < 4; ++i)
        Line(dc, {cx - 3 + i, cy + i}, {cx + 4 - i, cy + i}, ink);
}

void CColorPicker::PaintPalette(gdi::DC& dc) const {
    const RECT r = win::GetClientRect(palette_);
    dc.FillRect(r, gdi::Brush::Solid(colour::GetSysColor(colour::COLOR_BTNFACE)));
    Frame(dc, r, kShadow, gdi::Brush::Null());
    const int current = CellOf(colour_);
    for (int cell = 0; cell < cells_ && cell < int(palette_colours_.size()); ++cell) {
        // The inverse of CellAt, and the two must agree: cell 9 in 4 columns is drawn at column 1,
        // row 2.
        const int x = kBorderPixels + int(cell % columns_) * kCellPixels;
        const int y = kBorderPixels + int(cell / columns_) * kCellPixels;
        // Drawn two pixels inside the cell, which leaves room around it for the black frame of the
        // current colour.
        const RECT box{x + 2, y + 2, x + kCellPixels - 2, y + kCellPixels - 2};
        Frame(dc, box, kShadow, gdi::Brush::Solid(COLORREF(palette_colours_[cell]) & 0xFFFFFF));
        if (cell == current)
            Frame(dc, {x, y, x + kCellPixels, y + kCellPixels}, kBlack, gdi::Brush::Null());
    }
}

HRESULT CreateColorPicker(REFIID iid, void** object) {
    return com::CreateInstance<CColorPicker>(iid, object);
}

}  // namespace vl::colorpicker
