// clsSRSites: the sites with screen reading switched on, SRsites.ini: a line "[ScreenReadSites]"
// and lines key=identifier. The file is read anew on every question.
#pragma once

#include <string>
#include <string_view>

namespace vl::config {

class clsSRSites {
public:
    void DataFolder(std::u16string_view folder) { folder_ = folder; }
    // The identifier of the site to test.
    void GetID(std::u16string_view id) { id_ = id; }

    // Whether the identifier, written with at least six digits ("000000"), is listed. A line
    // that holds no identifier is reported in a message box and lists nothing; a list that
    // cannot be read lists nothing (access denied is reported).
    bool CheckSR() const;

private:
    std::u16string folder_, id_;
};

}  // namespace vl::config
