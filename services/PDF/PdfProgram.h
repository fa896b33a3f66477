// The download program's work: one document from its address into a file of the PDF folder,
// with the progress window up meanwhile.
//
// Its arguments are eight, each a separate argument (never one text to be split): the address,
// a size field without effect, the target folder, the local file name, the connecting text, the
// downloading text, the window caption and the frame caption. A missing one is left empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/request.h"

namespace vl::pdf {

struct PdfRequest {
    std::u16string address{};
    std::u16string size{};
    std::u16string folder{};  // a Windows path, usually ending in "\"
    std::u16string fileName{};
    std::u16string connecting{};
    std::u16string downloading{};
    std::u16string caption{};
    std::u16string frameCaption{};
};

PdfRequest ParseArguments(const std::vector<std::u16string>& arguments);

// The file to write: a plain name (no separators, not "." or "..", no control characters) in a
// folder that exists. nullopt for anything else, so that no name can reach outside the folder.
std::optional<std::filesystem::path> ResolveTarget(std::u16string_view folder,
                                                   std::u16string_view fileName);

// How the program ends.
enum PdfExit : int {
    kPdfSaved = 0,
    kPdfFailed = 1,          // no document: the transfer failed, was incomplete or refused
    kPdfAlreadyRunning = 2,  // another copy runs: nothing done
    kPdfBadTarget = 3,       // the folder or name was refused
    kPdfClosed = 4,          // the user closed the window during the download
};

struct PdfLimits {
    std::uint64_t maxBytes = 512ull << 20;
    http::Timeouts timeouts{
        .resolve = 60'000, .connect = 60'000, .send = 30'000, .receive = 60'000};
};

// The whole program: one copy per user at a time, the window, the download, the end.
int RunPdf(const PdfRequest& request, const PdfLimits& limits = {});

// The name of the mutex that keeps one copy running.
inline constexpr std::u16string_view kPdfMutexName = u"VocalinePDFDownloadProgram";

// The read size of the transfer.
inline constexpr std::size_t kPdfChunkBytes = 8162;

}  // namespace vl::pdf
