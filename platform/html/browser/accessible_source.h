// How a window answers for the accessible objects it shows, and the look-up at a screen point.
#pragma once

#include <memory>
#include <string_view>

#include "platform/html/accessible.h"
#include "platform/win/window_attachment.h"

namespace vl::html {

// What a window attaches to answer for the accessible objects it shows.
class AccessibleSource : public win::WindowAttachment {
public:
    static constexpr std::string_view kKey = "html.accessible";
    // The accessible object at a screen point inside the window; null where there is none.
    virtual std::shared_ptr<Accessible> accessibleAt(win::POINT screen) const = 0;
};

// The accessible object of the window under a screen point; null when that window shows
// nothing accessible here (it has no AccessibleSource).
std::shared_ptr<Accessible> AccessibleAtPoint(win::POINT screen);

// Attaches the source to the window, for AccessibleAtPoint and for the platform's
// accessibility (platform/oleacc), whose look-ups at a point read what the source answers
// there: role, name, value and location, a read that fails there failing the same way.
void AttachAccessibleSource(win::HWND window, std::shared_ptr<AccessibleSource> source);

}  // namespace vl::html
