/*
 * Keeps a process-wide list of object trees registered for windows and answers look-ups by point,
 * by window and by event from it. Registration turns a spec into an immutable tree and stores it
 * under a mutex; a look-up copies the matching entries and reads their trees after the lock is
 * released. A look-up by point climbs from the window under the point to its ancestors and then
 * descends through the tree it found. The look-up by event builds on the one by window. Where
 * nothing is registered, an answer can be made from the window itself.
 */
#include "platform/oleacc/lookup.h"

#include <mutex>

#include "platform/base/try.h"
#include "platform/oleacc/accessible_node.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::oleacc {
namespace {

// Copying an entry shares its tree, so the copies made for a look-up are cheap.
struct Registered {
    model::Registration id = 0;
    win::HWND window = 0;
    LONG objectId = OBJID_CLIENT;
    detail::NodePtr root;
};

// The mutex guards both the list and the counter.
struct Registry {
    std::mutex mutex;
    std::vector<Registered> objects;  // in order of registration
    // Starts at 1 because RegisterAccessible returns 0 for a failure.
    model::Registration next = 1;
};

Registry& Objects() {
    static Registry* registry = new Registry;  // threads may outlive static destruction
    return *registry;
}

// The objects of `window`, the last registered first; objects of windows that are gone are
// dropped on the way.
std::vector<Registered> ObjectsOf(win::HWND window) {
    auto& registry = Objects();
    std::lock_guard lock(registry.mutex);
    // Windows do not report their end to this list, so dead entries leave it when some window is
    // next looked up.
    std::erase_if(registry.objects, [](const Registered& r) { return !win::IsWindow(r.window); });
    std::vector<Registered> found;
    for (auto it = registry.objects.rbegin(); it != registry.objects.rend(); ++it)
        if (it->window == window) found.push_back(*it);
    return found;
}

// What a window without a registered object answers for itself.
detail::NodePtr WindowItself(win::HWND hwnd) {
    // Built afresh on each call, so the rectangle and title are the window's current ones.
    model::AccessibleSpec spec;
    spec.rect = win::GetWindowRect(hwnd);
    spec.role = LONG(ROLE_SYSTEM_CLIENT);
    spec.name = win::GetWindowText(hwnd);
    return detail::MakeTree(std::move(spec));
}

// What the window's provider describes at the point; null without one.
detail::NodePtr ProvidedAt(win::HWND window, win::POINT point) {
    const auto provider =
        win::AttachmentOf<model::AccessibleProvider>(window, model::AccessibleProvider::kKey);
    if (!provider) return nullptr;
    auto spec = provider->accessibleAt(point);
    return spec ? detail::MakeTree(std::move(*spec)) : nullptr;
}

// Both callers have already initialised the VARIANT. Detach passes the new object's reference to
// the caller.
HRESULT Answer(const detail::NodePtr& node, LONG childId, IAccessible** object, VARIANT* child) {
    *object = detail::MakeAccessible(node).Detach();
    child->vt = VT_I4;
    child->lVal = childId;
    return S_OK;
}

}  // namespace

model::Registration model::RegisterAccessible(win::HWND window, AccessibleSpec spec,
                                              LONG objectId) {
    if (!win::IsWindow(window)) return 0;
    // The tree is built before the lock is taken, which keeps the locked part short.
    auto root = detail::MakeTree(std::move(spec));
    auto& registry = Objects();
    std::lock_guard lock(registry.mutex);
    const Registration id = registry.next++;
    registry.objects.push_back({id, window, objectId, std::move(root)});
    return id;
}

bool model::UnregisterAccessible(Registration registration) {
    auto& registry = Objects();
    std::lock_guard lock(registry.mutex);
    // False for 0, for an unknown id, and for one already dropped because its window had gone.
    return std::erase_if(registry.objects,
                         [&](const Registered& r) { return r.id == registration; }) > 0;
}

void model::ResetAccessibles() {
    auto& registry = Objects();
    std::lock_guard lock(registry.mutex);
    // The counter goes on, so an id from before the reset cannot match a later registration.
    registry.objects.clear();
}

HRESULT AccessibleObjectFromPoint(win::POINT point, IAccessible** object, VARIANT* child) {
    if (!object || !child) return E_INVALIDARG;
    *object = nullptr;
    VariantInit(child);
    const win::HWND under = win::WindowFromPoint(point);
    if (!under) return E_INVALIDARG;
    detail::NodePtr node;
    // The nearest window with an answer wins, and at each window registered objects come before
    // its provider. The break below leaves only the inner loop; the outer one ends on its !node
    // test.
    for (win::HWND w = under; w && !node; w = win::GetAncestor(w, win::GA_PARENT)) {
        for (const auto& r : ObjectsOf(w))
            if (r.root->spec.rect.Contains(point)) {
                node = r.root;
                break;
            }
        if (!node) node = ProvidedAt(w, point);
        // The desktop has been asked by now, and the climb goes no further.
        if (w == win::GetDesktopWindow()) break;
    }
    // Describes the window under the point, not the last ancestor asked.
    if (!node) return Answer(WindowItself(under), CHILDID_SELF, object, child);
    for (;;) {
        // Each round goes one level down. For a root holding a toolbar with two childless buttons
        // and a point on the second, the first round moves to the toolbar and the second answers
        // the toolbar with child id 2.
        const auto [hit, id] = detail::ChildAt(node, point);
        if (!hit) return Answer(node, CHILDID_SELF, object, child);
        if (hit->children.empty()) return Answer(node, id, object, child);
        node = hit;
    }
}

HRESULT AccessibleObjectFromWindow(win::HWND hwnd, LONG objectId, REFIID iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!win::IsWindow(hwnd)) return E_FAIL;
    detail::NodePtr node;
    // Entries come newest first, so the latest registration under an id hides older ones.
    // Providers are not asked, as they describe points only.
    for (const auto& r : ObjectsOf(hwnd))
        if (r.objectId == objectId) {
            node = r.root;
            break;
        }
    if (!node && objectId != OBJID_CLIENT && objectId != OBJID_WINDOW) return E_FAIL;
    // The temporary pointer lives until QueryInterface has returned, which by then holds a
    // reference for the caller.
    return detail::MakeAccessible(node ? node : WindowItself(hwnd))->QueryInterface(iid, object);
}

HRESULT AccessibleObjectFromEvent(win::HWND hwnd, LONG objectId, LONG childId, IAccessible** object,
                                  VARIANT* child) {
    if (!object || !child) return E_INVALIDARG;
    *object = nullptr;
    VariantInit(child);
    vl::com::ComPtr<IAccessible> parent;
    VL_RETURN_IF_FAILED(AccessibleObjectFromWindow(hwnd, objectId, IID_IAccessible,
                                                   reinterpret_cast<void**>(parent.put())));
    if (childId == CHILDID_SELF) {
        *object = parent.Detach();
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    vl::com::Variant id(childId);
    vl::com::ComPtr<IDispatch> full;
    // An id the object does not have fails here with E_INVALIDARG, and the outputs stay null and
    // empty.
    const HRESULT hr = parent->get_accChild(id, full.put());
    if (FAILED(hr)) return hr;
    // S_FALSE means a simple element, which has no object; it falls through to the parent with the
    // child id.
    if (hr == S_OK && full) {
        VL_RETURN_IF_FAILED(
            full->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object)));
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    *object = parent.Detach();
    child->vt = VT_I4;
    child->lVal = childId;
    return S_OK;
}

}  // namespace vl::oleacc
