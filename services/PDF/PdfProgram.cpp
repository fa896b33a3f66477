/*
 * Carries one download from its arguments to an exit code. RunPdf first claims the mutex and
 * settles the target file, and a refusal at either step returns before a window or a request
 * exists. During the transfer the download calls back into a lambda that updates the window and
 * handles its messages, which is how a closed window is noticed and stops the work.
 */
#include "services/PDF/PdfProgram.h"

#include <memory>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/http/download.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "services/PDF/DownloadMessage.h"

namespace fs = std::filesystem;

namespace vl::pdf {

PdfRequest ParseArguments(const std::vector<std::u16string>& arguments) {
    PdfRequest request;
    // The order of these pointers is the order of the command-line arguments, so it must match
    // what the starting program passes. Arguments after the eighth are ignored.
    std::u16string* fields[] = {&request.address,  &request.size,        &request.folder,
                                &request.fileName, &request.connecting,  &request.downloading,
                                &request.caption,  &request.frameCaption};
    for (std::size_t i = 0; i < arguments.size() && i < std::size(fields); ++i)
        *fields[i] = arguments[i];
    return request;
}

std::optional<fs::path> ResolveTarget(std::u16string_view folder, std::u16string_view fileName) {
    if (folder.empty() || fileName.empty() || fileName == u"." || fileName == u"..")
        return std::nullopt;
    // Both kinds of slash are refused whatever the host's own separator is, and the colon rules
    // out drive forms such as "C:x.pdf".
    for (const char16_t c : fileName)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') return std::nullopt;
    std::error_code ec;
    // canonical resolves links and ".." and fails for a folder that does not exist, so the parent
    // comparison below works on the real path.
    const fs::path base = fs::canonical(win::ToHostPath(folder), ec);
    if (ec || !fs::is_directory(base, ec)) return std::nullopt;
    const fs::path target = base / fs::path(text::ToUtf8(fileName));
    if (target.parent_path() != base) return std::nullopt;
    return target;
}

int RunPdf(const PdfRequest& request, const PdfLimits& limits) {
    // One copy per user: a second one ends at once and writes nothing.
    const auto mutex = win::NamedMutex::Create(kPdfMutexName, true);
    // A mutex that could not be created is treated like a second copy. The object is a local, so
    // it lives until RunPdf returns.
    if (!mutex || mutex->AlreadyExisted()) return kPdfAlreadyRunning;

    const auto target = ResolveTarget(request.folder, request.fileName);
    if (!target) return kPdfBadTarget;

    auto window = std::make_shared<DownloadMessage>();
    // Load must come before the texts are set, because it runs Design, which gives the form and
    // its controls their placeholder captions. An empty caption or frame caption leaves that
    // placeholder in place.
    window->Load();
    if (!request.caption.empty()) window->Caption(request.caption);
    if (!request.frameCaption.empty()) window->Frame1->Caption(request.frameCaption);
    window->Label1->Caption(request.connecting);
    window->Show();
    // Draws the window and handles waiting messages now, so that the connecting text is visible
    // before the transfer starts.
    window->Refresh();
    forms::DoEvents();

    http::DownloadSpec spec{.url = text::ToUtf8(request.address),
                            .target = *target,
                            .maxBytes = limits.maxBytes,
                            .chunkBytes = kPdfChunkBytes,
                            .timeouts = limits.timeouts};
    bool closed = false;
    const auto outcome = http::DownloadToFile(spec, [&](std::uint64_t received) {
        // Closing the window stops the download; nothing is written then.
        if (!window->IsLoaded()) {
            closed = true;
            return false;
        }
        // Until the first bytes arrive the connecting text stays.
        if (received > 0) {
            window->ShowReceived(request.downloading, received);
            window->Animate();
        }
        window->Refresh();
        forms::DoEvents();
        // DoEvents may just have handled the user's close, so the window is checked again here as
        // well as on entry.
        closed = !window->IsLoaded();
        return !closed;
    });
    if (window->IsLoaded()) window->Unload();
    // Tested before the outcome, so that a download the user stopped is reported as closed and not
    // as failed.
    if (closed) return kPdfClosed;
    return outcome.result == http::DownloadResult::Saved ? kPdfSaved : kPdfFailed;
}

}  // namespace vl::pdf
