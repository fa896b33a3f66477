/*
 * Writes a GUID as text through one narrow formatter, whose result the wide form converts.
 */
#include "platform/base/guid.h"

#include <cstdio>

#include "platform/base/text.h"

namespace vl::guid {

std::string Format(const GUID& g, bool braces) {
    // The longest result is 38 characters plus the terminating null, 39 in all.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X%s",
                  braces ? "{" : "", g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7], braces ? "}" : "");
    return buf;
}

std::u16string FormatWide(const GUID& g, bool braces) {
    return text::FromAnsi(Format(g, braces));
}

}  // namespace vl::guid
