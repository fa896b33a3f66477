/*
 * Drives the locale class as COM callers do, first through QueryInterface, then through its own
 * interface and by method name. Both ways of calling work on one object, so the folder set through
 * the interface also serves the call by name. Each string is passed as the address of a BSTR.
 */
#include "settings/Locale/objects/objects.h"

#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/invoke.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::locale {
namespace {

using com::Bstr;
using com::ComPtr;

TEST(LocaleObject, AnswersExactlyItsIdentities) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(CreateClsLocale(IID_IUnknown, object.put_void()), S_OK);
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID__clsLocale}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), S_OK);
    }
    // ISupportErrorInfo is refused, and so are the class and library ids, which name no interface.
    for (const IID& iid :
         {IID_ISupportErrorInfo, IID_IErrorInfo, CLSID_clsLocale, LIBID_prjLocale}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), E_NOINTERFACE);
    }
}

TEST(LocaleObject, ReadsAndWritesThroughTheInterfaceAndByName) {
    const auto folder = win::FromHostPath(win::Machine::Root());
    ASSERT_EQ(win::files::WriteAll(win::JoinPath(folder, u"locale.ini"), "frmMainAct-cmdOK-OK\r\n"),
              ERROR_SUCCESS);
    ComPtr<_clsLocale> locale;
    ASSERT_EQ(CreateClsLocale(IID__clsLocale, locale.put_void()), S_OK);
    Bstr path(folder), form(u"frmMainAct"), control(u"cmdOK"), text(u"Cancel");
    // These are plain copies of the pointers, needed because the methods take a BSTR*. The Bstr
    // objects above still own the strings and must outlive the calls.
    BSTR folderRef = path.get(), formRef = form.get(), controlRef = control.get();
    ASSERT_EQ(locale->put_DataFolder(&folderRef), S_OK);
    Bstr read;
    ASSERT_EQ(locale->ReadTextFromIni(&formRef, &controlRef, read.put()), S_OK);
    EXPECT_EQ(read, u"OK");

    // Late binding by name, as a host without the interface calls it.
    DISPID write = DISPID_UNKNOWN;
    ASSERT_EQ(com::GetDispId(locale.get(), u"WriteTextToIni", write), S_OK);
    com::Variant result;
    // The arguments stand in the order of the method's declaration: form, control, text. The line
    // expected in the file below would come out differently if they were reversed.
    ASSERT_EQ(com::CallMethod(
                  locale.get(), write,
                  {com::Variant(u"frmOptions"), com::Variant(u"cmdApply"), com::Variant(u"Apply")},
                  &result),
              S_OK);
    EXPECT_EQ(result.type(), VT_EMPTY);
    EXPECT_EQ(win::files::ReadAll(win::JoinPath(folder, u"locale.ini")),
              "frmMainAct-cmdOK-OK\r\nfrmOptions-cmdApply-Apply\r\n");
    // A null out pointer is answered with an error code before any lookup is made.
    EXPECT_EQ(locale->ReadTextFromIni(&formRef, &controlRef, nullptr), E_POINTER);
}

}  // namespace
}  // namespace vl::locale
