// The main program's localisation: message texts from VL6LocaleSettings.ini, control texts and
// the further texts from locale.ini, both in the program folder.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vl::app {
class Program;
}

namespace vl::app::modLocale {

struct TextKey {
    std::u16string_view first, second;
};
// The further texts that LocaliseControls reads, in its order.
inline constexpr std::array<TextKey, 26> kFurtherTexts{{
    {u"ViewCredits", u"URL"},
    {u"OpenSite", u"URL"},
    {u"OnlineHelp", u"URL"},
    {u"Balloon", u"NoStreaming"},
    {u"Balloon", u"NoConnection"},
    {u"Balloon", u"ReadSelections"},
    {u"DropDown", u"WindowType1"},
    {u"DropDown", u"WindowType2"},
    {u"ExitMenu", u"OpenOptions"},
    {u"ExitMenu", u"ExitProgram"},
    {u"RightClick", u"SpeechSelections"},
    {u"RightClick", u"SaveMP3"},
    {u"RightClick", u"Dictionary"},
    {u"RightClick", u"Close"},
    {u"TestVoice", u"Text"},
    {u"Notify", u"Update1"},
    {u"Notify", u"Update2"},
    {u"Notify", u"Secure1"},
    {u"Notify", u"Secure2"},
    {u"Notify", u"Secure3"},
    {u"Message", u"Colors"},
    {u"Message", u"Pronunciation"},
    {u"Message", u"Alt"},
    {u"Message", u"Shift"},
    {u"Message", u"Default"},
    {u"Download", u"Url"},
}};

// A further text by its key pair; empty when locale.ini gave none.
std::u16string LocalisedText(const Program& program, std::u16string_view first,
                             std::u16string_view second);

// The program folder's localisation files.
std::u16string LocaleSettingsFile();  // VL6LocaleSettings.ini
std::u16string LocaleFile();          // locale.ini

}  // namespace vl::app::modLocale
