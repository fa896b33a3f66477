// A top-level browser's document window, as its page's geometry sees it.
#pragma once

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
    void invalidate() const override;

private:
    win::HWND window_;
};

}  // namespace vl::html::detail
