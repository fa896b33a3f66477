/*
 * Finds the accessible object at a screen point and reads its properties, turning both failure
 * codes and raised errors into plain results: nullopt, or for the role a status. The look-up hands
 * out an instance only when it holds an object, which is why the readers use m_object untested.
 * Each passes the stored child along, since the object alone may stand for a whole container.
 */
#include "htmlctrl/desktop/accessible_point.h"

#include "htmlctrl/contained.h"
#include "platform/com/bstr.h"
#include "platform/oleacc/lookup.h"

namespace vl::htmlctrl {
namespace {

using OptionalBstrText = std::optional<std::u16string>;

template <class Read>
OptionalBstrText ReadBstr(Read read) {
    return Contained(OptionalBstrText(), [&]() -> OptionalBstrText {
        com::Bstr text;
        if (FAILED(read(text.put()))) return std::nullopt;
        return text.str();
    });
}

}  // namespace

std::optional<qlAccessiblePoint> qlAccessiblePoint::lookup(long x, long y) {
    qlAccessiblePoint found;
    // A success code is not enough: the object must also be there, as the readers rely on it.
    const bool ok = Contained(false, [&] {
        return SUCCEEDED(oleacc::AccessibleObjectFromPoint({int(x), int(y)}, found.m_object.put(),
                                                           &found.m_child)) &&
               found.m_object;
    });
    if (!ok) return std::nullopt;
    return found;
}

qlAccessiblePoint::Role qlAccessiblePoint::role() const {
    Role role;
    // The lambda fills in `role` while its return value becomes the status; a raised error gives
    // E_FAIL.
    role.status = Contained(E_FAIL, [&] {
        com::Variant answer;
        const HRESULT hr = m_object->get_accRole(m_child, &answer);
        if (SUCCEEDED(hr)) {
            // A role may also come as a string, which leaves isNumber false and number 0. After a
            // failed read isNumber keeps its default of true, so read() has to be checked first.
            role.isNumber = answer.vt == VT_I4;
            role.number = role.isNumber ? long(answer.lVal) : 0;
        }
        return hr;
    });
    return role;
}

std::optional<std::u16string> qlAccessiblePoint::name() const {
    return ReadBstr([&](BSTR* out) { return m_object->get_accName(m_child, out); });
}

std::optional<std::u16string> qlAccessiblePoint::value() const {
    return ReadBstr([&](BSTR* out) { return m_object->get_accValue(m_child, out); });
}

std::optional<qlAccessiblePoint::Location> qlAccessiblePoint::location() const {
    return Contained(std::optional<Location>(), [&]() -> std::optional<Location> {
        LONG left = 0, top = 0, width = 0, height = 0;
        if (FAILED(m_object->accLocation(&left, &top, &width, &height, m_child)))
            return std::nullopt;
        return Location{left, top, width, height};
    });
}

}  // namespace vl::htmlctrl
