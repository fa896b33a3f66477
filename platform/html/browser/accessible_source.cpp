/*
 * Serves a window's source to two readers. AccessibleAtPoint finds the source on the window under
 * the point and returns its object directly, while the platform's accessibility goes through a
 * bridge attached under a key of its own. The bridge asks the source for an object and copies its
 * properties into a spec. AttachAccessibleSource sets up both routes.
 */
#include "platform/html/browser/accessible_source.h"

#include "platform/oleacc/model.h"
#include "platform/win/window_walk.h"

namespace vl::html {
namespace {

// What the platform's accessibility reads of a window with a source: the source's object at
// the point, described afresh at each look-up.
class OleaccBridge : public oleacc::model::AccessibleProvider {
public:
    explicit OleaccBridge(std::weak_ptr<AccessibleSource> source) : source_(std::move(source)) {}

    std::optional<oleacc::model::AccessibleSpec> accessibleAt(win::POINT screen) const override {
        const auto source = source_.lock();
        const auto object = source ? source->accessibleAt(screen) : nullptr;
        if (!object) return std::nullopt;
        using Property = oleacc::model::AccProperty;
        oleacc::model::AccessibleSpec spec;
        // Reads one property: a value goes to apply, an empty answer is recorded as E_FAIL and a
        // thrown Error as its own code. Either way the remaining properties are still read.
        const auto read = [&](Property property, auto call, auto apply) {
            try {
                if (auto value = call()) return apply(*value);
                spec.failures[property] = E_FAIL;
            } catch (const Error& error) {
                spec.failures[property] = error.code();
            }
        };
        read(
            Property::Role, [&] { return object->accRole(); },
            [&](long role) { spec.role = LONG(role); });
        read(
            Property::Name, [&] { return object->accName(); },
            [&](const std::u16string& name) { spec.name = name; });
        read(
            Property::Value, [&] { return object->accValue(); },
            [&](const std::u16string& value) { spec.value = value; });
        read(
            Property::Location, [&] { return object->accLocation(); },
            [&](const AccessibleLocation& at) {
                // The spec takes edges, not sizes: left 100 with width 50 gives right 150.
                spec.rect = {int(at.left), int(at.top), int(at.left + at.width),
                             int(at.top + at.height)};
            });
        return spec;
    }

private:
    // Weak, so the bridge does not keep the source alive; once the source is gone, look-ups find
    // nothing.
    std::weak_ptr<AccessibleSource> source_;
};

}  // namespace

std::shared_ptr<Accessible> AccessibleAtPoint(win::POINT screen) {
    if (detail::Faulted(Op::AccessibleAtPoint)) return nullptr;
    const win::HWND window = win::WindowFromPoint(screen);
    const auto source = win::AttachmentOf<AccessibleSource>(window, AccessibleSource::kKey);
    return source ? source->accessibleAt(screen) : nullptr;
}

void AttachAccessibleSource(win::HWND window, std::shared_ptr<AccessibleSource> source) {
    win::AttachToWindow(window, oleacc::model::AccessibleProvider::kKey,
                        std::make_shared<OleaccBridge>(source));
    // The move comes last: the bridge above must take its weak reference while this pointer still
    // holds the source.
    win::AttachToWindow(window, AccessibleSource::kKey, std::move(source));
}

}  // namespace vl::html
