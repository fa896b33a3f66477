// The reader's settings: its font, mode and floating-window place from TRSet.ini (clsTRSet), its
// colours from settings.ini (clsMiscSet, bound through the older identity of its interface), both
// read through the Config component in the data folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/colour.h"
#include "platform/forms/font.h"

namespace vl::readerwin {

struct ReaderSettings {
    forms::Font font;     // name, size, bold, italic (underline and strike-through are not used)
    bool single = false;  // single-word mode; else the ticker bar
    // The floating window's place, in twips.
    std::int32_t top = 0, left = 0, height = 0, width = 0;
    OLE_COLOR textColour = 0;        // HighFore: the text boxes' text
    OLE_COLOR backgroundColour = 0;  // HighBack: their background
};

// Reads both files through new settings objects, released afterwards. A settings object that
// cannot be made or fails raises its HRESULT as a run-time error.
ReaderSettings LoadSettings(const std::u16string& dataFolder);

// The floating window's geometry (twips) written into TRSet.ini; the other keys stay as stored.
void StoreGeometry(const std::u16string& dataFolder, std::int32_t top, std::int32_t left,
                   std::int32_t height, std::int32_t width);

}  // namespace vl::readerwin
