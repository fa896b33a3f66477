/*
 * Hosts the colour picker control by its ProgID and passes its colour and enabled state through as
 * typed dispatch properties.
 */
#include "app/options/ColourPicker.h"

#include "interfaces/MBColorPicker.h"

namespace vl::app {

ColourPicker::ColourPicker(const forms::ControlSite& site)
    : HostedControl(site, kColorPickerProgId, IID__DColorPickerEvents) {}

void ColourPicker::CreateWindowFor() {
    HostedControl::CreateWindowFor();
    // The base comes first: the control is handed the host's window, so without a handle there is
    // nothing to attach.
    if (hWnd()) Call(MBColorPicker::AttachWindow, {com::Variant(LONG(hWnd()))});
}

std::int32_t ColourPicker::Value() {
    return GetProperty(MBColorPicker::Color).ToLong();
}

void ColourPicker::Value(std::int32_t colour) {
    PutProperty(MBColorPicker::Color, com::Variant(LONG(colour)));
}

bool ColourPicker::Enabled() {
    return GetProperty(MBColorPicker::Enabled).ToBool();
}

void ColourPicker::Enabled(bool on) {
    PutProperty(MBColorPicker::Enabled, com::Variant(on));
}

}  // namespace vl::app
