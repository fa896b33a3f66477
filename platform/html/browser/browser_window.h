// A top-level browser's document window, as its page's geometry sees it.
#pragma once

#include <functional>
#include <mutex>

#include "platform/html/browser_state.h"
#include "platform/win/message_types.h"

namespace vl::html::detail {

class DocumentWindow : public BrowserWindow {
public:
    explicit DocumentWindow(win::HWND window) : window_(window) {}
    int clientWidth() const override;
    int clientHeight() const override;
    int clientLeftOnScreen() const override;
    int clientTopOnScreen() const override;
    long frameTopOnScreen() const override;
    // Asks for a paint, then tells the listener (on the changing thread).
    void invalidate() const override;
    void onChange(std::function<void()> listener);

private:
    win::HWND window_;
    mutable std::mutex mutex_;
    std::function<void()> changed_;
};

}  // namespace vl::html::detail
