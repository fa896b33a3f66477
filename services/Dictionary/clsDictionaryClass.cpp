/*
 * Turns a dictionary look-up into a page address and shows that page in the one window the process
 * keeps. A COM call enters through the object's DoLookup, which passes its values to the free
 * DoLookup; that one reads the localised texts, fills the window, navigates it and brings it up.
 * Because the window is shared, a look-up replaces the title, button text and page left by the one
 * before.
 */
#include "services/Dictionary/clsDictionaryClass.h"

#include "platform/base/text.h"
#include "platform/com/object.h"
#include "platform/http/url.h"
#include "platform/vb/com_member.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "services/Dictionary/frmDictionaryForm.h"

namespace vl::dictionary {
namespace {

// With no such file, section or key the answer is "X", so a missing localisation still leaves a
// visible text.
std::u16string LocaleText(std::u16string_view section, std::u16string_view key) {
    const auto file = win::JoinPath(win::Machine::ProgramFolder(), u"VL6LocaleSettings.ini");
    return win::profile::GetStringW(file, section, key, u"X", 1024);
}

class clsDictionaryClassObject final : public com::Object<com::Dual<_clsDictionaryClass>> {
public:
    // The arguments come by reference, so all four pointers are checked before any is read.
    HRESULT DoLookup(BSTR* URL, BSTR* DictWord, LONG* SiteID, BSTR* locale) override {
        if (!URL || !DictWord || !SiteID || !locale) return E_POINTER;
        return vb::ComMember(kDictionaryProgId, [&] {
            dictionary::DoLookup(vb::In(*URL), vb::In(*DictWord), *SiteID, vb::In(*locale));
        });
    }
};

}  // namespace

// URL goes in as it stands and must carry no query of its own, since "?word=" is appended
// unconditionally.
std::u16string LookupAddress(const std::u16string& URL, const std::u16string& DictWord, long SiteID,
                             const std::u16string& locale) {
    // The word and the locale come from page text and settings: as encoded query values they
    // cannot add or replace parameters.
    return URL + u"?word=" + http::EncodeQueryValue(DictWord) + u"&" + u"CustomerId=" +
           text::FromUtf8(std::to_string(SiteID)) + u"&locale=" + http::EncodeQueryValue(locale);
}

void DoLookup(const std::u16string& URL, const std::u16string& DictWord, long SiteID,
              const std::u16string& locale) {
    const std::u16string title = LocaleText(u"WindowTitles", u"2");
    const std::u16string close = LocaleText(u"Locale", u"Close");
    frmDictionaryForm& window = DictionaryWindow();
    // The main program finds the window by this title.
    window.Caption(title + u"        ");
    window.btnClose->Caption(close);
    window.NavigateTopmost(LookupAddress(URL, DictWord, SiteID, locale));
    window.Show();
    // Done on every look-up, so a window the user has moved since the last one returns to the
    // middle of the screen.
    window.CentreDialog();
}

HRESULT CreateClsDictionaryClass(REFIID iid, void** object) {
    return com::CreateInstance<clsDictionaryClassObject>(iid, object);
}

}  // namespace vl::dictionary
