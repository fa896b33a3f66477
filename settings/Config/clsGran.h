// clsGran: the per-site page rules of gran.ini. Section "<id>-Include" holds I1, I2, ... (pieces
// of page addresses) with the voices V1, V2, ...; section "<id>-Exclude" holds E1, E2, .... An
// asterisk in a piece is ignored; a page is covered when its address contains the piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::config {

class clsGran {
public:
    void SetID(std::u16string_view id) { id_ = id; }
    void DataFolder(std::u16string_view folder) { folder_ = folder; }
    void URLPath(std::u16string_view url) { url_ = url; }

    // Whether the page is covered: the first include rule that the address contains sets the
    // voice (its V value, 0 when empty), and no exclude rule may match. Each series ends at its
    // first empty value. A failure (a V value that is not a whole number, a series past 32767)
    // is shown in a message box; the answer is then no before the exclude rules, yes while they
    // were being read.
    bool GranRules();

    // The voice of the include rule that matched last; 0 when none did.
    std::int32_t SetVoice() const { return voice_; }

private:
    std::u16string id_, folder_, url_;
    std::int32_t voice_ = 0;
};

}  // namespace vl::config
