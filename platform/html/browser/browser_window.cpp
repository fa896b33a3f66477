/*
 * Answers the page's geometry questions by asking the window afresh on each call, so no size or
 * position is kept that could go stale, and passes each page change on as a paint request and a
 * call to one listener.
 */
#include "platform/html/browser/browser_window.h"

#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace vl::html::detail {

int DocumentWindow::clientWidth() const {
    const auto client = win::GetClientRect(window_);
    return client.right - client.left;
}

int DocumentWindow::clientHeight() const {
    const auto client = win::GetClientRect(window_);
    return client.bottom - client.top;
}

int DocumentWindow::clientLeftOnScreen() const {
    return win::ClientToScreen(window_, {0, 0}).x;
}

int DocumentWindow::clientTopOnScreen() const {
    return win::ClientToScreen(window_, {0, 0}).y;
}

long DocumentWindow::frameTopOnScreen() const {
    return win::GetWindowRect(win::GetAncestor(window_, win::Ancestor::Root)).top;
}

void DocumentWindow::invalidate() const {
    gdi::InvalidateRect(window_, std::nullopt, true);
    // Copied under the lock but called after its release, so a listener may itself call onChange
    // without deadlock; one just replaced can still run afterwards.
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed) changed();
}

void DocumentWindow::onChange(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(listener);
}

}  // namespace vl::html::detail
