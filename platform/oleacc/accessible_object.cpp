// The IAccessible object over a node of the model's tree.
#include "platform/base/try.h"
#include "platform/com/object.h"
#include "platform/oleacc/accessible_node.h"

namespace vl::oleacc::detail {
namespace {

using model::AccProperty;

// Holds nothing but its node, so several objects can stand for the same node and comparing their
// pointers does not tell whether two elements are the same. The answering methods share one order:
// refuse a null out pointer, clear the output, resolve the child id, apply the failure set for the
// property, then answer. Clearing first is what leaves the output empty on the later error
// returns.
class AccessibleObject : public vl::com::Object<vl::com::Dual<IAccessible>> {
public:
    // The node must not be null, since the methods dereference it without a test.
    explicit AccessibleObject(NodePtr node) : node_(std::move(node)) {}

    HRESULT get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // The link upwards is weak: lock gives null for a root, and also when the tree above has
        // been freed while this object kept only its own part alive.
        const auto up = node_->parent.lock();
        if (!up) return S_FALSE;
        auto object = MakeAccessible(up);
        // QueryInterface takes a reference for the caller; the one held by the local pointer is
        // released on return.
        return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        VL_RETURN_IF_FAILED(Failure(*node_, AccProperty::ChildCount));
        *count = LONG(node_->children.size());
        return S_OK;
    }
    HRESULT get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        const Node* target = Target(child);
        if (!target) return E_INVALIDARG;
        // The failure looked up is this object's own, not the child's, and it comes after the id
        // check, so an unknown id gives E_INVALIDARG even when Child is set to fail.
        VL_RETURN_IF_FAILED(Failure(*node_, AccProperty::Child));
        // CHILDID_SELF ends here too. With a childless first child and a second one that has
        // children, id 1 gives S_FALSE and id 2 gives an object.
        if (target == node_.get() || target->children.empty()) return S_FALSE;  // simple element
        auto made = MakeAccessible(node_->children[std::size_t(child.lVal - 1)]);
        return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object));
    }
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        return Text(child, AccProperty::Name, name, [](const Node& n) { return n.spec.name; });
    }
    HRESULT get_accValue(VARIANT child, BSTR* value) override {
        return Text(child, AccProperty::Value, value, [](const Node& n) { return n.spec.value; });
    }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        // VariantInit overwrites without freeing, which suits an out parameter whose old contents
        // may be uninitialised memory.
        VariantInit(role);
        const Node* target = Target(child);
        if (!target) return E_INVALIDARG;
        VL_RETURN_IF_FAILED(Failure(*target, AccProperty::Role));
        // A numeric role goes out as VT_I4; the variant's only other alternative is text, so the
        // std::get below cannot throw.
        if (const auto* number = std::get_if<LONG>(&target->spec.role))
            return vl::com::Variant(*number).Detach(role);
        return vl::com::Variant(std::get<std::u16string>(target->spec.role)).Detach(role);
    }
    HRESULT get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        const Node* target = Target(child);
        if (!target) return E_INVALIDARG;
        VL_RETURN_IF_FAILED(Failure(*target, AccProperty::State));
        // The cast from ULONG keeps the bits and gives the signed type that VT_I4 carries.
        return vl::com::Variant(LONG(target->spec.state)).Detach(state);
    }
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        const Node* target = Target(child);
        if (!target) return E_INVALIDARG;
        VL_RETURN_IF_FAILED(Failure(*target, AccProperty::Location));
        const win::RECT& r = target->spec.rect;
        *left = r.left;
        *top = r.top;
        *width = r.width();
        *height = r.height();
        return S_OK;
    }
    HRESULT accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_POINTER;
        VariantInit(child);
        VL_RETURN_IF_FAILED(Failure(*node_, AccProperty::HitTest));
        const win::POINT point{x, y};
        // The object's own rectangle is tested first, so a child reaching outside it is not found
        // at the part that sticks out.
        if (!node_->spec.rect.Contains(point)) return S_FALSE;  // VT_EMPTY: not on it
        // Looks one level down only. A caller that gets an object back repeats the call on it to
        // reach deeper elements.
        const auto [hit, id] = ChildAt(node_, point);
        if (!hit) return vl::com::Variant(LONG(CHILDID_SELF)).Detach(child);
        if (hit->children.empty()) return vl::com::Variant(id).Detach(child);
        const auto object = MakeAccessible(hit);
        return vl::com::Variant(static_cast<IDispatch*>(object.get())).Detach(child);
    }

    // What the model does not describe.
    HRESULT get_accDescription(VARIANT, BSTR* out) override { return NotThere(out); }
    HRESULT get_accHelp(VARIANT, BSTR* out) override { return NotThere(out); }
    HRESULT get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (topic) *topic = 0;
        return NotThere(file);
    }
    HRESULT get_accKeyboardShortcut(VARIANT, BSTR* out) override { return NotThere(out); }
    HRESULT get_accDefaultAction(VARIANT, BSTR* out) override { return NotThere(out); }
    HRESULT get_accFocus(VARIANT* out) override { return NotThere(out); }
    HRESULT get_accSelection(VARIANT* out) override { return NotThere(out); }
    HRESULT accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT accNavigate(LONG, VARIANT, VARIANT* out) override { return NotThere(out); }
    HRESULT accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // The node a child id names: the object itself, or one of its children; null for an id that
    // names nothing.
    const Node* Target(const VARIANT& child) const {
        // Only VT_I4 is accepted: an empty VARIANT or another integer type names nothing and is
        // not converted.
        if (child.vt != VT_I4) return nullptr;
        if (child.lVal == CHILDID_SELF) return node_.get();
        // Ids start at 1 and the vector at 0. With three children, 1 to 3 give entries 0 to 2,
        // while 4 and -1 give null.
        if (child.lVal < 1 || std::size_t(child.lVal) > node_->children.size()) return nullptr;
        return node_->children[std::size_t(child.lVal - 1)].get();
    }
    static HRESULT Failure(const Node& node, AccProperty property) {
        const auto it = node.spec.failures.find(property);
        return it == node.spec.failures.end() ? S_OK : it->second;
    }
    // `read` runs only once the id and the failure check have passed. It returns a copy of the
    // string, which lives until CopyTo has finished.
    template <typename Read>
    HRESULT Text(const VARIANT& child, AccProperty property, BSTR* out, Read read) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        const Node* target = Target(child);
        if (!target) return E_INVALIDARG;
        VL_RETURN_IF_FAILED(Failure(*target, property));
        return vl::com::Bstr(read(*target)).CopyTo(out);
    }
    // Overloaded on the type of the output, so each unsupported property is cleared in the way its
    // type needs; a null pointer is tolerated here.
    static HRESULT NotThere(BSTR* out) {
        if (out) *out = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    static HRESULT NotThere(VARIANT* out) {
        if (out) VariantInit(out);
        return DISP_E_MEMBERNOTFOUND;
    }

    // Keeps the node and everything below it alive, so an object already handed out goes on
    // answering after its registration is removed.
    const NodePtr node_;
};

}  // namespace

NodePtr MakeTree(model::AccessibleSpec spec, const NodePtr& parent) {
    auto node = std::make_shared<Node>();
    // The children are taken out before the spec is stored, so they exist once, as nodes, and not
    // a second time inside node->spec.
    auto children = std::move(spec.children);
    spec.children.clear();
    node->spec = std::move(spec);
    // Parents own their children through shared_ptr; an owning pointer back would form a cycle
    // that is not freed.
    node->parent = parent;
    // The order is kept because a child's id is its position plus 1.
    for (auto& child : children)
        node->children.push_back(MakeTree(std::move(child), node));
    return node;
}

std::pair<NodePtr, LONG> ChildAt(const NodePtr& node, win::POINT point) {
    // Counts down so that the last child wins: if children 1 and 2 overlap at the point, 2 is
    // answered. The test comes before the decrement, so the unsigned index ends cleanly after 0
    // and an empty list is skipped.
    for (std::size_t i = node->children.size(); i-- > 0;)
        if (node->children[i]->spec.rect.Contains(point)) return {node->children[i], LONG(i + 1)};
    return {nullptr, CHILDID_SELF};
}

vl::com::ComPtr<IAccessible> MakeAccessible(NodePtr node) {
    return vl::com::Make<AccessibleObject>(std::move(node));
}

}  // namespace vl::oleacc::detail
