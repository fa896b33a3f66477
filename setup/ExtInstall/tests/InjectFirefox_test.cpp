// The Firefox extension kept installed, through the class as the main program calls it, on a
// machine of the test's own: the shipped working folder, a stub firefox that records how it was
// started, Firefox profiles, and an update server on a loopback address.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include "interfaces/ExtInstall.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/desktop/message_box.h"
#include "platform/testing/advance_until.h"
#include "platform/testing/http_server.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/unique_fd.h"
#include "setup/ExtInstall/Firefox4Plugin.h"
#include "setup/ExtInstall/FirefoxProfile.h"
#include "setup/ExtInstall/clsInjectPlugins.h"
#include "setup/ExtInstall/tests/zip_fixture.h"
#include "setup/common/GetSpecialFolders.h"

namespace inject_firefox {
namespace {

namespace fs = std::filesystem;
namespace files = vl::win::files;
using vl::extinstall::testing::GoodPackage;
using vl::testing::HttpServer;

constexpr char kVersionPath[] = "/vl4/updates/Firefox4/Firefox4Version.ini";
constexpr char kPackagePath[] = "/vl4/updates/Firefox4/firefoxhighlighter.xpi";
constexpr char kExtension[] = "{79ecc569-888e-47b8-abbc-bea375652ba2}.xpi";

std::string Read(const std::u16string& path) {
    return files::ReadAll(path).value_or("(missing)");
}

class InjectFirefox : public ::testing::Test {
protected:
    InjectFirefox() {
        setenv("VOCALINE_PROGRAM_FOLDER", vl::win::Machine::InstalledProgramFolder().c_str(), 1);
        program_ = vl::win::Machine::ProgramFolder();
        appData_ = vl::setup::GetSpecialFolderA(vl::setup::CSIDL_APPDATA);
        working_ = appData_ + u"Quillon Systems\\Vocaline\\6.0\\Mozilla Firefox\\Version 4.0\\";
        Write(program_ + u"\\Mozilla Firefox\\Version 4.0\\FFVersion.ini", "3\r\n");
        Write(program_ + u"\\Mozilla Firefox\\Version 4.0\\firefoxhighlighter.xpi",
              GoodPackage("shipped"));
        Write(program_ + u"\\FFDAT\\True\\ff.dat", "true");
        Write(program_ + u"\\FFDAT\\False\\ff.dat", "false");
        files::CreateFolders(appData_ + u"Quillon Systems\\Vocaline\\6.0");
        // The stub firefox, found under Program Files as no "FirefoxURL" class is registered.
        const fs::path firefox =
            vl::win::ToHostPath(vl::setup::GetSpecialFolderA(vl::setup::CSIDL_PROGRAM_FILES) +
                                u"Mozilla Firefox\\firefox");
        WriteProgram(firefox, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        Write(appData_ + u"Mozilla\\Firefox\\profiles.ini",
              "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\n"
              "IsRelative=1\r\nPath=Profiles/abc.default\r\n");
        files::CreateFolders(Profile());
        server_ = HttpServer::Start("127.0.0.1", 0, [this](const auto& in, auto& out) {
            if (in.target == kVersionPath && versionFile_ != VersionFile::Served) {
                AnswerBadly(out);
                return;
            }
            std::lock_guard lock(mutex_);
            const auto it = served_.find(in.target);
            if (it == served_.end())
                out.Send(404, "");
            else
                out.Send(200, it->second);
        });
        UpdateServer("http://" + server_->authority());
        Serve(kVersionPath, "3\r\n");
        Serve(kPackagePath, GoodPackage("new"));
    }
    ~InjectFirefox() override { unsetenv("VOCALINE_PROGRAM_FOLDER"); }

    static void WriteProgram(const fs::path& file, const std::string& script) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << script;
        fs::permissions(file, fs::perms::owner_all);
    }
    static void Write(const std::u16string& path, const std::string& bytes) {
        ASSERT_EQ(files::CreateFolders(path.substr(0, path.find_last_of(u'\\'))), ERROR_SUCCESS);
        ASSERT_EQ(files::WriteAll(path, bytes), ERROR_SUCCESS) << vl::text::ToUtf8(path);
    }
    void Serve(const std::string& path, const std::string& body) {
        std::lock_guard lock(mutex_);
        served_[path] = body;
    }
    // How the server answers the version file: as it should, or not at all (the head never
    // comes), or a byte each time the test lets the stalls go, never ending.
    enum class VersionFile { Served, Stalled, Trickled };
    void AnswerBadly(vl::testing::HttpReply& out) {
        if (versionFile_ == VersionFile::Stalled) {
            out.Stall();
            return;
        }
        if (!out.Write("HTTP/1.1 200 OK\r\n\r\n")) return;
        while (out.Deliver("3"))
            out.Stall();
    }
    void Unserve(const std::string& path) {
        std::lock_guard lock(mutex_);
        served_.erase(path);
    }
    // The version file's address as the installer asks it of the test's server.
    std::string VersionAddress() const { return "http://" + server_->authority() + kVersionPath; }
    void UpdateServer(const std::string& address) {
        Write(program_ + u"\\Update.ini", "[Addresses]\r\nUpdateServer=" + address + "\r\n");
    }
    std::u16string Profile() const { return appData_ + u"Mozilla\\Firefox\\Profiles\\abc.default"; }
    static void UninstallFirefox() {
        fs::remove(
            vl::win::ToHostPath(vl::setup::GetSpecialFolderA(vl::setup::CSIDL_PROGRAM_FILES) +
                                u"Mozilla Firefox\\firefox"));
    }
    void InstallExtension() {
        Write(Profile() + u"\\extensions\\" + vl::text::FromUtf8(kExtension), "xpi");
    }

    struct Outcome {
        bool result = false;
        std::u16string message;
        std::vector<std::vector<std::u16string>> firefoxStarts;
        // False with the installation's message, and Firefox not started.
        void ExpectInstallationFailed() const {
            EXPECT_FALSE(result);
            EXPECT_TRUE(
                message.starts_with(u"An error occured installing the firefox plugin. "
                                    u"Firefox reading may not be available. The error "
                                    u"was reported as "))
                << vl::text::ToUtf8(message);
            EXPECT_TRUE(firefoxStarts.empty());
        }
    };
    // InjectFireFoxPlugin through the class's interface, as the main program calls it.
    Outcome Run() {
        vl::com::ComPtr<_clsInjectPlugins> installer;
        EXPECT_EQ(vl::extinstall::CreateInjectPlugins(IID__clsInjectPlugins, installer.put_void()),
                  S_OK);
        vl::win::model::ResetShellExecutions();
        BSTR message = vl::com::AllocBstr(u"as it was");
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(installer->InjectFireFoxPlugin(&message, &result), S_OK);
        Outcome outcome{result != VARIANT_FALSE, std::u16string(vl::com::View(message)), {}};
        SysFreeString(message);
        for (const auto& e : vl::win::model::ShellExecutions())
            if (e.started) outcome.firefoxStarts.push_back(vl::win::SplitCommandLine(e.parameters));
        return outcome;
    }
    std::u16string InstalledPackage() const {
        return vl::win::FromHostPath(vl::win::ToHostPath(working_ + u"firefoxhighlighter.xpi"));
    }
    std::vector<std::vector<std::u16string>> StartedWithPackage() const {
        return {{vl::text::FromUtf8(
            vl::win::ToHostPath(working_ + u"firefoxhighlighter.xpi").string())}};
    }

    std::u16string program_, appData_, working_;
    std::unique_ptr<HttpServer> server_;
    std::mutex mutex_;
    std::map<std::string, std::string> served_;
    std::atomic<VersionFile> versionFile_{VersionFile::Served};
};

TEST_F(InjectFirefox, InstalledAndUpToDateStartsNothing) {
    InstallExtension();
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.message, u"as it was");
    EXPECT_TRUE(outcome.firefoxStarts.empty());
    EXPECT_EQ(Read(program_ + u"\\ff.dat"), "true");
    EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "3\r\n");
    EXPECT_EQ(Read(Profile() + u"\\.autoreg"), "");
}

TEST_F(InjectFirefox, AMarkerThatCannotBeWrittenIsReportedAndTheResultKept) {
    InstallExtension();
    ASSERT_EQ(files::CreateFolder(program_ + u"\\ff.dat"), ERROR_SUCCESS);
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.message, vl::extinstall::kMarkerNotWritten);
}

TEST_F(InjectFirefox, ANewerVersionIsFetchedAndOffered) {
    InstallExtension();
    Serve(kVersionPath, "4,newer\r\n");
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.firefoxStarts, StartedWithPackage());
    const auto exchanges = server_->Exchanges();
    ASSERT_EQ(exchanges.size(), 2u) << "the version file once, then the package";
    EXPECT_EQ(exchanges[0].target, kVersionPath);
    EXPECT_EQ(exchanges[1].target, kPackagePath);
    EXPECT_EQ(Read(working_ + u"firefoxhighlighter.xpi"), GoodPackage("new"));
    EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "4,newer\r\n");
    EXPECT_FALSE(files::Exists(working_ + u"FFVersionOnline.ini"));
    // The next start finds nothing newer.
    EXPECT_TRUE(Run().firefoxStarts.empty());
}

TEST_F(InjectFirefox, ABadPackageChangesNothingAndIsNotOffered) {
    InstallExtension();
    Serve(kVersionPath, "4\r\n");
    const std::string good = GoodPackage("new");
    for (const std::string& bad : {good.substr(0, good.size() / 2), std::string("<html>404</html>"),
                                   vl::extinstall::testing::Zip({{"evil.sh", "rm -rf ~"}})}) {
        Serve(kPackagePath, bad);
        const auto outcome = Run();
        EXPECT_TRUE(outcome.result);
        EXPECT_TRUE(outcome.firefoxStarts.empty());
        EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "3\r\n");
        EXPECT_EQ(Read(working_ + u"firefoxhighlighter.xpi"), GoodPackage("shipped"));
        EXPECT_FALSE(files::Exists(working_ + u"firefoxhighlighter.xpi.download"));
    }
}

TEST_F(InjectFirefox, ANewerPackageThatCannotBeFetchedLeavesTheInstalledOneOffered) {
    Serve(kVersionPath, "4\r\n");
    Unserve(kPackagePath);
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.firefoxStarts, StartedWithPackage()) << "no profile has the extension";
    EXPECT_EQ(Read(working_ + u"firefoxhighlighter.xpi"), GoodPackage("shipped"));
    EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "3\r\n") << "fetched again at the next start";
    // A profile that has the extension is not offered the same package again.
    InstallExtension();
    EXPECT_TRUE(Run().firefoxStarts.empty());
}

TEST_F(InjectFirefox, WithoutTheServerTheShippedPackageIsOfferedWhenNoProfileHasIt) {
    UpdateServer("http://127.0.0.1:1");
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.firefoxStarts, StartedWithPackage());
    EXPECT_EQ(Read(working_ + u"firefoxhighlighter.xpi"), GoodPackage("shipped"));
    // A damaged shipped package is not offered either.
    Write(working_ + u"firefoxhighlighter.xpi", "damaged");
    Run().ExpectInstallationFailed();
}

TEST_F(InjectFirefox, AServerThatStallsOrTricklesHoldsTheStepNoLongerThanTheVersionDeadline) {
    vl::win::ScopedVirtualClock clock;
    for (const VersionFile answer : {VersionFile::Stalled, VersionFile::Trickled}) {
        const bool trickled = answer == VersionFile::Trickled;
        SCOPED_TRACE(trickled ? "a byte now and then" : "no answer");
        versionFile_ = answer;
        const std::size_t before = server_->Exchanges().size();
        // The clock moves a second at a time: once the server has stalled, or after each byte
        // that trickled (never 30 s without a byte, so only the deadline of the whole transfer
        // can end it), and stops at the deadline: the step must have returned by then.
        std::promise<void> answered;
        auto done = answered.get_future();
        const auto start = vl::win::Now();
        const vl::win::Millis deadline{vl::extinstall::kVersionFileDeadline};
        vl::win::DebugOutputCapture output;
        // A byte came once the server stalls after it: counted by its stalls, not by the bytes,
        // so that the release that follows cannot come before the stall it is for.
        int seen = server_->Stalls();
        auto advance = std::async(std::launch::async, [&] {
            const auto byteCame = [&] {
                const int stalls = server_->Stalls();
                if (stalls <= seen) return false;
                seen = stalls;
                server_->ReleaseStalls();
                return true;
            };
            if (!trickled) {
                EXPECT_TRUE(server_->WaitForStalls(1));
            }
            EXPECT_TRUE(vl::testing::AdvanceWithin(
                *clock, vl::win::Millis(1'000), start + deadline, done,
                trickled ? std::function<bool()>(byteCame) : std::function<bool()>()));
        });
        const auto outcome = Run();
        const auto took = vl::win::Now() - start;
        answered.set_value();
        advance.get();
        server_->ReleaseStalls();

        EXPECT_EQ(took, deadline);
        // What tells, from outside, that the start waited for the deadline and no longer.
        EXPECT_EQ(
            vl::text::ToUtf8(output.text()),
            "ExtInstall: " + VersionAddress() + ": its 3000 ms deadline passed after 3000 ms\n");
        const auto exchanges = server_->Exchanges();
        ASSERT_EQ(exchanges.size(), before + 1) << "the version file, asked once";
        EXPECT_EQ(exchanges.back().target, kVersionPath);
        // As without a server: the shipped package offered, as no profile has the extension.
        EXPECT_TRUE(outcome.result);
        EXPECT_EQ(outcome.firefoxStarts, StartedWithPackage());
        EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "3\r\n");
    }
}

TEST_F(InjectFirefox, TheProgramsEndWhileTheVersionFileIsWaitedOnEndsTheStepAtOnce) {
    // On the virtual clock, which nothing moves: only the program's end can end the wait. The
    // program's events are served meanwhile; the one posted here ends the program, as the tray's
    // Exit does.
    vl::win::ScopedVirtualClock clock;
    versionFile_ = VersionFile::Stalled;
    vl::win::EnsureMessageQueue();
    const vl::win::ThreadId thread = vl::win::CurrentThreadId();
    std::atomic<bool> served = false;
    auto exit = std::async(std::launch::async, [&] {
        ASSERT_TRUE(server_->WaitForStalls(1));
        vl::win::PostClosure(thread, [&] {
            served = true;
            vl::win::PostQuitMessage(0);
        });
    });
    const auto start = vl::win::Now();
    vl::win::DebugOutputCapture output;
    const auto outcome = Run();
    exit.get();
    server_->ReleaseStalls();

    EXPECT_TRUE(served);
    EXPECT_EQ(vl::win::Now(), start);
    EXPECT_EQ(vl::text::ToUtf8(output.text()),
              "ExtInstall: " + VersionAddress() + ": given up, the program is ending after 0 ms\n");
    // Nothing offered and no marker written after the end; the quit is left for the program's
    // own loop.
    outcome.ExpectInstallationFailed();
    EXPECT_FALSE(files::IsFile(program_ + u"\\ff.dat"));
    vl::win::MSG msg;
    ASSERT_TRUE(vl::win::PeekMessage(msg, true));
    EXPECT_EQ(msg.message, vl::win::WM_QUIT);
}

TEST_F(InjectFirefox, WithoutAProfileListNothingIsWrittenInAProfile) {
    InstallExtension();
    ASSERT_EQ(files::DeleteFile(appData_ + u"Mozilla\\Firefox\\profiles.ini"), ERROR_SUCCESS);
    EXPECT_TRUE(Run().result);
    EXPECT_FALSE(files::Exists(Profile() + u"\\.autoreg"));
}

TEST_F(InjectFirefox, WithoutFirefoxTheResultIsFalseWithTheInstallationMessage) {
    fs::remove_all(vl::win::ToHostPath(appData_ + u"Mozilla"));
    UninstallFirefox();
    Run().ExpectInstallationFailed();
}

TEST_F(InjectFirefox, TheRegisteredFirefoxIsTheOneStarted) {
    const std::u16string folder = appData_ + u"Other Firefox\\";
    const fs::path stub = vl::win::ToHostPath(folder + u"firefox");
    WriteProgram(stub, "#!/bin/sh\n");
    ASSERT_EQ(vl::win::registry::WriteString(vl::win::registry::HKEY_CLASSES_ROOT,
                                             u"FirefoxURL\\shell\\open\\command", u"",
                                             u"\"" + folder + u"firefox.exe\" -osint -url \"%1\""),
              ERROR_SUCCESS);
    UpdateServer("http://127.0.0.1:1");
    ASSERT_TRUE(Run().result);
    const auto started = vl::win::model::ShellExecutions();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].file, folder + u"firefox.exe");
}

// The program folder as the build and the run scenario lay it out: the shipped data files, whose
// working folder holds the installed version 0 and no package.
class ShippedProgramFolder : public InjectFirefox {
protected:
    ShippedProgramFolder() {
        fs::remove_all(vl::win::ToHostPath(program_ + u"\\Mozilla Firefox"));
        fs::copy(VOCALINE_SOURCE_DATA_DIR, vl::win::ToHostPath(program_),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        vl::desktop::model::ResetMessageBoxes();
    }
    static std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const auto& box : vl::desktop::model::ShownMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ShippedProgramFolder, WithNothingToOfferTheAnswerSaysWhetherFirefoxIsInstalled) {
    // Update.ini as shipped names no update server: nothing is fetched, no name looked up, and
    // the step takes no time worth the name whatever the network does.
    const auto start = std::chrono::steady_clock::now();
    vl::win::DebugOutputCapture output;
    const auto installed = Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(vl::text::ToUtf8(output.text()), "") << "no fetch began";
    EXPECT_TRUE(installed.result);
    EXPECT_EQ(installed.message, u"as it was");
    EXPECT_TRUE(installed.firefoxStarts.empty()) << "no package to offer";
    EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "0\r\n");
    EXPECT_EQ(Read(program_ + u"\\ff.dat"), "true");
    EXPECT_TRUE(server_->Exchanges().empty());

    UninstallFirefox();
    Run().ExpectInstallationFailed();
    EXPECT_TRUE(Boxes().empty()) << vl::text::ToUtf8(Boxes().front());
}

TEST_F(ShippedProgramFolder, AnyPackageTheServerOffersIsNewer) {
    ASSERT_TRUE(
        vl::win::profile::WriteStringW(program_ + u"\\Update.ini", u"Addresses", u"UpdateServer",
                                       vl::text::FromUtf8("http://" + server_->authority())));
    Serve(kVersionPath, "1\r\n");
    const auto outcome = Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.firefoxStarts, StartedWithPackage());
    EXPECT_EQ(Read(working_ + u"firefoxhighlighter.xpi"), GoodPackage("new"));
    EXPECT_EQ(Read(working_ + u"FFVersion.ini"), "1\r\n");
    EXPECT_TRUE(Boxes().empty());
}

TEST(UpdateServerAddress, PlainHttpIsUsedOnlyOnLoopback) {
    const std::u16string path = u"/vl4/updates/Firefox4/firefoxhighlighter.xpi";
    const struct {
        std::u16string server;
        std::optional<std::u16string> address;
    } cases[] = {
        {u"http://update.vocaline.example", u"https://update.vocaline.example" + path},
        {u"HTTP://update.vocaline.example:8080", u"https://update.vocaline.example:8080" + path},
        {u"https://update.vocaline.example", u"https://update.vocaline.example" + path},
        {u"http://127.0.0.1:8080", u"http://127.0.0.1:8080" + path},
        {u"http://localhost", u"http://localhost" + path},
        {u"", std::nullopt},
        {u"ftp://update.vocaline.example", std::nullopt},
        {u"update.vocaline.example", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::extinstall::UpdateServerAddress(c.server, path), c.address)
            << vl::text::ToUtf8(c.server);
}

// The bytes of stack that `call` takes, run on a thread of its own whose stack is painted first:
// how far down from the top the paint no longer holds (the thread's own start takes a little).
std::size_t StackTaken(const std::function<void()>& call) {
    constexpr std::size_t kStackBytes = 8 << 20;
    constexpr unsigned char kPaint = 0xA5;
    void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return 0;
    std::memset(stack, kPaint, kStackBytes);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstack(&attributes, stack, kStackBytes);
    pthread_t thread;
    auto* run = const_cast<std::function<void()>*>(&call);
    const int made = ::pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            (*static_cast<std::function<void()>*>(argument))();
            return nullptr;
        },
        run);
    ::pthread_attr_destroy(&attributes);
    if (made == 0) ::pthread_join(thread, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(stack);
    std::size_t untouched = 0;
    while (untouched < kStackBytes && bytes[untouched] == kPaint)
        ++untouched;
    ::munmap(stack, kStackBytes);
    return made == 0 ? kStackBytes - untouched : 0;
}

// `levels` folders, each named "d" in the one above, below `top`, made by name in the one above (a
// path to the deepest would be long), the deepest holding `file`.
void MakeNested(const fs::path& top, int levels, const char* file) {
    fs::create_directories(top);
    vl::win::UniqueFd at(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < levels && at; ++level) {
        ASSERT_EQ(::mkdirat(at.get(), "d", 0755), 0) << "level " << level;
        at.reset(::openat(at.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ASSERT_TRUE(at);
    vl::win::UniqueFd made(::openat(at.get(), file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(made);
}

// Takes away what MakeNested made, from the deepest folder up, holding one folder at a time.
void RemoveNested(const fs::path& top, int levels) {
    vl::win::UniqueFd at(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < levels && at; ++level)
        at.reset(::openat(at.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = levels; level > 0 && at; --level) {
        vl::win::UniqueFd above(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ::unlinkat(at.get(), "wanted.xpi", 0);
        at = std::move(above);
        if (at) ::unlinkat(at.get(), "d", AT_REMOVEDIR);
    }
    fs::remove_all(top);
}

// A profile's extension is found however deep the profiles' folders nest, and never through a
// link to a folder elsewhere. The search keeps the folders it has still to look into in a list of
// its own: folders nested 400 deep take it no more stack than those one deep (a search that
// called itself for each folder would take a frame for each, some hundreds of kilobytes).
TEST(FirefoxProfile, TheExtensionIsFoundAtAnyDepthAndNotThroughALink) {
    const std::u16string appData = vl::setup::GetSpecialFolderA(vl::setup::CSIDL_APPDATA);
    const std::u16string profiles = appData + u"Mozilla\\Firefox\\Profiles\\";
    const fs::path root = vl::win::ToHostPath(profiles);
    const fs::path elsewhere = vl::win::ToHostPath(appData + u"Not a profile");
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "wanted.xpi") << "x";
    fs::create_directories(root / "a" / "empty");
    fs::create_directory_symlink(elsewhere, root / "a" / "link");
    EXPECT_FALSE(vl::extinstall::FindFile(profiles, u"wanted.xpi")) << "through the link";
    EXPECT_FALSE(vl::extinstall::FindFile(appData + u"Missing\\", u"wanted.xpi"));

    constexpr int kDeep = 400;
    bool found = false;
    MakeNested(root / "b", 1, "wanted.xpi");
    const std::size_t shallow =
        StackTaken([&] { found = vl::extinstall::FindFile(profiles, u"wanted.xpi"); });
    EXPECT_TRUE(found) << "1 folder down";
    RemoveNested(root / "b", 1);
    MakeNested(root / "b", kDeep, "wanted.xpi");
    const std::size_t deep =
        StackTaken([&] { found = vl::extinstall::FindFile(profiles, u"wanted.xpi"); });
    EXPECT_TRUE(found) << kDeep << " folders down";
    EXPECT_FALSE(vl::extinstall::FindFile(profiles, u"other.xpi"));
    RemoveNested(root / "b", kDeep);
    std::printf("the search took %zu bytes of stack for folders 1 deep, %zu for %d deep\n", shallow,
                deep, kDeep);
    ASSERT_GT(shallow, 0u) << "no thread to measure on";
    EXPECT_LE(deep, shallow + 16 * 1024) << "the stack deepens with the folders";
}

// Where ".autoreg" goes for each profile path, relative to the folder of profiles.ini unless
// marked absolute, and only strictly inside that folder.
TEST(FirefoxProfile, TheAutoRegFileIsWrittenOnlyInsideTheProfileRoot) {
    const std::u16string appData = vl::setup::GetSpecialFolderA(vl::setup::CSIDL_APPDATA);
    const fs::path root = vl::win::ToHostPath(appData + u"Mozilla\\Firefox");
    const fs::path outside = vl::win::ToHostPath(appData + u"Elsewhere");
    fs::create_directories(root / "Profiles" / "p");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "Profiles" / "link");
    const struct {
        std::string isRelative, path;
        std::optional<fs::path> autoreg;
    } cases[] = {
        {"1", "Profiles/p", root / "Profiles/p/.autoreg"},
        {"1", "Profiles\\p", root / "Profiles/p/.autoreg"},
        {"", "Profiles/p", root / "Profiles/p/.autoreg"},
        {"0", (root / "Profiles/p").string(), root / "Profiles/p/.autoreg"},
        {"0", vl::text::ToUtf8(appData) + "Mozilla\\Firefox\\Profiles\\p",
         root / "Profiles/p/.autoreg"},
        {"0", outside.string(), std::nullopt},
        {"0", "Profiles/p", std::nullopt},  // marked absolute but relative
        {"1", "../Elsewhere", std::nullopt},
        {"1", "Profiles/../../Elsewhere", std::nullopt},
        {"1", "Profiles/link", std::nullopt},  // a link leading out
        {"1", ".", std::nullopt},              // the root itself
        {"1", "", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string ini = "[Profile0]\r\nPath=" + c.path + "\r\n";
        if (!c.isRelative.empty()) ini += "IsRelative=" + c.isRelative + "\r\n";
        ASSERT_EQ(files::WriteAll(appData + u"Mozilla\\Firefox\\profiles.ini", ini), ERROR_SUCCESS);
        const auto autoreg = vl::extinstall::AutoRegPath(root / "profiles.ini");
        EXPECT_EQ(autoreg, c.autoreg) << c.isRelative << " " << c.path;
        EXPECT_EQ(vl::extinstall::GetFireFoxProfilePath(appData), u"True");
        EXPECT_FALSE(fs::exists(outside / ".autoreg")) << c.path;
    }

    // A link standing where the file goes is replaced, not followed.
    fs::remove(root / "Profiles/p/.autoreg");
    fs::create_symlink(outside / "target", root / "Profiles/p/.autoreg");
    ASSERT_EQ(files::WriteAll(appData + u"Mozilla\\Firefox\\profiles.ini",
                              "[Profile0]\r\nPath=Profiles/p\r\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(vl::extinstall::GetFireFoxProfilePath(appData), u"True");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "Profiles/p/.autoreg")));
    EXPECT_FALSE(fs::exists(outside / "target"));
}

}  // namespace
}  // namespace inject_firefox
