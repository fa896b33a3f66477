// The accessible objects that a browser's windows answer for (accessible.h): the page in its
// document window, down through frames, and the windows it shows a page's SELECTs in.
// Internal to the module; the model browser attaches them.
#pragma once

#include <memory>
#include <optional>

#include "platform/html/box.h"
#include "platform/html/browser/accessible_source.h"
#include "platform/html/browser_state.h"

namespace vl::html::detail {

// What a point of a page hits, in the page or in the page of a frame under it.
struct PageHit {
    std::shared_ptr<Tree> page;  // the page the element is in
    NodeId element = kNoNode;
    bool onText = false;  // over a character of the element's text
    Box window;           // the element's box in window pixels of the top page's client area
};
// `x`, `y` in window pixels of the top page's client area.
std::optional<PageHit> HitPage(std::shared_ptr<Tree> top, double x, double y);

// What accessibility reads of an element (the README's table), its location left empty.
AccessibleInfo AccessibleInfoOf(const Tree& tree, NodeId element, bool onText);

class PageAccessibleSource : public AccessibleSource {
public:
    PageAccessibleSource(win::HWND window, std::shared_ptr<BrowserState> browser);
    std::shared_ptr<Accessible> accessibleAt(win::POINT screen) const override;

private:
    win::HWND window_;
    std::weak_ptr<BrowserState> browser_;
};

// A window showing a SELECT: a combo box, or rows (a list box, a drop-down list).
class SelectAccessibleSource : public AccessibleSource {
public:
    enum class Kind { ComboBox, Rows };
    SelectAccessibleSource(win::HWND window, std::shared_ptr<Tree> page, NodeId select, Kind kind,
                           int rowHeight);
    std::shared_ptr<Accessible> accessibleAt(win::POINT screen) const override;

private:
    win::HWND window_;
    std::shared_ptr<Tree> page_;
    NodeId select_;
    Kind kind_;
    int rowHeight_;
};

}  // namespace vl::html::detail
