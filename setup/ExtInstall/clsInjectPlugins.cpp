/*
 * Installs a Firefox extension and a PDF plug-in, and answers small registry, download and file
 * queries, through one COM class. The class holds no state of its own: it converts COM arguments
 * and results and leaves the work to free functions. A Firefox request goes from the COM method to
 * the free function of the same name, which copies files, installs, refreshes the ff.dat marker
 * and last asks for the profile's outcome. A message travels in with the caller's text and back
 * out, so that text survives when nothing is reported.
 */
#include "setup/ExtInstall/clsInjectPlugins.h"

#include "platform/base/text.h"
#include "platform/com/object.h"
#include "platform/vb/com_member.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "setup/ExtInstall/Firefox4Plugin.h"
#include "setup/ExtInstall/FirefoxProfile.h"
#include "setup/ExtInstall/GetCharacters.h"
#include "setup/ExtInstall/PdfPlugin.h"
#include "setup/common/IFFileExists.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::extinstall {
namespace {

// The class's own step: the module routine, then the marker that tells the main program which
// way to read Firefox. False in `markerWritten` when the marker could not be copied.
bool InstallFirefox4PluginAndMarker(const Firefox4Folders& folders, bool* markerWritten) {
    // An exception here skips the copy below, so ff.dat stays as the last run left it.
    const bool installed = InstallFirefox4Plugin(folders);
    const std::u16string variant = installed ? u"True" : u"False";
    // The result picks the source folder: installed gives FFDAT\True\ff.dat, otherwise
    // FFDAT\False\ff.dat. An existing ff.dat is overwritten, as the answer may differ from the
    // previous run's.
    const bool written =
        win::files::CopyFile(folders.program + u"\\FFDAT\\" + variant + u"\\ff.dat",
                             folders.program + u"\\ff.dat",
                             /*failIfExists=*/false) == ERROR_SUCCESS;
    if (markerWritten) *markerWritten = written;
    return installed;
}

// Frees the caller's BSTR and puts a new one in its place, so `text` must point to a string this
// code may free. `with` is copied first because it may be a view into the very string being freed.
std::u16string Replaced(BSTR* text, std::u16string_view with) {
    std::u16string value(with);
    SysFreeString(*text);
    *text = com::AllocBstr(value);
    return value;
}

class InjectPluginsObject final : public com::Object<com::Dual<_clsInjectPlugins>> {
public:
    HRESULT IsPDFPlugInInstalled(VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        return vb::ComMember(kInjectPluginsProgId,
                             [&] { *result = ToVariantBool(extinstall::IsPDFPlugInInstalled()); });
    }
    HRESULT InjectPDFPlugin(BSTR* ReturnMessage, VARIANT* result) override {
        if (!ReturnMessage || !result) return E_POINTER;
        std::u16string message(com::View(*ReturnMessage));
        // The qualifier is needed: inside the class the bare name finds the member, which hides
        // the free function.
        const bool done = extinstall::InjectPDFPlugin(message);
        Replaced(ReturnMessage, message);
        return com::Variant::Bool(ToVariantBool(done)).Detach(result);
    }
    // A failed installation still returns S_OK; the caller learns of it from `result` and the
    // message.
    HRESULT InjectFireFoxPlugin(BSTR* ReturnMessage, VARIANT_BOOL* result) override {
        if (!ReturnMessage || !result) return E_POINTER;
        std::u16string message(com::View(*ReturnMessage));
        *result = ToVariantBool(extinstall::InjectFireFoxPlugin(message));
        Replaced(ReturnMessage, message);
        return S_OK;
    }
    HRESULT GetString(LONG* hKey, BSTR* strPath, BSTR* strValue, VARIANT* result) override {
        if (!hKey || !strPath || !strValue || !result) return E_POINTER;
        // Predefined root keys have the top bit set and so arrive negative in a LONG: -2147483646
        // becomes 0x80000002, HKEY_LOCAL_MACHINE.
        const auto key =
            win::registry::Key::Open(static_cast<std::uint32_t>(*hKey), com::View(*strPath));
        // A key that cannot be opened yields empty text rather than an error.
        const std::u16string text =
            key ? setup::RegQueryStringValue(key.handle(), com::View(*strValue)) : u"";
        return com::Variant(text).Detach(result);
    }
    HRESULT RegQueryStringValue(LONG hKey, BSTR strValueName, BSTR* result) override {
        return vb::Out(result, setup::RegQueryStringValue(static_cast<std::uint32_t>(hKey),
                                                          com::View(strValueName)));
    }
    HRESULT InstallFirefox4Plugin(VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        return vb::ComMember(kInjectPluginsProgId, [&] {
            *result = ToVariantBool(
                InstallFirefox4PluginAndMarker(Firefox4Folders::OfThisMachine(), nullptr));
        });
    }
    HRESULT fnGetCharacters(BSTR* strA, VARIANT_BOOL* blnNum, BSTR* result) override {
        if (!strA || !blnNum) return E_POINTER;
        // VARIANT_TRUE is -1, so the flag is compared with zero, not with 1.
        return vb::Out(result, extinstall::fnGetCharacters(com::View(*strA), *blnNum != 0));
    }
    HRESULT DownloadFireFoxFile(BSTR* sSourceUrl, BSTR* sLocalFile, VARIANT_BOOL* result) override {
        if (!sSourceUrl || !sLocalFile) return E_POINTER;
        return vb::OutBool(result, DownloadFile(com::View(*sSourceUrl), com::View(*sLocalFile)));
    }
    HRESULT DownloadFireFoxPlugins(VARIANT_BOOL* result) override {
        return vb::OutBool(result, false);
    }
    HRESULT DirExists(BSTR* DirName, VARIANT_BOOL* result) override {
        if (!DirName) return E_POINTER;
        return vb::OutBool(result, win::files::IsFolder(com::View(*DirName)));
    }
    HRESULT FileExists(BSTR* sFullPath, VARIANT_BOOL* result) override {
        if (!sFullPath) return E_POINTER;
        return vb::OutBool(result, win::files::IsFile(com::View(*sFullPath)));
    }
};

}  // namespace

bool InjectFireFoxPlugin(std::u16string& returnMessage) {
    try {
        const Firefox4Folders folders = Firefox4Folders::OfThisMachine();
        bool installed = false, markerWritten = true;
        try {
            // The working folder made here, as the installation step always did; the version
            // file is fetched once, by the Firefox 4 routine, which alone uses it: a second
            // fetch would double what a server that does not answer holds the start.
            CopyFirefox4Files(folders);
            PrepareWorkingFolder(folders);
            installed = InstallFirefox4PluginAndMarker(folders, &markerWritten);
        } catch (const std::exception& e) {
            // The exception is caught by reference, which keeps its real type for this cast. A
            // RuntimeError supplies UTF-16 text; for others what() is converted from UTF-8.
            const auto* error = dynamic_cast<const vb::RuntimeError*>(&e);
            returnMessage =
                u"An error occured installing the firefox plugin. Firefox reading may "
                u"not be available. The error was reported as " +
                (error ? error->description() : text::FromUtf8(e.what()));
            return false;
        }
        if (!installed) return false;
        // A marker that could not be copied changes only the message: with a good profile the
        // result is still true. A profile failure below replaces this message with its own.
        if (!markerWritten) returnMessage = kMarkerNotWritten;
        const std::u16string profile = GetFireFoxProfilePath(folders.appData);
        // The profile routine answers in text: "True" is success, and anything else is the message
        // to hand back.
        if (profile == u"True") return true;
        returnMessage = profile;
        return false;
    } catch (const std::exception&) {
        // Reached when finding the folders or the profile step throws; `returnMessage` keeps
        // whatever it held by then.
        return false;
    }
}

// The class sits in the unnamed namespace, so other files create it through this function, which
// the module's class table holds as its `create` entry.
HRESULT CreateInjectPlugins(REFIID iid, void** object) {
    return com::CreateInstance<InjectPluginsObject>(iid, object);
}

}  // namespace vl::extinstall
