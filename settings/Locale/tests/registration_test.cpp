// The Locale module registered into the test's machine root and created by its ProgID.
#include <gtest/gtest.h>

#include "platform/base/guid.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "settings/Locale/objects/objects.h"

namespace vl::locale {
namespace {

namespace reg = win::registry;

// Covers the whole way from registration to a working object: the registry entries are checked
// first, then the object is created by name alone and reads a text.
TEST(LocaleRegistration, CreatedByProgIdItReadsTheTexts) {
    // Declared first so that it is destroyed last: the apartment has to outlive the COM pointer
    // created further down.
    com::ScopedApartment sta;
    // Has to succeed before CoCreate below, which finds the class through the entries written
    // here.
    ASSERT_EQ(com::RegisterServer(LOCALE_MODULE), S_OK);
    const std::u16string key = u"CLSID\\" + guid::FormatWide(CLSID_clsLocale);
    // The value must match the threading model in the module's class table.
    EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"),
              u"Apartment");
    EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, key + u"\\TypeLib", u""),
              guid::FormatWide(LIBID_prjLocale));

    const auto folder = win::FromHostPath(win::Machine::Root());
    ASSERT_EQ(win::files::WriteAll(win::JoinPath(folder, u"locale.ini"), "frmMainAct-cmdOK-OK\r\n"),
              ERROR_SUCCESS);
    com::ComPtr<_clsLocale> locale;
    ASSERT_EQ(com::CoCreate(u"prjLocale.clsLocale", locale), S_OK);
    com::Bstr path(folder), form(u"frmMainAct"), control(u"cmdOK"), text;
    BSTR folderRef = path.get(), formRef = form.get(), controlRef = control.get();
    // A new object knows no folder, so this comes before the first read.
    ASSERT_EQ(locale->put_DataFolder(&folderRef), S_OK);
    ASSERT_EQ(locale->ReadTextFromIni(&formRef, &controlRef, text.put()), S_OK);
    EXPECT_EQ(text, u"OK");
}

}  // namespace
}  // namespace vl::locale
