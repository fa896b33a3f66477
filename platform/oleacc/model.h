// The accessible objects of the model desktop. Other programs' controls answer accessibility
// calls in their own processes on the platform; here tests (and the desktop model's builders)
// register what each window's objects answer: where they are on the screen, their role, state,
// name, value and children, and which property calls fail with which result.
//
//   - An object belongs to a window and is found under an object id of that window
//     (AccessibleObjectFromWindow, AccessibleObjectFromEvent; OBJID_CLIENT unless said) and at
//     the points of its rectangle (AccessibleObjectFromPoint: the window under the point, then
//     its ancestors, are asked for an object holding the point; of several the one registered
//     last is on top).
//   - Children are found at their rectangles the same way, the last one on top, and answer the
//     same properties by child id (accessible.h).
//   - A window without a registered object answers for itself: a client object (role
//     ROLE_SYSTEM_CLIENT, its title as name, no value, its window rectangle, state normal).
//   - An object's window going away takes the object with it.
//   - A window whose objects change with what it shows (a browser's page) carries an
//     AccessibleProvider instead, which describes the object at a point when asked; registered
//     objects of the same window come first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/types.h"
#include "platform/oleacc/accessible.h"
#include "platform/win/window_attachment.h"
#include "platform/win/window_types.h"

namespace vl::oleacc::model {

enum class AccProperty { Name, Value, Role, State, Location, ChildCount, Child, HitTest };

struct AccessibleSpec {
    win::RECT rect{};  // screen coordinates
    // A role number, or a text: some programs answer their roles as text (VT_BSTR).
    std::variant<LONG, std::u16string> role = LONG(ROLE_SYSTEM_CLIENT);
    ULONG state = STATE_SYSTEM_NORMAL;
    std::u16string name{};
    std::u16string value{};
    // A property whose call fails with this result (and gives nothing).
    std::map<AccProperty, HRESULT> failures{};
    std::vector<AccessibleSpec> children{};
};

using Registration = std::uint64_t;

// 0 when `window` is not a window.
Registration RegisterAccessible(win::HWND window, AccessibleSpec spec,
                                LONG objectId = OBJID_CLIENT);
bool UnregisterAccessible(Registration registration);
void ResetAccessibles();

// What a window attaches (win::AttachToWindow under kKey) to describe, at each look-up at a
// point, the object it shows there now. Called on the looking-up thread.
class AccessibleProvider : public win::WindowAttachment {
public:
    static constexpr std::string_view kKey = "oleacc.provider";
    // The object at a screen point inside the window (its rectangle, role, name, value and
    // children); nullopt where the window shows none.
    virtual std::optional<AccessibleSpec> accessibleAt(win::POINT screen) const = 0;
};

}  // namespace vl::oleacc::model
