#include "platform/html/page_display.h"

#include <algorithm>

#include "platform/html/browser_state.h"
#include "platform/html/page_geometry.h"
#include "platform/html/view.h"

namespace vl::html::detail {
namespace {

constexpr int kMaxFrameNesting = 16;

bool Meets(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box Offset(Box b, int dx, int dy) {
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

const std::u16string& ColourAt(const Formatting& f, const std::vector<std::uint16_t>& colours,
                               std::uint32_t cell) {
    return f.palette[cell < colours.size() ? colours[cell] : 0];
}

class Lister {
public:
    explicit Lister(const Box& clip) : clip_(clip) {}

    void List(Tree& page, int dx, int dy, int depth) {
        const View view(page);
        const Layout& layout = view.layout();
        const auto& s = page.stream();
        Formatting f;
        SelectionState selection;
        {
            std::lock_guard lock(page.sharedStateMutex);
            f = page.formatting;
            selection = page.selection;
        }
        const auto isSelected = [&](std::uint32_t c) {
            return selection.kind == SelectionKind::Text && c >= selection.start &&
                   c < selection.end;
        };
        for (const Line& line : layout.lines()) {
            if (!Meets(Offset(view.windowBox(
                                  {0, line.top, layout.pageWidth(), line.top + line.height}),
                              dx, dy),
                       clip_))
                continue;
            DisplayRun run;
            for (std::uint32_t c = line.begin; c < line.end; ++c) {
                const Cell& cell = s.cells[c];
                const Box box = Offset(view.windowBox(layout.cellBox(c)), dx, dy);
                if (cell.kind == CellKind::Object) {
                    Flush(run);
                    Object(page, cell.node, box, depth);
                    continue;
                }
                if (s.isBreak(c)) continue;
                const auto& fore = ColourAt(f, f.fore, c);
                const auto& back = ColourAt(f, f.back, c);
                const bool selected = isSelected(c);
                const bool rightToLeft = layout.level(c) % 2 != 0;
                // A run goes on with a character of its kind that stands next to it on the side
                // its reading goes to.
                const bool nextToIt =
                    rightToLeft ? box.right == run.box.left : box.left == run.box.right;
                if (!run.text.empty() &&
                    (run.foreColor != fore || run.backColor != back || run.element != cell.node ||
                     run.selected != selected || run.rightToLeft != rightToLeft || !nextToIt))
                    Flush(run);
                if (run.text.empty()) {
                    run = {DisplayRun::Kind::Text,
                           box,
                           u"",
                           fore,
                           back,
                           cell.node,
                           &page,
                           selected,
                           rightToLeft};
                }
                run.box.left = std::min(run.box.left, box.left);
                run.box.right = std::max(run.box.right, box.right);
                s.appendText(c, run.text);
            }
            Flush(run);
        }
    }

    std::vector<DisplayRun> runs;

private:
    void Flush(DisplayRun& run) {
        if (!run.text.empty() && Meets(run.box, clip_)) runs.push_back(run);
        run = {};
    }

    void Object(Tree& page, NodeId element, const Box& box, int depth) {
        if (!Meets(box, clip_)) return;
        runs.push_back({DisplayRun::Kind::Object, box, u"", u"", u"", element, &page});
        if (depth >= kMaxFrameNesting) return;
        if (auto inner = FramePageOf(page, element)) {
            const Box clip = clip_;
            clip_ = {std::max(clip.left, box.left), std::max(clip.top, box.top),
                     std::min(clip.right, box.right), std::min(clip.bottom, box.bottom)};
            List(*inner, box.left, box.top, depth + 1);
            clip_ = clip;
        }
    }

    Box clip_;
};

}  // namespace

std::vector<DisplayRun> DisplayList(Tree& page, const Box& clip) {
    Lister lister(clip);
    lister.List(page, 0, 0, 0);
    return std::move(lister.runs);
}

}  // namespace vl::html::detail
