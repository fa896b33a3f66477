/*
 * Finds the accessible object under a screen point, shares ownership of it, and reads its
 * properties on request. Each read asks the object afresh, and an error becomes an empty result,
 * except in role, which reports a status code instead.
 */
#include "htmlctrl/accessible_point.h"

#include "htmlctrl/contained.h"
#include "platform/html/browser/accessible_source.h"

namespace vl::htmlctrl {

std::optional<qlAccessiblePoint> qlAccessiblePoint::lookup(long x, long y) {
    auto object = Contained(std::shared_ptr<html::Accessible>(), [&] {
        return html::AccessibleAtPoint({int(x), int(y)});
    });
    if (!object) return std::nullopt;
    return qlAccessiblePoint(std::move(object));
}

// Has its own try rather than Contained so that the code an html::Error carries reaches the
// caller; an empty answer or anything else raised becomes E_FAIL.
qlAccessiblePoint::Role qlAccessiblePoint::role() const {
    Role role;
    try {
        const auto number = m_object->accRole();
        if (number)
            role.number = *number;
        else
            role.status = E_FAIL;
    } catch (const html::Error& error) {
        role.status = error.code();
    } catch (...) {
        role.status = E_FAIL;
    }
    return role;
}

std::optional<std::u16string> qlAccessiblePoint::name() const {
    return Contained(std::optional<std::u16string>(), [&] { return m_object->accName(); });
}

std::optional<std::u16string> qlAccessiblePoint::value() const {
    return Contained(std::optional<std::u16string>(), [&] { return m_object->accValue(); });
}

std::optional<html::AccessibleLocation> qlAccessiblePoint::location() const {
    return Contained(std::optional<html::AccessibleLocation>(),
                     [&] { return m_object->accLocation(); });
}

}  // namespace vl::htmlctrl
