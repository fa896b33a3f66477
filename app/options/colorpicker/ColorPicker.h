// The colour picker control: a face showing the current colour with a drop-down arrow, and a
// palette window of colour cells that a click on the face opens. Picking a cell (or moving to a
// neighbouring palette colour with an arrow key) sets the colour and raises event 3; setting the
// colour from code raises nothing, so a host filling its dialog hears only the user.
//
// The hosting protocol gives a control no window of its site's, so the host names the window the
// control stands in (`AttachWindow`): the control paints it and takes its mouse and key messages
// first, passing every message on to the host's own procedure as well.
#pragma once

#include <array>

#include "interfaces/MBColorPicker.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/win/window_messages.h"

namespace vl::colorpicker {

inline constexpr std::u16string_view kPaletteClass = u"MBColorPickerPalette";
inline constexpr int kMaxCells = 16;
inline constexpr int kCellPixels = 18;

class CColorPicker final : public com::Object<com::Dispinterface<_DColorPicker, CColorPicker>,
                                              com::ConnectionPointContainer> {
public:
    CColorPicker();
    ~CColorPicker() override;

    static const com::DispatchTable& DispatchTable();

    HRESULT get_Color(LONG* colour);
    HRESULT put_Color(LONG colour);
    HRESULT get_Enabled(SHORT* on);
    HRESULT put_Enabled(SHORT on);
    HRESULT get_Columns(LONG* columns);
    HRESULT put_Columns(LONG columns);
    HRESULT get_ShowCustomButton(SHORT* on);
    HRESULT put_ShowCustomButton(SHORT on);
    HRESULT get_Style(LONG* style);
    HRESULT put_Style(LONG style);
    HRESULT get_NumColors(LONG* count);
    HRESULT put_NumColors(LONG count);
    template <int N>
    HRESULT get_PaletteColour(LONG* colour);
    template <int N>
    HRESULT put_PaletteColour(LONG colour);
    HRESULT AttachWindow(LONG window);

    // The palette window while it is open, else 0.
    win::HWND palette() const { return palette_; }
    // The cell at a point of the palette's client area (0 for the first), or -1.
    int CellAt(win::POINT at) const;

private:
    win::LRESULT FaceMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam, const win::WndProc& next);
    win::LRESULT PaletteMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                win::LPARAM lParam);
    void PaintFace(gdi::DC& dc) const;
    void PaintPalette(gdi::DC& dc) const;
    void OpenPalette();
    void ClosePalette();
    void Pick(int cell);
    void KeyDown(win::UINT key);
    int Rows() const;
    int CellOf(LONG colour) const;  // -1 when the colour is not in the palette
    void Repaint() const;

    LONG colour_ = 0;
    bool enabled_ = true;
    LONG columns_ = 4;
    bool customButton_ = false;
    LONG style_ = 2;
    LONG cells_ = kMaxCells;
    std::array<LONG, MBColorPicker::kPalette.size()> palette_colours_ = MBColorPicker::kPalette;
    win::HWND face_ = 0;
    win::Subclass subclass_;
    win::HWND palette_ = 0;
    com::ConnectionPoint events_{*this, IID__DColorPickerEvents};
};

HRESULT CreateColorPicker(REFIID iid, void** object);

}  // namespace vl::colorpicker
