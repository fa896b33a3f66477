// The web browser control that forms embed: shows the page at an address ("http://",
// "https://" or "about:blank"), parsed into the page model, laid out at the control's size and
// painted into its window. Links and form fields on the page do nothing.
//
// Navigate returns at once. The page is fetched on a thread of its own (page_fetch.h) and
// shown in a message of the form's thread; Busy is true until then, LocationURL and
// LocationName then name the page shown, and DocumentComplete runs. A Navigate while a fetch
// runs, or the control's end, cancels that fetch. A fetch that fails shows a small page with
// the address and the reason.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/control.h"

namespace vl::html {
class Document;
namespace detail {
struct BrowserState;
}
}  // namespace vl::html

namespace vl::forms {

namespace browser {
class PageFetch;
struct FetchedPage;
}  // namespace browser

class WebBrowser : public Control {
public:
    explicit WebBrowser(const ControlSite& site);
    ~WebBrowser() override;

    void Navigate(std::u16string_view url);
    // The address of the page shown ("" before the first one).
    std::u16string LocationURL() const;
    // The page's title, else its address.
    std::u16string LocationName() const;
    bool Busy() const;
    // The page shown; null before the first one.
    std::shared_ptr<html::Document> Document() const;

    // The page at that address is shown.
    std::function<void(const std::u16string& url)> DocumentComplete;

    void Paint(gdi::DC& dc) const override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;

private:
    void Show(const std::u16string& url, std::string_view markup,
              std::string_view contentType = {});
    void Arrived(browser::FetchedPage page);

    std::shared_ptr<html::detail::BrowserState> state_;
    std::unique_ptr<browser::PageFetch> fetch_;
    unsigned generation_ = 0;  // which Navigate the fetch running belongs to
    // Held while the control lives: an outcome that arrives after its end is dropped.
    std::shared_ptr<WebBrowser*> alive_;
};

}  // namespace vl::forms
