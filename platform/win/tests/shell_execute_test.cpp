// Shell "open": what is recorded, what fails, the command-line splitting, a program of the system
// really started with its parameters and working folder, started and waited for; addresses and
// documents opened by the programs that the registry's open commands name; the program that
// opens a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/wav_sink.h"
#include "platform/base/text.h"
#include "platform/http/download.h"
#include "platform/testing/http_server.h"
#include "platform/win/files.h"
#include "platform/win/find_executable.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/named_memory.h"
#include "platform/win/named_mutex.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/unique_fd.h"

namespace {

namespace w = vl::win;
using vl::text::FromUtf8;

// What a writer puts into the pipe `fd` until it closes it (a failure after ten seconds).
std::string ReadUntilClosed(int fd) {
    // The FIFO's reader is open before the program starts. On Linux such a pipe reports no hang-up
    // until some writer has opened and closed it, so poll waits for a program that is still
    // starting instead of taking the empty pipe for a finished one.
    std::string output;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The ten seconds count anew for each wait, not for the whole output. A poll that fails is
        // treated like one that times out: the test is marked as failed and the part read so far
        // is returned, so the caller's comparison shows how far the writer got.
        if (::poll(&p, 1, 10000) <= 0) {
            ADD_FAILURE() << "nothing was written";
            return output;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, std::size_t(n));
        if (n == 0 || (p.revents & POLLHUP)) return output;
    }
}

// The list of recorded calls lives outside the fixture and is shared by the tests of the process,
// so it is reset on both sides of each test. Tests rely on that when they compare the size of the
// list with the number of calls they made themselves.
class ShellExecute : public ::testing::Test {
protected:
    ShellExecute() {
        w::model::ResetShellExecutions();
        program_ = FromUtf8(w::Machine::InstalledProgramFolder().string());
    }
    ~ShellExecute() override { w::model::ResetShellExecutions(); }

    // A program of the system: an executable file named without ".exe".
    std::u16string Program(const std::string& name, const std::string& body,
                           bool executable = true) {
        // The file is written under its plain name, but the path handed back joins with a
        // backslash and ends in ".exe". Program("Fetcher", ...) creates Fetcher and returns the
        // folder followed by \Fetcher.exe, so the callers also exercise the mapping from such a
        // name to the real file.
        const auto path = w::Machine::InstalledProgramFolder() / name;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(w::files::WriteAll(FromUtf8(path.string()), body), ERROR_SUCCESS);
        ::chmod(path.c_str(), executable ? 0700 : 0600);
        return program_ + u"\\" + FromUtf8(name) + u".exe";
    }

    // The installed program folder as UTF-16 text, used to build file names and as a working
    // folder that is known to exist.
    std::u16string program_;
};

// The registry and the files are laid out first so that the cases fail for different reasons, then
// the table is run once in order. Entry n of the log therefore belongs to case n.
TEST_F(ShellExecute, EveryCallIsRecordedWithItsResultAndNothingStartsWhenATestRecords) {
    namespace reg = w::registry;
    const auto fetcher = Program("Fetcher", "#!/bin/sh\nexit 0\n");
    // The file exists but has mode 0600, which makes its case end in SE_ERR_ACCESSDENIED and not
    // in SE_ERR_FNF.
    const auto notRunnable = Program("Plain", "text", /*executable=*/false);
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u"https\\shell\\open\\command", u"",
                               u"\"" + fetcher + u"\" \"%1\""),
              ERROR_SUCCESS);
    // Gone.exe is never created. The scheme is found and its program is not, which separates
    // SE_ERR_FNF here from the SE_ERR_NOASSOC of http, for which no key is written.
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u"ftp\\shell\\open\\command", u"",
                               u"\"" + program_ + u"\\Gone.exe\" %1"),
              ERROR_SUCCESS);
    // The mark is the presence of the value, its data being empty. Notes.Document below gets a
    // command but no such value, and so "Notes.Document:x" must not be opened as an address.
    for (const std::u16string_view scheme : {u"https", u"ftp"})
        ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, scheme, u"URL Protocol", u""),
                  ERROR_SUCCESS);
    // A document class with a command: a key of the same root, but no scheme.
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u"Notes.Document\\shell\\open\\command", u"",
                               u"\"" + fetcher + u"\" \"%1\""),
              ERROR_SUCCESS);
    // The document has to exist, or its case would report a missing file before the missing class
    // of ".txt" could matter.
    ASSERT_EQ(w::files::WriteAll(program_ + u"\\notes.txt", "text"), ERROR_SUCCESS);
    struct Case {
        const char* why;
        std::u16string operation, file, directory;
        std::intptr_t result;
    };
    // The first case must stay first: the checks after the loop read its file and working folder
    // from log[0].
    const Case cases[] = {
        {"a program of the system", u"open", fetcher, program_, w::kShellExecuteSucceeded},
        {"no verb is open", u"", fetcher, u"", w::kShellExecuteSucceeded},
        {"an address whose scheme has a command", u"open", u"https://example.org/page?a=1&b=2", u"",
         w::kShellExecuteSucceeded},
        {"an address whose scheme has none", u"open", u"http://example.org/", u"",
         w::SE_ERR_NOASSOC},
        {"an address whose command names a missing program", u"open", u"ftp://example.org/", u"",
         w::SE_ERR_FNF},
        {"a class key without \"URL Protocol\" is no scheme", u"open", u"Notes.Document:x", u"",
         w::SE_ERR_NOASSOC},
        {"a document of no class", u"open", program_ + u"\\notes.txt", u"", w::SE_ERR_NOASSOC},
        {"a folder", u"open", program_, u"", w::SE_ERR_NOASSOC},
        {"another verb", u"print", fetcher, u"", w::SE_ERR_NOASSOC},
        {"a missing file", u"open", program_ + u"\\Missing.exe", u"", w::SE_ERR_FNF},
        {"a missing folder", u"open", program_ + u"\\none\\x.txt", u"", w::SE_ERR_PNF},
        {"a missing working folder", u"open", fetcher, program_ + u"\\none", w::SE_ERR_PNF},
        {"a program that cannot run", u"open", notRunnable, u"", w::SE_ERR_ACCESSDENIED},
        {"nothing", u"open", u"", u"", w::SE_ERR_FNF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w::ShellExecute(7, c.operation, c.file, u"ASP,Silent", c.directory, 1), c.result)
            << c.why;
    const auto log = w::model::ShellExecutions();
    // Failed calls are recorded as well, so the log is as long as the table. The check is fatal
    // because log[0] is read next.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(log[0].owner, 7u);
    EXPECT_EQ(log[0].file, fetcher);
    EXPECT_EQ(log[0].parameters, u"ASP,Silent");
    EXPECT_EQ(log[0].directory, program_);
    EXPECT_EQ(log[0].show, 1);
    // Holds for the successful cases too: in this test a success means that the program was found
    // and could have been run.
    for (const auto& entry : log)
        EXPECT_FALSE(entry.started);
}

// The script names its pipe by a relative path, so the output arrives only if the working folder
// was really set. In a wrong folder the redirection would not reach this pipe and the read would
// time out.
TEST_F(ShellExecute, StartedProgramsGetTheirArgumentsAndFolderWithoutAShell) {
    // The program writes its folder and each argument into a pipe the test reads.
    const auto fetcher = Program(
        "Fetcher",
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > out.fifo\n");
    const auto folder = w::Machine::Root() / "work";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "out.fifo").c_str(), 0600), 0);
    // The reader must come first and must not block. A blocking open would wait for a writer that
    // this same thread starts only later, while the script's own open for writing goes through at
    // once because a reader is there.
    const w::UniqueFd fd(::open((folder / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_GE(fd.get(), 0);

    w::model::SetShellExecuteMode(w::model::ShellMode::Start);
    // Results above 32 mean success. The parameters split into four arguments: the quotes around
    // "two words" group and vanish, \" becomes a plain quote, and $(id) and the semicolon stay as
    // text, where a shell would have run a command and ended another.
    ASSERT_GT(w::ShellExecute(0, u"open", fetcher, u"ASP,Silent \"two words\" $(id) a\\\"b;c",
                              FromUtf8(folder.string()), 1),
              32);
    EXPECT_TRUE(w::model::ShellExecutions().back().started);

    // The folder is resolved through symbolic links, because the test root may be reached through
    // one while pwd prints the real path.
    EXPECT_EQ(ReadUntilClosed(fd.get()), std::filesystem::canonical(folder).string() +
                                             "\n[ASP,Silent]\n[two words]\n[$(id)]\n[a\"b;c]\n");
}

TEST_F(ShellExecute, AddressesAndDocumentsGoToTheProgramTheirOpenCommandNames) {
    namespace reg = w::registry;
    // The handler writes each argument into a pipe the test reads.
    const auto fifo = w::Machine::Root() / "opened.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The handler gets the pipe by its full path, since the calls below pass no working folder.
    const auto handler =
        Program("Handler", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " +
                               fifo.string() + "\n");
    // Sets the unnamed value of the key's open command. A fatal assertion in here leaves the
    // lambda, not the test.
    const auto command = [&](std::u16string_view key, std::u16string_view line) {
        ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT,
                                   std::u16string(key) + u"\\shell\\open\\command", u"",
                                   std::u16string(line)),
                  ERROR_SUCCESS);
    };
    command(u"https", u"\"" + handler + u"\" -osint -url \"%1\" --lang=%L");
    command(u"mailto", u"\"" + handler + u"\"");  // no "%1": the address comes last
    for (const std::u16string_view scheme : {u"https", u"mailto"})
        ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, scheme, u"URL Protocol", u""),
                  ERROR_SUCCESS);
    // A document takes two steps: the extension's unnamed value names the class, and the class key
    // holds the command.
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u".txt", u"", u"Notes.Document"),
              ERROR_SUCCESS);
    command(u"Notes.Document", u"\"" + handler + u"\" --view=%1");
    // A document named like an option, opened by a name relative to the current folder.
    const auto folder = w::Machine::Root() / "documents";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(w::files::WriteAll(FromUtf8((folder / "-x.txt").string()), "text"), ERROR_SUCCESS);
    // The current folder belongs to the whole process, so the old one is kept and put back after
    // the loop. "-x.txt" is passed with an empty working folder and can be found only through the
    // current one.
    const auto oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    w::model::SetShellExecuteMode(w::model::ShellMode::Start);
    struct Case {
        std::u16string file;
        std::string arguments;
    };
    // The first address holds a blank, a quote and $(id), yet stays one argument wherever a
    // placeholder stood, even without quotes as in --lang=%L. This needs the command line to be
    // split before the address is put in; the other way round, the address's own blank and quote
    // would cut it up. The document arrives as a full path, so its leading dash cannot be read as
    // an option.
    const Case cases[] = {
        {u"https://example.org/a b?q=1&r=$(id)\"x",
         "[-osint]\n[-url]\n[https://example.org/a b?q=1&r=$(id)\"x]\n"
         "[--lang=https://example.org/a b?q=1&r=$(id)\"x]\n"},
        // Placeholders inside the address are the address's own text.
        {u"https://example.org/a%Lb%1c%l",
         "[-osint]\n[-url]\n[https://example.org/a%Lb%1c%l]\n"
         "[--lang=https://example.org/a%Lb%1c%l]\n"},
        {u"mailto:someone@example.org", "[mailto:someone@example.org]\n"},
        {u"-x.txt", "[--view=" + std::filesystem::canonical(folder).string() + "/-x.txt]\n"},
    };
    for (const auto& c : cases) {
        // Each case opens its own reader. One whose writer has already closed would keep reporting
        // the hang-up, and the next read would end before the new program had written.
        const w::UniqueFd fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_GE(fd.get(), 0);
        // The text "ignored" is in none of the expected outputs: parameters are not passed on when
        // an address or a document is opened.
        EXPECT_GT(w::ShellExecute(0, u"open", c.file, u"ignored", u"", 1), 32);
        EXPECT_TRUE(w::model::ShellExecutions().back().started);
        EXPECT_EQ(ReadUntilClosed(fd.get()), c.arguments);
    }
    std::filesystem::current_path(oldFolder);
    // Nothing registered for the scheme: nothing starts, and the caller learns why.
    EXPECT_EQ(w::ShellExecute(0, u"open", u"http://example.org/", u"", u"", 1), w::SE_ERR_NOASSOC);
    EXPECT_FALSE(w::model::ShellExecutions().back().started);
}

// Each descriptor of this process by number, with what /proc says it stands for.
std::map<int, std::string> OpenDescriptors() {
    std::map<int, std::string> descriptors;
    std::error_code ec;
    // The walk itself holds a descriptor on this directory, which can appear in the result
    // although it is closed again on return. Callers must expect one number that is no longer
    // open. An entry that cannot be resolved is left out.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (!ec) descriptors[std::stoi(entry.path().filename().string())] = target.string();
    }
    return descriptors;
}

// The snapshot and the start of the program both happen inside the download's progress callback,
// while the part file and the connection are open. The results are compared afterwards.
TEST_F(ShellExecute, AStartedProgramGetsNoneOfTheDescriptorsTheProgramHoldsOpen) {
    // Taken before anything else is opened, so that descriptors inherited from whatever runs the
    // tests are not blamed on the code under test.
    const auto before = OpenDescriptors();
    // What the program holds while it opens something: a WAV sink's file, a named object, and a
    // download under way with its part file and its connection.
    const auto root = w::Machine::Root();
    const auto sink = vl::audio::WavSink::Create(root / "speech.wav", 16000);
    ASSERT_TRUE(sink);
    const auto mutex = w::NamedMutex::Create(u"Held", false);
    ASSERT_TRUE(mutex);
    const auto server = vl::testing::HttpServer::Start(
        "127.0.0.1", 0, [](const vl::testing::HttpExchange&, vl::testing::HttpReply& reply) {
            // Eight bytes are promised and four delivered before the stall, so the download can
            // neither finish nor fail by itself while the callback looks around.
            reply.Write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n");
            reply.Deliver("half");
            reply.Stall();
        });
    ASSERT_TRUE(server);
    // The child writes "<number> <what it stands for>" for each of its descriptors.
    const auto lister = Program("Lister",
                                "#!/bin/sh\nexec > \"$1\"\ncd /proc/$$/fd || exit 1\n"
                                "for f in *; do echo \"$f $(readlink \"$f\")\"; done\n");
    const auto fifo = root / "descriptors.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    w::model::SetShellExecuteMode(w::model::ShellMode::Start);

    // Descriptors are opened since `before`, and numbers of closed ones are taken again.
    auto opened = [&](int number, const std::string& target) {
        // Comparing numbers alone would miss reuse. If 5 stood for the listed directory in the
        // first snapshot and stands for speech.wav now, it counts as opened since.
        const auto it = before.find(number);
        return it == before.end() || it->second != target;
    };
    std::map<int, std::string> ours;
    std::vector<std::string> inheritable;  // what a started program would get but for the spawn
    std::string listed;
    const auto outcome = vl::http::DownloadToFile(
        {.url = "http://" + server->authority() + "/a.bin", .target = root / "a.bin"},
        [&](std::uint64_t received) {
            // Nothing has arrived yet, so the download goes on until the first bytes are there.
            if (received == 0) return true;
            ours = OpenDescriptors();
            for (const auto& [number, target] : ours) {
                // For a number closed since the snapshot, such as the directory walk's own, fcntl
                // answers -1. That has every bit set, FD_CLOEXEC included, so the number is passed
                // over as well.
                if (!opened(number, target) || (::fcntl(number, F_GETFD) & FD_CLOEXEC)) continue;
                int domain = 0;
                socklen_t size = sizeof domain;
                // libcurl's own wake-up pair, which it makes without close-on-exec.
                if (::getsockopt(number, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 &&
                    domain == AF_UNIX)
                    continue;
                inheritable.push_back(target);
            }
            // Opened after the snapshot and with close-on-exec, so the test's own reader appears
            // neither in the list of held descriptors nor in the child.
            const w::UniqueFd fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            EXPECT_GT(w::ShellExecute(0, u"open", lister, FromUtf8(fifo.string()), u"", 1), 32);
            // Read to the end before the callback returns, so that the files and the connection
            // are still open while the child lists what it received.
            listed = ReadUntilClosed(fd.get());
            return false;  // seen while under way: no need to finish
        });
    EXPECT_EQ(outcome.result, vl::http::DownloadResult::Cancelled);

    auto held = [&](std::string_view part) {
        return std::ranges::any_of(ours, [&](const auto& d) {
            return opened(d.first, d.second) && d.second.find(part) != std::string::npos;
        });
    };
    // These checks give the others their weight: an empty list of inheritable descriptors would
    // prove nothing if the file, the connection and the mutex had not been open at that moment.
    EXPECT_TRUE(held("speech.wav"));
    EXPECT_EQ(inheritable, std::vector<std::string>{}) << "opened without close-on-exec";
    EXPECT_TRUE(held(".a.bin.part."));
    EXPECT_TRUE(held("socket:"));
    EXPECT_TRUE(held(w::NamedObjectFileName(w::NamedKind::Mutex, u"Held").value()));
    std::istringstream lines(listed);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const auto blank = line.find(' ');
        const int number = std::stoi(line.substr(0, blank));
        const auto it = ours.find(number);
        // The standard streams are passed over. The child's shell opens descriptors of its own
        // under numbers that may be in use here too, so an equal number is no fault; an equal
        // number with an equal target would be an inherited descriptor.
        if (number > 2 && it != ours.end() && opened(number, it->second)) {
            EXPECT_NE(line.substr(blank + 1), it->second) << "descriptor " << number;
        }
    }
    // Guards against a script that listed nothing, for which the loop above would pass without
    // checking anything.
    EXPECT_GE(count, 3) << listed;
}

TEST_F(ShellExecute, AndWaitReturnsOnceTheProgramHasEndedPumpingMeanwhile) {
    // The program writes its mark and ends only once the posted closure has run, which it can
    // only do while the wait pumps messages (or after ten seconds, when the wait never pumps).
    const auto writer = Program("Writer",
                                "#!/bin/sh\ni=0; while [ ! -e \"$1.go\" ] && [ $i -lt 1000 ]; do "
                                "sleep 0.01; i=$((i+1)); done\necho done > \"$1\"\n");
    const auto mark = w::Machine::Root() / "mark.txt";
    bool pumped = false;
    w::EnsureMessageQueue();
    // Posted before the program starts, and to the very thread that is about to wait. If the wait
    // did not pump, the ".go" file would never appear and the script would give up after 1000
    // rounds of 0.01 s with pumped still false.
    w::PostClosure(w::CurrentThreadId(), [&] {
        pumped = true;
        std::ofstream(mark.string() + ".go");
    });
    w::model::SetShellExecuteMode(w::model::ShellMode::Start);
    std::intptr_t result = 0;
    EXPECT_TRUE(w::ShellExecuteAndWait(0, writer, FromUtf8(mark.string()), program_, 1, &result));
    EXPECT_GT(result, 32);
    EXPECT_TRUE(pumped);
    // Writing the mark is the script's last step, so finding it complete right after the call
    // shows that the call waited for the end and not just for the start.
    EXPECT_EQ(w::files::ReadAll(FromUtf8(mark.string())), "done\n");

    // The result still holds the earlier success, so this also shows that a failure overwrites it.
    EXPECT_FALSE(w::ShellExecuteAndWait(0, program_ + u"\\Missing.exe", u"", u"", 1, &result));
    EXPECT_EQ(result, w::SE_ERR_FNF);
    // Recorded only: the program counts as ended at once.
    w::model::SetShellExecuteMode(w::model::ShellMode::Record);
    EXPECT_TRUE(w::ShellExecuteAndWait(7, writer, u"x", program_, 1));
    EXPECT_EQ(w::model::ShellExecutions().back().owner, 7u);
}

// The chain is built link by link, and the answer changes with it: no class for ".pdf", a class
// without a command, an empty command, and at last a usable one.
TEST_F(ShellExecute, FindExecutableFollowsTheDocumentClassToItsOpenCommand) {
    namespace reg = w::registry;
    // The document must exist from the start, or the first lookups would report a missing file
    // instead of a missing association.
    const auto doc = w::Machine::InstalledProgramFolder() / "check.pdf";
    ASSERT_EQ(w::files::WriteAll(FromUtf8(doc.string()), "%PDF"), ERROR_SUCCESS);
    std::u16string program;
    EXPECT_EQ(w::FindExecutable(u"check.pdf", program_, program), w::SE_ERR_NOASSOC);
    reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"Viewer.Doc");
    EXPECT_EQ(w::FindExecutable(u"check.pdf", program_, program), w::SE_ERR_NOASSOC);
    reg::WriteString(reg::HKEY_CLASSES_ROOT, u"Viewer.Doc\\shell\\open\\command", u"", u"");
    EXPECT_EQ(w::FindExecutable(u"check.pdf", program_, program), w::ERROR_BAD_FORMAT_SHELL);

    // A quoted program keeps the blank in "Program Files", while an unquoted one ends at the first
    // blank. No viewer is created here, so the name comes back without the program having to
    // exist.
    const struct {
        std::u16string command, program;
    } cases[] = {
        {u"\"C:\\Program Files\\Viewer\\viewer.exe\" \"%1\"",
         u"C:\\Program Files\\Viewer\\viewer.exe"},
        {u"C:\\Viewer\\viewer.exe %1", u"C:\\Viewer\\viewer.exe"},
    };
    for (const auto& c : cases) {
        reg::WriteString(reg::HKEY_CLASSES_ROOT, u"Viewer.Doc\\shell\\open\\command", u"",
                         c.command);
        EXPECT_GT(w::FindExecutable(u"check.pdf", program_, program), 32);
        EXPECT_EQ(program, c.program);
    }
    // A missing document in an existing folder and a missing folder give different errors, even
    // though the class now has a valid command.
    EXPECT_EQ(w::FindExecutable(u"other.pdf", program_, program), w::SE_ERR_FNF);
    EXPECT_EQ(w::FindExecutable(u"check.pdf", program_ + u"\\none", program), w::SE_ERR_PNF);
}

TEST(CommandLines, SplitAsThePlatformSplitsThem) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> args;
    };
    // Backslashes count only in front of a quote: a\\b keeps both, \"c\" yields plain quotes, and
    // in "d\\" the pair becomes one backslash and the quote still closes. Inside quotes a doubled
    // quote stands for one, which gives say "hi". A lone pair of quotes is one empty argument,
    // whereas an empty line has none.
    const Case cases[] = {
        {u"", {}},
        {u"ASP,Silent", {u"ASP,Silent"}},
        {u"  a \t b  ", {u"a", u"b"}},
        {u"\"C:\\Program Files\\x\" y", {u"C:\\Program Files\\x", u"y"}},
        {u"a\\\\b \\\"c\\\" \"d\\\\\"", {u"a\\\\b", u"\"c\"", u"d\\"}},
        {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
        {u"\"\"", {u""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w::SplitCommandLine(c.line), c.args) << vl::text::ToUtf8(c.line);
}

}  // namespace

namespace {

TEST_F(ShellExecute, AProcessStartedWithArgumentsIsWaitedForWhileMessagesRun) {
    // The script writes to a relative name, which checks the working folder too, and ends with 3
    // so that its status cannot be mistaken for an ordinary success.
    const auto echo =
        Program("Echo", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\nexit 3\n");
    // Each argument arrives whole: blanks, quotes and "*" are never split or interpreted.
    const std::vector<std::u16string> arguments{u"a b", u"\"q\"", u"x*y", u""};
    auto process = w::StartProcess(0, echo, arguments, program_);
    ASSERT_TRUE(process);
    // The wait has to succeed before the status and the file are looked at, since the script may
    // still be writing until then.
    ASSERT_TRUE(process->WaitWithMessageLoop(w::DeadlineAfterMs(10000)));
    EXPECT_EQ(process->ExitStatus(), 3);
    // The last, empty argument shows up as the empty line at the end; had it been dropped, the
    // text would stop after x*y and one newline.
    EXPECT_EQ(w::files::ReadAll(program_ + u"\\args.txt"), "a b\n\"q\"\nx*y\n\n");
    const auto runs = w::model::ShellExecutions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].started);
    // The record holds the list as one command line, quoted only where needed: x*y stays bare, the
    // blank and the empty argument get quotes, and inner quotes get a backslash. By the splitting
    // rules tested above it yields the same four arguments again.
    EXPECT_EQ(runs[0].parameters, u"\"a b\" \"\\\"q\\\"\" x*y \"\"");

    std::intptr_t error = 0;
    // A start that fails returns an empty process, and the reason comes through the optional last
    // argument.
    EXPECT_FALSE(w::StartProcess(0, program_ + u"\\Missing.exe", {}, u"", &error));
    EXPECT_EQ(error, w::SE_ERR_FNF);
}

}  // namespace
