// The accessible object at a screen point, as the control's accessibility readers use it: the
// platform's look-up (the object and the child it means), then its role, name, value and
// location read one call at a time, each of which may fail. Every read is contained: an error
// raised by a call is that read's failure.
#pragma once

#include <optional>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"
#include "platform/oleacc/accessible.h"

namespace vl::htmlctrl {

class qlAccessiblePoint {
public:
    // The object under the screen point; nullopt when there is none.
    static std::optional<qlAccessiblePoint> lookup(long x, long y);

    struct Role {
        HRESULT status = S_OK;  // a failed read's code
        bool isNumber = true;   // the role came as a 32-bit integer
        long number = 0;
        bool read() const { return SUCCEEDED(status); }
    };
    struct Location {
        long left = 0, top = 0, width = 0, height = 0;
    };
    Role role() const;
    std::optional<std::u16string> name() const;
    std::optional<std::u16string> value() const;
    std::optional<Location> location() const;

private:
    qlAccessiblePoint() = default;
    com::ComPtr<IAccessible> m_object;
    com::Variant m_child;
};

}  // namespace vl::htmlctrl
