// clsMiscSet: the user's options (settings.ini, or the shipped Default.ini) and the feature
// switches and service addresses of Config.ini, one member per key, plus the engine language.
//
// The members are the class's properties; a yes/no property is a bool, 16- and 32-bit ones are
// std::int16_t and std::int32_t. `ShowBar` is a yes/no value that the interface offers as text
// (ShowBarText).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::config {

class clsMiscSet {
public:
    // User options: settings.ini or Default.ini, section "DefaultSettings".
    std::u16string VoiceID;
    std::int32_t Speed = 0;
    std::u16string AltKey;
    bool Auto = false;
    bool Continue = false;
    bool AlwaysStart = false;
    bool ShowIcons = false;
    bool UseCTRL = false;
    bool Highlight = false;
    bool TextReader = false;
    bool UseVoice = false;
    std::int32_t HighBack = 0;
    std::int32_t HighFore = 0;
    bool Update = false;
    bool Selection = false;
    bool Identify = false;
    bool Advanced = false;
    bool DialogSmall = false;
    bool ReadBrowse = false;
    std::u16string HyperText;
    bool UseHotKey = false;
    std::int16_t HotKeyCode = 0;
    bool MaskUnderline = false;
    std::int16_t MaskOpacity = 0;
    std::int16_t MaskUnderlineThickness = 0;
    std::int32_t MaskColor = 0;
    std::u16string TranslateTo;
    std::u16string TranslateFrom;
    bool WholePageMP3 = false;
    bool ShowBar = false;
    std::int32_t ToolbarX = 0;
    std::int32_t ToolbarY = 0;

    // Configuration: Config.ini, section "config"; loaded, never written.
    bool DictionaryOn = false;
    bool TranslatorOn = false;
    std::u16string TranslateURL;
    std::u16string DictionaryURL;
    std::u16string TranslateToVoiceList;
    std::u16string TranslateFromVoiceList;
    bool OnlinePDF = false;
    std::u16string PDFViewerURL;
    std::u16string PDFProxyURL;

    // When set, GetMisc reads Default.ini instead of settings.ini.
    bool Defaults = false;

    // The folder of the files, without a trailing backslash.
    void DataFolder(std::u16string_view folder) { folder_ = folder; }

    // Loads every option. A value that does not convert to its option's type (a missing or
    // empty key for a yes/no or number option included) leaves that option as it was, and
    // loading goes on with the next one, so that a save afterwards keeps every good value. A
    // file that is missing, cannot be read or lacks its section changes none of its options.
    // Nothing is reported.
    void GetMisc();

    // Re-creates settings.ini (also when Defaults is set) with the 32 user options. Raises the
    // runtime's file error on failure; the previous file then stays whole.
    void WriteToSettings() const;

    // The engine language: key "locale" of section "locale" of lang.ini ("" when missing).
    std::u16string GetLocale() const;

    // ShowBar as text: "True" or "False". The let takes what CBool takes and raises error 13
    // for anything else, leaving the value unchanged.
    std::u16string ShowBarText() const;
    void ShowBarText(std::u16string_view text);

private:
    std::u16string folder_;
};

}  // namespace vl::config
