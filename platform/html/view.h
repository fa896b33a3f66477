// How a page's layout is seen in the window that shows it: the view's size, the browser's zoom
// and the scroll position. Every geometry call of the document model goes through a View made
// for that call, which reads the zoom and makes the layout current.
//
// Three kinds of coordinates (README.md, "Geometry"):
//   - layout pixels of the document: the layout's own (layout.h), unzoomed, unscrolled;
//   - layout pixels of the client area: minus the scroll position; element rectangles,
//     element offsets and elementFromPoint use them;
//   - window pixels of the client area: those times the zoom; text range rectangles, range
//     metrics and moveToPoint use them.
// The zoom is the current user's "ZoomFactor" under "Software\Microsoft\Internet Explorer\Zoom"
// divided by 100,000 (100000 is 100%), 1 when it is missing or 0. The view is the document
// window's client area for a browser's page, its frame element's box (zoomed) for a frame's
// page, and 1024 x 768 (or what resizeView gave) for a page on its own; its width in layout
// pixels, the window width divided by the zoom, is the width the page wraps at.
#pragma once

#include "platform/html/box.h"
#include "platform/html/layout.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct Point {
    double x = 0, y = 0;
};

class View {
public:
    explicit View(Tree& tree);

    const Layout& layout() const { return *layout_; }
    double zoom() const { return zoom_; }
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }

    // A box of the document in layout pixels of the client area, or in window pixels.
    Box clientBox(const Box& document) const;
    Box windowBox(const Box& document) const;
    // A point of the client area, in layout or window pixels, in the document.
    Point fromClient(double x, double y) const;
    Point fromWindow(double x, double y) const;
    // Whether a point in layout pixels of the client area lies in the view.
    bool inView(double x, double y) const;

    // Scrolls to a position, kept between 0 and as far as the page reaches past the view.
    void scrollTo(int x, int y);

private:
    void clampScroll(int x, int y);  // with the tree's lock held

    Tree& tree_;
    double zoom_;
    std::shared_ptr<const Layout> layout_;
    int scrollX_ = 0, scrollY_ = 0;
};

// The zoom as the registry gives it (see above).
double ZoomFromRegistry();

}  // namespace vl::html::detail
