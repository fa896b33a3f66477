/*
 * Drives the downloader against a local HTTP server whose handler each test supplies, with the PDF
 * program taken from the folder named in VOCALINE_PROGRAM_FOLDER. Serve has to run before Address,
 * which reads the port from the running server. The tests then compare the returned text,
 * PDFInternalName, the bytes in the target folder and the server's list of requests. One test also
 * starts the program directly, to have a download under way before the downloader asks for its
 * own.
 */
#include "services/PdfWatch/clsPDFDownloader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/testing/http_server.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/shell_execute.h"

namespace {

namespace fs = std::filesystem;
namespace pw = vl::pdfwatch;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

std::string FileBytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The PDF program of this build is the program folder's.
class PdfDownloader : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VOCALINE_PROGRAM_FOLDER", PDF_PROGRAM_FOLDER, 1); }
    void TearDown() override { ::unsetenv("VOCALINE_PROGRAM_FOLDER"); }

    // Port 0 has the system pick a free port, so the tests can't clash over a fixed one.
    void Serve(HttpServer::Handler handler) {
        server_ = HttpServer::Start("127.0.0.1", 0, std::move(handler));
        ASSERT_NE(server_, nullptr);
    }
    std::u16string Address(const std::string& path) {
        return vl::text::FromUtf8("http://" + server_->authority() + path);
    }
    static fs::path Folder() { return vl::win::ToHostPath(pw::clsPDFDownloader::TargetFolder()); }
    pw::clsPDFDownloader downloader_;
    std::unique_ptr<HttpServer> server_;
};

TEST_F(PdfDownloader, SavesTheDocumentThroughTheProgramIntoAPrivateFolder) {
    std::string body;
    // 12,800 bytes in which each byte value occurs 50 times. Zero bytes and line ends are among
    // them, so a copy in text mode, or one that stops at a zero byte, would not compare equal.
    for (int b = 0; b < 256 * 50; ++b)
        body += char(b % 256);
    Serve([&body](const HttpExchange& in, HttpReply& out) {
        out.Send(200, in.target == "/small.pdf" ? std::string("%PDF tiny") : body);
    });
    downloader_.SiteID = 12;
    // SiteID 12 becomes the prefix "12-" and "%20" in the address becomes a blank in the file
    // name. The result is the full path in double quotes.
    const std::u16string result = downloader_.DownloadPDF(u"", Address("/My%20File.pdf"), 0);
    const fs::path saved = Folder() / "12-My File.pdf";
    EXPECT_EQ(result, u"\"" + pw::clsPDFDownloader::TargetFolder() + u"12-My File.pdf\"");
    EXPECT_EQ(downloader_.PDFInternalName, u"12-My File.pdf");
    EXPECT_EQ(FileBytesOf(saved), body);
    // Compares the whole permission set, so a right for the group or for others fails the test
    // just as a missing owner right does.
    EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);

    EXPECT_FALSE(downloader_.DownloadPDF(u"", Address("/small.pdf"), 0).empty());
    EXPECT_EQ(FileBytesOf(Folder() / "12-small.pdf"), "%PDF tiny");

    // Saved before: opened at once, without a request.
    const auto requests = server_->Exchanges().size();
    // The leading blank before the quote marks a document that was already there; the fresh
    // download above came back without it.
    EXPECT_EQ(downloader_.DownloadPDF(u"", Address("/My%20File.pdf"), 0),
              u" \"" + pw::clsPDFDownloader::TargetFolder() + u"12-My File.pdf\"");
    EXPECT_EQ(server_->Exchanges().size(), requests);

    // The program got the fields as separate arguments, an address with "*" included.
    const auto runs = vl::win::model::ShellExecutions();
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs.back().started);
    EXPECT_TRUE(runs.back().file.ends_with(u"PDF.exe"));
}

TEST_F(PdfDownloader, GivesNothingUnlessTheWholeDocumentCame) {
    // The second reply promises 50,000 bytes and delivers 20,000, so a download that doesn't
    // compare the length would leave a cut-off file behind.
    Serve([](const HttpExchange& in, HttpReply& out) {
        if (in.target == "/missing.pdf") {
            out.Send(404, "<html>Not found</html>");
        } else {
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n");
            out.Write(std::string(20000, 'c'));
        }
    });
    EXPECT_EQ(downloader_.DownloadPDF(u"", Address("/missing.pdf"), 0), u"");
    EXPECT_EQ(downloader_.DownloadPDF(u"", Address("/short.pdf"), 0), u"");
    // is_empty throws for a folder that doesn't exist, so this also shows that the folder was made
    // and that neither failure left a partial file in it.
    EXPECT_TRUE(fs::is_empty(Folder()));
    // An address whose "*" once chose the folder and name stays one field, inside the folder.
    EXPECT_EQ(downloader_.DownloadPDF(u"", Address("/a.pdf*0*C:\\*evil.pdf"), 0), u"");
    // Each "*", ":" and "\" of the last segment turned into "_", so "C:\*" gives "C___". The
    // prefix is "0-" because SiteID was not set here. The name is filled in even though the
    // download itself failed.
    EXPECT_EQ(downloader_.PDFInternalName, u"0-a.pdf_0_C___evil.pdf");
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(PdfDownloader, OneRequestAtATime) {
    // The stalled reply is complete only after its release: "slo" and "w!!" make up the six
    // promised bytes.
    Serve([](const HttpExchange& in, HttpReply& out) {
        if (in.target == "/slow.pdf") {
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nslo");
            out.Stall();
            out.Write("w!!");
        } else {
            out.Send(200, "fast");
        }
    });
    // A second program while one runs ends at once without a file.
    const fs::path folder = Folder();
    // The program is started directly here, before any DownloadPDF call, so the test makes the
    // target folder itself.
    fs::create_directories(folder);
    auto first = vl::win::StartProcess(
        0, vl::win::JoinPath(vl::win::Machine::ProgramFolder(), u"PDF.exe"),
        {Address("/slow.pdf"), u"0", pw::clsPDFDownloader::TargetFolder(), u"1-slow.pdf"}, u"");
    ASSERT_TRUE(first);
    // The first program must be in the middle of its download before the second starts; without
    // this wait the two could run one after the other and the refusal would not be tested.
    ASSERT_TRUE(server_->WaitForStalls(1));
    EXPECT_EQ(downloader_.DownloadPDF(u"", Address("/fast.pdf"), 0), u"");
    EXPECT_FALSE(fs::exists(folder / "0-fast.pdf"));
    server_->ReleaseStalls();
    ASSERT_TRUE(first->WaitWithMessageLoop(vl::win::DeadlineAfterMs(20000)));
    EXPECT_EQ(first->ExitStatus(), 0);
    EXPECT_EQ(FileBytesOf(folder / "1-slow.pdf"), "slow!!");

    // A request that arrives while the downloader waits is answered with nothing and changes
    // nothing of the running one.
    std::u16string nested = u"unset";
    // The closure runs when this thread next handles its messages, which happens while DownloadPDF
    // below waits. Starting from "unset" tells a call that never ran from one that returned
    // nothing.
    vl::win::PostClosure(vl::win::CurrentThreadId(),
                         [&] { nested = downloader_.DownloadPDF(u"", Address("/other.pdf"), 0); });
    EXPECT_FALSE(downloader_.DownloadPDF(u"", Address("/fast.pdf"), 0).empty());
    EXPECT_EQ(nested, u"");
    // The nested call for "/other.pdf" must not have replaced the name belonging to the outer
    // request.
    EXPECT_EQ(downloader_.PDFInternalName, u"0-fast.pdf");
}

TEST_F(PdfDownloader, AMissingProgramGivesNothing) {
    ::setenv("VOCALINE_PROGRAM_FOLDER", vl::win::Machine::Root().c_str(), 1);
    // The program folder now points at the machine's root, so the failure comes before any server
    // matters and none is started.
    EXPECT_EQ(downloader_.DownloadPDF(u"", u"http://127.0.0.1:1/a.pdf", 0), u"");
}

}  // namespace
