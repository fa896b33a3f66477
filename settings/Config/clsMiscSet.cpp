#include "settings/Config/clsMiscSet.h"

#include <array>

#include "platform/base/text.h"
#include "platform/vb/convert.h"
#include "platform/vb/trap.h"
#include "platform/win/profile.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

using MiscSetting = Setting<clsMiscSet>;
using M = clsMiscSet;

constexpr std::u16string_view kMiscSection = u"DefaultSettings";
constexpr std::u16string_view kConfigSection = u"config";

// settings.ini in the order the keys are read.
const std::array<MiscSetting, 32> kReadOrder{{
    {u"Voice", &M::VoiceID},
    {u"Speed", &M::Speed},
    {u"AltKey", &M::AltKey},
    {u"AutoRead", &M::Auto},
    {u"ContRead", &M::Continue},
    {u"AlwaysStart", &M::AlwaysStart},
    {u"ShowIcon", &M::ShowIcons},
    {u"UseCtl", &M::UseCTRL},
    {u"Highlight", &M::Highlight},
    {u"TextRead", &M::TextReader},
    {u"UseVoice", &M::UseVoice},
    {u"BackCol", &M::HighBack},
    {u"ForeCol", &M::HighFore},
    {u"Update", &M::Update},
    {u"Selection", &M::Selection},
    {u"Identify", &M::Identify},
    {u"Advanced", &M::Advanced},
    {u"DialogSmall", &M::DialogSmall},
    {u"ReadBrowse", &M::ReadBrowse},
    {u"HyperText", &M::HyperText},
    {u"UseHotKey", &M::UseHotKey},
    {u"HotKeyCode", &M::HotKeyCode},
    {u"Shadeover", &M::MaskUnderline},
    {u"MaskOpacity", &M::MaskOpacity},
    {u"MaskUnderlineThickness", &M::MaskUnderlineThickness},
    {u"MaskColor", &M::MaskColor},
    {u"TranslateTo", &M::TranslateTo},
    {u"TranslateFrom", &M::TranslateFrom},
    {u"WholePageMP3", &M::WholePageMP3},
    {u"Showbar", &M::ShowBar},
    {u"ToolbarX", &M::ToolbarX},
    {u"ToolbarY", &M::ToolbarY},
}};

// The write order as positions in the read order: AutoRead before AltKey, MaskColor before the
// two mask sizes, ToolbarY before ToolbarX.
constexpr std::array<std::size_t, 32> kWriteOrder{0,  1,  3,  2,  4,  5,  6,  7,  8,  9,  10,
                                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                  22, 25, 23, 24, 26, 27, 28, 29, 31, 30};

const std::array<MiscSetting, 9> kConfig{{
    {u"DictionaryOn", &M::DictionaryOn},
    {u"TranslatorOn", &M::TranslatorOn},
    {u"TranslateURL", &M::TranslateURL},
    {u"DictionaryURL", &M::DictionaryURL},
    {u"TranslateToVoiceList", &M::TranslateToVoiceList},
    {u"TranslateFromVoiceList", &M::TranslateFromVoiceList},
    {u"OnlinePDF", &M::OnlinePDF},
    {u"PDFViewerURL", &M::PDFViewerURL},
    {u"PDFProxyURL", &M::PDFProxyURL},
}};

// Every setting whose value converts is stored; one that does not keeps its old value. A file
// that is missing, cannot be read or has no such section changes nothing: otherwise every text
// option would read as "" while the others kept their values, and a save would write that mix.
void LoadEach(clsMiscSet& owner, std::u16string_view path, std::u16string_view section,
              std::span<const MiscSetting> settings) {
    if (!win::profile::SectionLines(path, text::ToAnsi(section))) return;
    clsINI reader;
    reader.ININame(path);
    reader.Section(section);
    vb::ResumeNext next;
    for (const auto& setting : settings)
        next([&] { ReadSetting(reader, owner, setting); });
}

}  // namespace

void clsMiscSet::GetMisc() {
    const auto settingsFile = FileIn(folder_, Defaults ? u"Default.ini" : u"Settings.ini");
    LoadEach(*this, settingsFile, kMiscSection, kReadOrder);
    LoadEach(*this, FileIn(folder_, u"Config.ini"), kConfigSection, kConfig);
}

void clsMiscSet::WriteToSettings() const {
    std::vector<MiscSetting> order;
    for (const std::size_t position : kWriteOrder)
        order.push_back(kReadOrder[position]);
    WriteSettings<clsMiscSet>(FileIn(folder_, u"settings.ini"), kMiscSection, *this, order);
}

std::u16string clsMiscSet::GetLocale() const {
    clsINI reader;
    reader.ININame(FileIn(folder_, u"lang.ini"));
    reader.Section(u"locale");
    reader.Key(u"locale");
    return reader.ReadINISettings().value_or(u"0");
}

std::u16string clsMiscSet::ShowBarText() const {
    return vb::CStr(ShowBar);
}

void clsMiscSet::ShowBarText(std::u16string_view text) {
    ShowBar = vb::CBool(text);
}

}  // namespace vl::config
