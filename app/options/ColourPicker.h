// A colour picker of the dialog: the colour picker control (interfaces/MBColorPicker.h) hosted by
// its ProgID and standing in the host's window. Its value (the control's default property) is a
// colour number, red in the low byte; its enabled state is the control's own.
#pragma once

#include <cstdint>

#include "platform/forms/hosted_control.h"

namespace vl::app {

class ColourPicker : public forms::HostedControl {
public:
    explicit ColourPicker(const forms::ControlSite& site);

    std::int32_t Value();
    // Raises no event: the control reports only the user's picks.
    void Value(std::int32_t colour);
    bool Enabled();
    void Enabled(bool on);

    // The control stands in this control's window once it exists.
    void CreateWindowFor() override;
};

}  // namespace vl::app
