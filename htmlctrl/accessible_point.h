// The accessible object at a screen point, as the control's accessibility readers use it: one
// look-up, then its role, name, value and location read one call at a time, each of which may
// fail. Every read is contained: an error raised by a call is that read's failure.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/hresult.h"
#include "platform/html/accessible.h"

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
    Role role() const;
    std::optional<std::u16string> name() const;
    std::optional<std::u16string> value() const;
    std::optional<html::AccessibleLocation> location() const;

private:
    explicit qlAccessiblePoint(std::shared_ptr<html::Accessible> object)
        : m_object(std::move(object)) {}
    std::shared_ptr<html::Accessible> m_object;
};

}  // namespace vl::htmlctrl
