/*
 * Checks the download program from its arguments to its exit codes, using real folders under the
 * machine root and a loopback server. The RunPdf tests pin the order of its checks: the mutex
 * first, then the target, and only then the network. The last test drives the progress window
 * directly, without a download.
 */
#include "services/PDF/PdfProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/testing/http_server.h"
#include "platform/win/machine.h"
#include "platform/win/named_mutex.h"
#include "services/PDF/DownloadMessage.h"

namespace {

namespace fs = std::filesystem;
namespace pdf = vl::pdf;

std::u16string HostText(const fs::path& path) {
    return vl::text::FromUtf8(path.string());
}

// Only six of the eight arguments are given, so the two captions must stay empty. The "*" in the
// address shows that no character inside an argument splits it.
TEST(PdfProgram, TakesEachFieldAsItsOwnArgument) {
    const auto request = pdf::ParseArguments(
        {u"http://x/a*b.pdf", u"0", u"C:\\f\\", u"1-a.pdf", u"Connecting", u"Downloading"});
    EXPECT_EQ(request.address, u"http://x/a*b.pdf");
    EXPECT_EQ(request.folder, u"C:\\f\\");
    EXPECT_EQ(request.fileName, u"1-a.pdf");
    EXPECT_EQ(request.downloading, u"Downloading");
    EXPECT_EQ(request.caption, u"");
    EXPECT_EQ(request.frameCaption, u"");
}

TEST(PdfProgram, WritesOnlyPlainNamesInsideAnExistingFolder) {
    const fs::path folder = vl::win::Machine::Root() / "PDF Documents";
    fs::create_directories(folder);
    // This folder really exists, so the names that point into it are refused for their form and
    // not because their destination is missing.
    fs::create_directories(vl::win::Machine::Root() / "outside");
    const std::u16string f = HostText(folder) + u"/";
    // The last two cases fail on the folder, the other refused ones on the name.
    const struct {
        std::u16string folder, name;
        bool accepted;
    } cases[] = {
        {f, u"12-My File.pdf", true},
        {f, u"..", false},
        {f, u".", false},
        {f, u"", false},
        {f, u"..\\outside\\x.pdf", false},
        {f, u"../outside/x.pdf", false},
        {f, u"a\x01.pdf", false},
        {f, u"C:x.pdf", false},
        {HostText(folder / "missing") + u"/", u"a.pdf", false},
        {u"", u"a.pdf", false},
    };
    for (const auto& c : cases) {
        const auto target = pdf::ResolveTarget(c.folder, c.name);
        EXPECT_EQ(target.has_value(), c.accepted) << vl::text::ToUtf8(c.name);
        if (target) {
            // ResolveTarget builds on the canonical folder, so the expected parent must be
            // canonical too, or a link in the root's path would make them differ.
            EXPECT_EQ(target->parent_path(), fs::canonical(folder));
        }
    }
}

TEST(PdfProgram, ASecondCopyEndsWithoutAFile) {
    // Holding the mutex here plays the first copy; it has to stay alive until RunPdf has returned.
    const auto held = vl::win::NamedMutex::Create(pdf::kPdfMutexName, true);
    ASSERT_TRUE(held);
    const fs::path folder = vl::win::Machine::Root();
    // The address is never contacted, because the mutex is checked before anything else.
    pdf::PdfRequest request{
        .address = u"http://127.0.0.1:1/a.pdf", .folder = HostText(folder), .fileName = u"a.pdf"};
    EXPECT_EQ(pdf::RunPdf(request), pdf::kPdfAlreadyRunning);
    EXPECT_FALSE(fs::exists(folder / "a.pdf"));
}

TEST(PdfProgram, RefusesATargetOutsideTheFolderBeforeAnyRequest) {
    auto server = vl::testing::HttpServer::Start(
        "127.0.0.1", 0, [](const auto&, auto& out) { out.Send(200, "x"); });
    ASSERT_NE(server, nullptr);
    const fs::path folder = vl::win::Machine::Root() / "in";
    fs::create_directories(folder);
    pdf::PdfRequest request{.address = vl::text::FromUtf8("http://" + server->authority() + "/a"),
                            .folder = HostText(folder),
                            .fileName = u"../escaped.pdf"};
    EXPECT_EQ(pdf::RunPdf(request), pdf::kPdfBadTarget);
    // An empty list of exchanges proves that the name was refused before any connection carried a
    // request.
    EXPECT_TRUE(server->Exchanges().empty());
    // Only the name changes, so the success that follows shows that the name alone caused the
    // refusal. It also shows that the first run let go of the mutex.
    request.fileName = u"kept.pdf";
    EXPECT_EQ(pdf::RunPdf(request), pdf::kPdfSaved);
    EXPECT_TRUE(fs::exists(folder / "kept.pdf"));
}

TEST(DownloadMessageWindow, ShowsTheKilobytesReceived) {
    EXPECT_EQ(pdf::ReceivedText(u"Downloading", 0), u"Downloading 0 KB");
    EXPECT_EQ(pdf::ReceivedText(u"Downloading", 1535), u"Downloading 1 KB");
    EXPECT_EQ(pdf::ReceivedText(u"Downloading", 1536), u"Downloading 2 KB");

    auto window = std::make_shared<pdf::DownloadMessage>();
    // Load alone creates the controls and runs Form_Load, so the window is already topmost before
    // it is shown.
    window->Load();
    EXPECT_TRUE(window->Topmost());
    window->Caption(u"Vocaline PDF download");
    window->Frame1->Caption(u"Please wait");
    // Sixteen chunks of 8162 bytes make 130592; with 512 added and divided by 1024 that is 128.
    // Sixteen steps also take the strip past its maximum of 10, so the return to 0 is exercised.
    for (int chunk = 1; chunk <= 16; ++chunk) {
        window->ShowReceived(u"Downloading", std::uint64_t(chunk) * pdf::kPdfChunkBytes);
        window->Animate();
    }
    EXPECT_EQ(window->Label1->Caption(), u"Downloading 128 KB");
    window->Show();
    const fs::path folder = PDF_REVIEW_DIR;
    fs::create_directories(folder);
    EXPECT_TRUE(vl::forms::SaveAsPng(*window, folder / "DownloadMessage.png"));
    window->Unload();
}

}  // namespace
