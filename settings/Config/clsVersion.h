// clsVersion: the version file version.ini, section "VersionInfo".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::config {

class clsVersion {
public:
    // Reads Silent, MajorVersion, MinorVersion, Revision, msg and url in that order. A value
    // that does not convert is shown in a message box and ends the read; the values before it
    // keep what was read.
    void ReadINI();
    void DataFolder(std::u16string_view folder) { folder_ = folder; }

    std::int32_t MajVer() const { return major_; }
    std::int32_t MinVer() const { return minor_; }
    std::int32_t Revision() const { return revision_; }
    const std::u16string& GetMsg() const { return msg_; }
    const std::u16string& GetUrl() const { return url_; }
    bool Silent() const { return silent_; }

private:
    std::u16string folder_;
    bool silent_ = false;
    std::int32_t major_ = 0, minor_ = 0, revision_ = 0;
    std::u16string msg_, url_;
};

}  // namespace vl::config
