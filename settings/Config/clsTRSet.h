// clsTRSet: the text reader window's options (TRSet.ini, or the shipped DefaultTRSet.ini),
// section "CustomTRSet". Members are the class's properties, as in clsMiscSet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::config {

class clsTRSet {
public:
    std::u16string TRFName;
    std::int16_t TRFSize = 0;
    bool TRFBold = false;
    bool TRFItalic = false;
    bool TRFUnderline = false;
    bool TRFStrikethru = false;
    std::int32_t TRTop = 0;
    std::int32_t TRWidth = 0;
    std::int32_t TRHeight = 0;
    std::int32_t TRLeft = 0;
    bool TRTrans = false;
    bool TRFloat = false;
    bool TRSingle = false;

    // When set, GetTRSet reads DefaultTRSet.ini instead of TRSet.ini.
    bool Defaults = false;

    void DataFolder(std::u16string_view folder) { folder_ = folder; }

    // Saves the 13 values to TRSet.ini (also when Defaults is set). Raises the runtime's file
    // error on failure; the previous file then stays whole.
    void WriteTRSet() const;

    // When TRSet.ini exists, loads the 13 values key by key (from DefaultTRSet.ini when Defaults
    // is set); a value that does not convert raises error 13 or 6 to the caller, the values
    // before it loaded, the later ones unchanged. Without TRSet.ini the font becomes
    // "MS Sans Serif" 8 without styles and nothing is read.
    void GetTRSet();

private:
    std::u16string folder_;
};

}  // namespace vl::config
