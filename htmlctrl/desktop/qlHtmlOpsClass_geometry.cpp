// Range geometry of qlHtmlOpsClass: the first line rectangle of a range, scrolling a range into
// view, the hover outline around a unit's line rectangles, and where the image of an image map
// lies.
#include <vector>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "platform/base/text.h"
#include "platform/gdi/window_paint.h"

namespace vl::htmlctrl {

// Answers geometric questions about ranges, elements and image maps; reads from the page go
// through Contained with a fallback value that the code then treats as failure. getRangeCoords
// writes its result only once all four sides are read, and equalRangeInfo compares units by it.
// paintHoverOutline expects rectangles already in window coordinates, as paintOperationRangeOnly
// prepares them. getImageMapOrigin zeroes its result first, so paintOperationNoRange can add it
// even after a false return.
bool qlHtmlOpsClass::getRangeCoords(const RangePtr& range, qlRect& out) const {
    const auto metrics = m_helper.getRangeMetrics(range, false);
    if (!metrics) {
        traceError(u"getRangeCoords: failed getting rect collection");
        return false;
    }
    if (metrics->count == 0) {
        traceError(u"getRangeCoords: no rects in this range");
        return false;
    }
    const auto rect = Contained(RectPtr(), [&] { return metrics->rects->item(0); });
    if (!rect) {
        traceExitError(u"getRangeCoords: failed getting rectangle from collection");
        return false;
    }
    // Reports a missing side instead of storing a default, so the && chain below stops at the
    // first side that cannot be read.
    const auto read = [](auto value, long& into) {
        if (value) into = *value;
        return value.has_value();
    };
    qlRect sides;
    if (!Contained(false, [&] {
            return read(rect->left(), sides.left) && read(rect->top(), sides.top) &&
                   read(rect->right(), sides.right) && read(rect->bottom(), sides.bottom);
        })) {
        traceExitError(u"getRangeCoords: failed getting individual rectangle");
        return false;
    }
    out = sides;
    return true;
}

bool qlHtmlOpsClass::scrollRangeIntoView(const RangePtr& range, long alignToTop) const {
    trace(u"qlHtmlOpsClass::scrollRangeIntoView - enter");
    // Only 1 asks for alignment to the top; another value, -1 included, passes false. A null range
    // takes the failure path.
    if (!Contained(false, [&] { return range && range->scrollIntoView(alignToTop == 1); })) {
        traceExitError(u"qlHtmlOpsClass::scrollRangeIntoView - error caught");
        return false;
    }
    traceExit(u"qlHtmlOpsClass::scrollRangeIntoView - exit");
    return true;
}

// Two outlines, one and two pixels inside the rectangles: down their right sides, back up their
// left sides. The points are as many as the rectangles need.
bool qlHtmlOpsClass::paintHoverOutline(win::HWND window, std::span<const qlRect> rects) const {
    if (!m_doHoverPaint) return true;
    // Shading comes before the outline because it ANDs pixels from two inside the edge, where the
    // second outline runs, and could change the pen's colour there.
    for (const auto& r : rects)
        shadeRect(window, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (rects.empty()) return true;
    auto dc = gdi::GetDC(window);
    if (!dc) return true;
    const gdi::Pen old = dc->SelectPen({gdi::PS_SOLID, 1, m_hoverColor});
    const std::size_t n = rects.size();
    std::vector<gdi::POINT> points;
    // The start, two points for each rectangle going down, two going up except one for the first
    // rectangle, and the start again: 1 + 2n + (2n - 1) + 1 = 4n + 1.
    points.reserve(4 * n + 1);
    for (const int k : {1, 2}) {
        points.clear();
        const gdi::POINT start{int(rects[0].left + k), int(rects[0].top + k)};
        points.push_back(start);
        for (std::size_t i = 0; i < n; ++i) {
            const int right = int(rects[i].right - k);
            // The sideways step is made at the height of the last point. With lines (10,20,110,40)
            // and (10,40,60,60) and k = 1, the path runs (11,21), (109,21), (109,39), (59,39),
            // (59,59).
            points.push_back({right, points.back().y});
            points.push_back({right, int(rects[i].bottom - k)});
        }
        for (std::size_t i = n; i-- > 0;) {
            const int left = int(rects[i].left + k);
            points.push_back({left, int(rects[i].bottom - k)});
            // Climbs to the bottom of the line above before its left side is taken, so the
            // sideways step falls between the two lines.
            if (i > 0) points.push_back({left, int(rects[i - 1].bottom - k)});
        }
        points.push_back(start);
        // PolylineTo draws from the current position, which the first pass would otherwise hand on
        // to the second.
        dc->MoveToEx(start);
        dc->PolylineTo(points);
    }
    dc->SelectPen(old);
    return true;
}

bool qlHtmlOpsClass::getImageMapOrigin(const ElementPtr& area, long& x, long& y) const {
    x = y = 0;
    const ElementPtr map = m_helper.getElementParent(area);
    const auto tag = map ? m_helper.getTag(map) : std::nullopt;
    // The map must be the direct parent of the area; one further up is not searched for.
    if (!tag || text::Lower(*tag) != u"map") return false;
    const auto mapName = Contained(std::optional<std::u16string>(), [&] {
        const auto asMap = map->asMap();
        return asMap ? asMap->name() : std::nullopt;
    });
    if (!mapName) return false;
    const DocumentPtr document = m_helper.getDocFromElement(area);
    std::u16string imageTag;
    if (!document || !prefs().getString(u"imagemap", u"image", imageTag) || imageTag.empty())
        return false;
    const auto images = Contained(CollectionPtr(), [&]() -> CollectionPtr {
        const auto all = document->all();
        return all ? all->tags(imageTag) : nullptr;
    });
    const auto length =
        Contained(std::optional<long>(), [&] { return images ? images->length() : std::nullopt; });
    if (!length) return false;
    const std::u16string wanted = text::Lower(*mapName);
    for (long i = 0; i < *length; ++i) {
        const auto item = Contained(ElementPtr(), [&] { return images->item(i); });
        if (!item) {
            traceExitError(u"Failed getting IDispatch for element");
            return false;
        }
        // An element with the right tag that is no image is passed over, whereas a missing item
        // above ends the search.
        if (!Contained(false, [&] { return item->asImage() != nullptr; })) continue;
        std::u16string useMap = m_helper.getAttributeText(item, u"usemap").value_or(u"");
        if (useMap.empty()) continue;
        // One leading # is dropped and case ignored, so usemap "#Nav" finds the map named "nav".
        if (useMap.front() == u'#') useMap.erase(0, 1);
        if (text::Lower(useMap) != wanted) continue;
        qlRect rect;
        // The first image using the map decides; if its rectangle cannot be read, no later image
        // is tried.
        if (!getElementRect(item, rect)) return false;
        x = rect.left;
        y = rect.top;
        return true;
    }
    return false;
}

}  // namespace vl::htmlctrl
