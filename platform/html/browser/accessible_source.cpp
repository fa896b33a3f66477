#include "platform/html/browser/accessible_source.h"

#include "platform/win/window_walk.h"

namespace vl::html {

std::shared_ptr<Accessible> AccessibleAtPoint(win::POINT screen) {
    if (detail::Faulted(Op::AccessibleAtPoint)) return nullptr;
    const win::HWND window = win::WindowFromPoint(screen);
    const auto source = win::AttachmentOf<AccessibleSource>(window, AccessibleSource::kKey);
    return source ? source->accessibleAt(screen) : nullptr;
}

}  // namespace vl::html
