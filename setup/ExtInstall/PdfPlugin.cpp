/*
 * Compares the shipped plug-in's version number with the installed one's and, when it is higher,
 * stages the files in the data folder and runs a separate copier process. InjectPDFPlugin tests
 * the viewer's version, then the user's rights, then the plug-in's version, and copies nothing
 * until all three pass. returnMessage is set on each path that returns false and left as it was on
 * success. Standard exceptions end inside InjectPDFPlugin and GetVersionInfo, while
 * IsPDFPlugInInstalled lets them through.
 */
#include "setup/ExtInstall/PdfPlugin.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/text.h"
#include "platform/vb/error.h"
#include "platform/win/credentials.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/shell_execute.h"
#include "setup/ExtInstall/CopierCommand.h"
#include "setup/common/CopyFiles.h"
#include "setup/common/IFFileExists.h"
#include "setup/common/LaunchAcrobat.h"
#include "setup/common/VersionInfo.h"

namespace vl::extinstall {
namespace {

constexpr win::Millis kAfterCopier{4000};

std::u16string WithoutQuotes(std::u16string text) {
    std::erase(text, u'"');
    return text;
}

// The major version: the number at the start of the executable's FileVersion; 0 without one.
int MajorVersion(const std::u16string& executable) {
    if (executable.empty()) return 0;
    setup::VersionInfo info;
    info.SetFilename(executable);
    const std::u16string version = info.FileVersion();
    int major = 0;
    for (const char16_t c : version) {
        // "11.0.23" gives 11. The limit is tested before multiplying, so the number stays near one
        // million at most and cannot overflow an int.
        if (c < u'0' || c > u'9' || major > 100000) break;
        major = major * 10 + (c - u'0');
    }
    return major;
}

}  // namespace

std::int32_t GetVersionInfo(std::u16string_view path) {
    try {
        setup::VersionInfo info;
        info.SetFilename(path);
        std::u16string digits = info.FileVersion();
        std::erase_if(digits, [](char16_t c) { return c == u',' || c == u' ' || c == u'.'; });
        digits = digits.substr(0, 5);
        if (digits.empty()) return 0;
        return std::stoi(text::ToUtf8(digits));
    } catch (const std::exception&) {
        return 0;
    }
}

bool IsPDFPlugInInstalled() {
    const std::u16string viewer = WithoutQuotes(setup::DetectPDF());
    return setup::FileExist(ViewerPluginsFolder(viewer) + u"\\vocaline\\pageplayvl.api");
}

bool InjectPDFPlugin(std::u16string& returnMessage, const std::function<bool()>& isAdmin) {
    try {
        const std::u16string viewer = WithoutQuotes(setup::DetectPDF());
        // An empty viewer path counts as version 0 and so ends here with the same message as an
        // old viewer.
        if (MajorVersion(viewer) < 9) {
            returnMessage = kOldViewer;
            return false;
        }
        const std::u16string plugins = ViewerPluginsFolder(viewer);
        if (!(isAdmin ? isAdmin() : win::IsAdministrator())) {
            returnMessage = kNotAdmin;
            return false;
        }
        const std::u16string program = win::Machine::ProgramFolder();
        const std::u16string installed = plugins + u"\\vocaline\\pageplayvl.api";
        const std::int32_t offered = GetVersionInfo(program + u"\\vocaline\\pageplayvl.api");
        // A plug-in that is not there counts as 0, so any shipped version above 0 is installed;
        // equal numbers count as already installed.
        const std::int32_t present = setup::FileExist(installed) ? GetVersionInfo(installed) : 0;
        if (offered <= present) {
            returnMessage = kAlreadyInstalled;
            return false;
        }
        // The subfolder names are joined on without a separator, so this path must end with "\",
        // unlike program and plugins. The files must be staged before the copier starts, as its
        // command line names this folder.
        const std::u16string data = DataFolder();
        setup::rgbCopyFiles(program + u"\\vocaline\\", data + u"vocaline\\", u"*.*");
        setup::rgbCopyFiles(program + u"\\vocaline\\config\\", data + u"vocaline\\config\\",
                            u"*.*");
        setup::rgbCopyFiles(program + u"\\vocaline\\defaults\\", data + u"vocaline\\defaults\\",
                            u"*.*");
        const std::u16string copierFolder = program + u"\\Mozilla Firefox App\\";
        // Without the copier the plug-in cannot be put in place: that is a failure to report,
        // not a success.
        if (!win::files::IsFolder(program + u"\\Mozilla Firefox App")) {
            returnMessage = kCopierFailed;
            return false;
        }
        setup::rgbCopyFiles(copierFolder, data, u"*.*");
        // The copier is started from the program folder, which the user cannot change, and
        // checks its command line against what it works out itself.
        std::intptr_t error = 0;
        auto copier = win::StartProcess(1, copierFolder + std::u16string(kCopierProgram),
                                        {CopierCommandLine(plugins, data)}, u"", &error);
        // The order matters: a copier that did not start is not waited on, and the exit status is
        // read only after the wait succeeded.
        const bool copied = copier && copier->WaitWithMessageLoop() && copier->ExitStatus() == 0;
        // Messages are served for these four seconds after a failed copy too, before either answer
        // is returned.
        win::PumpMessagesFor(kAfterCopier);
        if (!copied) {
            returnMessage = kCopierFailed;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // A run-time error keeps its own number and description; other exceptions are reported as
        // kInternalError with their what() text.
        const auto* error = dynamic_cast<const vb::RuntimeError*>(&e);
        const std::int32_t number = error ? error->number() : vb::kInternalError;
        const std::u16string description = error ? error->description() : text::FromUtf8(e.what());
        returnMessage = u"Error occured in InjectPDFPlugin with number " +
                        text::FromUtf8(std::to_string(number)) + u" and description " + description;
        return false;
    }
}

}  // namespace vl::extinstall
