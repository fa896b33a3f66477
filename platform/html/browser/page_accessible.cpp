/*
 * Answers what is at a point of the screen, as a role, a name, a value and a place, for a whole
 * page window or for the window of a single SELECT. For a page, the point is turned into client
 * coordinates, HitPage follows it down through the frames to an element, and that element is
 * described as an equation if a plug-in shows it as one, otherwise by its tag. The page source
 * looks up the browser's present page at each call, while the SELECT source keeps the page it was
 * made with.
 */
#include "platform/html/browser/page_accessible.h"

#include "platform/html/equation_plugin.h"
#include "platform/html/node_text.h"
#include "platform/html/page_geometry.h"
#include "platform/html/view.h"
#include "platform/win/window.h"

namespace vl::html::detail {
namespace {

Box Moved(Box b, int dx, int dy) {
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

AccessibleInfo Info(long role, std::u16string name = {}, std::u16string value = {}) {
    return {role, std::move(name), std::move(value), {}};
}

AccessibleLocation LocationOf(const Box& b) {
    return {b.left, b.top, b.width(), b.height()};
}

// The element itself or the nearest element above it that the installed plug-in shows as an
// equation.
std::shared_ptr<EquationBinding> EquationAround(const std::shared_ptr<Tree>& page, NodeId element) {
    for (NodeId id = element; id != kNoNode; id = page->parentOf(id))
        if (auto binding = BindEquation(page, id)) return binding;
    return nullptr;
}

NodeId LinkAround(const Tree& tree, NodeId element) {
    // An A without an href is passed over, so the search goes on to the elements above it.
    for (NodeId id = element; id != kNoNode; id = tree.parentOf(id))
        if (tree.node(id).tag == u"A" && tree.attribute(id, u"href")) return id;
    return kNoNode;
}

std::u16string AttributeText(const Tree& tree, NodeId element, std::u16string_view name) {
    const auto* value = tree.attribute(element, name);
    return value ? *value : std::u16string();
}

AccessibleInfo InputInfo(const Tree& tree, NodeId input) {
    const std::u16string& type = InputType(tree, input);
    if (type == u"button" || type == u"submit" || type == u"reset") {
        const auto* value = tree.attribute(input, u"value");
        // A value attribute wins even when it is empty; the default labels apply only when it is
        // absent. A plain button without one has an empty name.
        const std::u16string label = value               ? *value
                                     : type == u"submit" ? u"Submit"
                                     : type == u"reset"  ? u"Reset"
                                                         : u"";
        return Info(kRolePushButton, label);
    }
    if (type == u"checkbox") return Info(kRoleCheckButton, AttributeText(tree, input, u"title"));
    if (type == u"radio") return Info(kRoleRadioButton, AttributeText(tree, input, u"title"));
    if (type == u"image") return Info(kRoleGraphic, AttributeText(tree, input, u"alt"));
    // The value is left out for a password, unlike the text case below, which also takes in the
    // types not named here.
    if (type == u"password") return Info(kRoleText, AttributeText(tree, input, u"title"));
    return Info(kRoleText, AttributeText(tree, input, u"title"),
                AttributeText(tree, input, u"value"));
}

std::u16string SelectedOptionText(const Tree& tree, NodeId select) {
    const long index = SelectedIndex(tree, select);
    const auto options = SelectOptions(tree, select);
    // The index may be negative or past the options; both give an empty text instead of reading
    // outside the list.
    if (index < 0 || std::size_t(index) >= options.size()) return u"";
    return CollapsedText(tree, options[std::size_t(index)]);
}

}  // namespace

// dx and dy are the window position of the page being searched, 0 for the top one. When the point
// (130, 70) falls in a frame whose box starts at (100, 50), the next pass looks at (30, 20) in the
// frame's page, divided by that page's zoom. The box in the answer is moved back by the same
// offset, so it is relative to the top window however deep the hit is.
std::optional<PageHit> HitPage(std::shared_ptr<Tree> top, double x, double y) {
    auto page = std::move(top);
    int dx = 0, dy = 0;
    // Allows the top page and 16 levels of frames below it; a point that leads deeper hits
    // nothing.
    for (int depth = 0; depth <= 16; ++depth) {
        const View view(*page);
        const double lx = (x - dx) / view.zoom(), ly = (y - dy) / view.zoom();
        if (!view.inView(lx, ly)) return std::nullopt;
        const auto at = view.fromClient(lx, ly);
        const auto& layout = view.layout();
        const auto cell = layout.cellAt(at.x, at.y);
        // A cell under the point decides the element; the element boxes are asked only where there
        // is no cell.
        const auto element = cell ? layout.tree().stream().cells[*cell].node
                                  : layout.elementAt(at.x, at.y).value_or(kNoNode);
        if (element == kNoNode) return std::nullopt;
        const Box box = Moved(view.windowBox(layout.elementBox(element)), dx, dy);
        // A frame without a page does not descend and is itself the element hit.
        if (auto inner = FramePageOf(*page, element)) {
            dx = box.left;
            dy = box.top;
            page = std::move(inner);
            continue;
        }
        const auto kind = cell ? layout.tree().stream().cells[*cell].kind : CellKind::Object;
        const bool onText = kind == CellKind::Char || kind == CellKind::Blank;
        return PageHit{std::move(page), element, onText, box};
    }
    return std::nullopt;
}

// The order of the tests matters: controls and images come before links, so an image inside a link
// is a graphic and not a link. Anything that is neither text nor one of these stands for the whole
// document. The location is left for the caller to fill in.
AccessibleInfo AccessibleInfoOf(const Tree& tree, NodeId element, bool onText) {
    const std::u16string_view tag = tree.node(element).tag;
    if (tag == u"IMG") return Info(kRoleGraphic, AttributeText(tree, element, u"alt"));
    if (tag == u"INPUT") return InputInfo(tree, element);
    if (tag == u"TEXTAREA") return Info(kRoleText, u"", RawText(tree, element));
    if (tag == u"SELECT") {
        if (!IsDropDownList(tree, element)) return Info(kRoleList);
        return Info(kRoleComboBox, u"", SelectedOptionText(tree, element));
    }
    if (const NodeId link = LinkAround(tree, element); link != kNoNode)
        return Info(kRoleLink, ElementText(tree, link), AttributeText(tree, link, u"href"));
    if (onText) return Info(kRoleText, ElementText(tree, element));
    const std::u16string title =
        tree.title() != kNoNode ? CollapsedText(tree, tree.title()) : std::u16string();
    return Info(kRoleDocument, title, tree.url());
}

PageAccessibleSource::PageAccessibleSource(win::HWND window, std::shared_ptr<BrowserState> browser)
    : window_(window), browser_(browser) {}

std::shared_ptr<Accessible> PageAccessibleSource::accessibleAt(win::POINT screen) const {
    const auto browser = browser_.lock();
    auto page = browser ? browser->page() : nullptr;
    if (!page) return nullptr;
    const auto client = win::ScreenToClient(window_, screen);
    const auto hit = HitPage(std::move(page), client.x, client.y);
    if (!hit) return nullptr;
    const auto origin = win::ClientToScreen(window_, {0, 0});
    // Tried before the tag, so that a point on any element inside an equation gives the equation
    // as a whole, with the box of the element that holds it. The box is taken before the binding
    // is moved into the answer.
    if (auto equation = EquationAround(hit->page, hit->element)) {
        const Box box = ScreenBoxOf(*hit->page, equation->element);
        return std::make_shared<Accessible>(
            AccessibleInfo{kRoleEquation, u"", u"", LocationOf(box)}, std::move(equation));
    }
    AccessibleInfo info = AccessibleInfoOf(*hit->page, hit->element, hit->onText);
    // The hit's box is relative to the window's client area; adding the client origin makes it a
    // screen place.
    info.location = LocationOf(Moved(hit->window, origin.x, origin.y));
    return std::make_shared<Accessible>(std::move(info));
}

// The row height is kept at 1 or more, because accessibleAt divides by it.
SelectAccessibleSource::SelectAccessibleSource(win::HWND window, std::shared_ptr<Tree> page,
                                               NodeId select, Kind kind, int rowHeight)
    : window_(window),
      page_(std::move(page)),
      select_(select),
      kind_(kind),
      rowHeight_(std::max(1, rowHeight)) {}

std::shared_ptr<Accessible> SelectAccessibleSource::accessibleAt(win::POINT screen) const {
    const auto rect = win::GetWindowRect(window_);
    const Box window{rect.left, rect.top, rect.right, rect.bottom};
    // The closed combo box is one object: any point gives the selected option's text and the whole
    // window as its place.
    if (kind_ == Kind::ComboBox) {
        return std::make_shared<Accessible>(AccessibleInfo{
            kRoleComboBox, u"", SelectedOptionText(*page_, select_), LocationOf(window)});
    }
    const auto options = SelectOptions(*page_, select_);
    // With the window's top at 100 and rows 16 high, a point at 139 gives 39 / 16 = 2, the third
    // option, whose row starts at 132.
    const int row = (screen.y - rect.top) / rowHeight_;
    // The test against the top is needed because integer division rounds toward zero: 5 pixels
    // above the window, -5 / 16 is 0 and would pass for the first row. Points below the last
    // option give the list itself.
    if (screen.y < rect.top || std::size_t(row) >= options.size())
        return std::make_shared<Accessible>(
            AccessibleInfo{kRoleList, u"", u"", LocationOf(window)});
    const int top = rect.top + row * rowHeight_;
    return std::make_shared<Accessible>(
        AccessibleInfo{kRoleListItem,
                       CollapsedText(*page_, options[std::size_t(row)]),
                       u"",
                       {rect.left, top, window.width(), rowHeight_}});
}

}  // namespace vl::html::detail
