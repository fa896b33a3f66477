/*
 * Saves and loads the text reader window's options by walking one table that pairs file keys with
 * members of clsTRSet. Because both directions share the table, the key that WriteTRSet writes is
 * the one that GetTRSet looks for.
 */
#include "settings/Config/clsTRSet.h"

#include <array>

#include "platform/win/files.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

using TRSetting = Setting<clsTRSet>;
using T = clsTRSet;

constexpr std::u16string_view kTRSetSection = u"CustomTRSet";

// A new option needs an entry here and a larger array size. Renaming a key cuts the option off
// from values saved under the old name.
const std::array<TRSetting, 13> kTRSettings{{
    {u"FName", &T::TRFName},
    {u"FSize", &T::TRFSize},
    {u"FBold", &T::TRFBold},
    {u"FItalic", &T::TRFItalic},
    {u"FUnderline", &T::TRFUnderline},
    {u"FStrikethru", &T::TRFStrikethru},
    {u"TRPTop", &T::TRTop},
    {u"TRPWidth", &T::TRWidth},
    {u"TRPHeight", &T::TRHeight},
    {u"TRPLeft", &T::TRLeft},
    {u"TRTrans", &T::TRTrans},
    {u"TRFloat", &T::TRFloat},
    {u"TRSingle", &T::TRSingle},
}};

}  // namespace

void clsTRSet::WriteTRSet() const {
    WriteSettings<clsTRSet>(FileIn(folder_, u"TRSet.ini"), kTRSetSection, *this, kTRSettings);
}

void clsTRSet::GetTRSet() {
    // The user's own file decides, also when the shipped defaults are asked for.
    if (!win::files::IsFile(FileIn(folder_, u"TRSet.ini"))) {
        // Just the font is reset; position, size and the last three flags keep what the object
        // held.
        TRFName = u"MS Sans Serif";
        TRFSize = 8;
        TRFBold = TRFItalic = TRFUnderline = TRFStrikethru = false;
        return;
    }
    clsINI reader;
    reader.ININame(FileIn(folder_, Defaults ? u"DefaultTRSet.ini" : u"TRSet.ini"));
    reader.Section(kTRSetSection);
    for (const auto& setting : kTRSettings)
        ReadSetting(reader, *this, setting);
}

}  // namespace vl::config
