// A page read from a file, as the run's browser shows it: its frames show the files they name,
// within the browser's bounds, and the reader starts at the first word the window shows, in a
// frame's page when the word is a frame's.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/desktop/program.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/local_frames.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/browser/reading_place.h"
#include "platform/html/page_arrays.h"
#include "platform/html/tests/page.h"
#include "platform/html/web_browser.h"
#include "platform/testing/process_memory.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/unique_fd.h"
#include "platform/win/window.h"

namespace vl::html::testing {
namespace {

namespace fs = std::filesystem;
namespace desk = desktop::model;

// The pages of a page's frames and theirs, depth first: "src: text" for a frame with a page,
// "src: <no page>" for one without, indented by depth.
void Listed(const Document& page, int depth, std::vector<std::string>& out) {
    auto objects = page.embeddedObjects();
    while (auto object = objects->next()) {
        const auto browser = object->asWebBrowser();
        if (!browser) continue;
        const auto framePage = browser->Document();
        const auto body = framePage ? framePage->body() : nullptr;
        out.push_back(std::string(2 * depth, ' ') + U8(browser->LocationURL()) + ": " +
                      (body ? U8(body->innerText()) : "<no page>"));
        if (framePage) Listed(*framePage, depth + 1, out);
    }
}

// How many times each file of `folder` was opened while `step` ran, as the kernel tells.
std::map<std::string, int> OpensDuring(const fs::path& folder, const std::function<void()>& step) {
    const win::UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // Each open is followed by its close, so that no two events in a row are the same (the
    // kernel would count them as one).
    EXPECT_GE(::inotify_add_watch(watch.get(), folder.c_str(), IN_OPEN | IN_CLOSE), 0);
    step();
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(watch.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "more opens than the kernel keeps";
            if ((event->mask & IN_OPEN) && event->len > 0) ++opens[event->name];
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return opens;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * std::size_t(times));
    for (int n = 0; n < times; ++n)
        out += piece;
    return out;
}

class LocalFrames : public ::testing::Test {
protected:
    // Writes a page into the folder of pages (of the test's machine root); answers its path.
    fs::path Write(const std::string& name, const std::string& markup) const {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        EXPECT_EQ(win::files::WriteAll(win::FromHostPath(path), markup), ERROR_SUCCESS);
        return path;
    }

    // Shows the page of a file, as the run's `page` step does.
    std::shared_ptr<Document> Show(const fs::path& file) {
        const auto [markup, place] = Read(file);
        return Navigate(markup, place);
    }
    std::pair<std::string, model::PagePlace> Read(const fs::path& file) {
        const auto found = model::LocalPage(file);
        const auto markup = found ? found->read(model::kMaxFramePageBytes) : std::nullopt;
        EXPECT_TRUE(markup) << file;
        return {markup.value_or(""), found.value_or(model::FramePage{})};
    }
    std::shared_ptr<Document> Navigate(const std::string& markup, const model::PagePlace& place) {
        return browser_.navigate(u"http://vocaline.test/page.html", markup, place,
                                 model::LocalFramePages());
    }

    std::vector<std::string> Frames(const std::shared_ptr<Document>& page) {
        std::vector<std::string> out;
        Listed(*page, 0, out);
        return out;
    }

    const fs::path folder_ = win::Machine::Root() / "my pages";
    desk::Program ie_{u"iexplore.exe"};
    model::Browser browser_{ie_, u"Pages", {0, 0, 800, 600}};
};

// A frame's src names a file as an address would: relative to the page's folder, absolute, a
// file: address with escapes, a query and a fragment; anything that names no readable file of
// at most 8 MB here shows no page, at once. A file that stat shows empty is read only to a small
// bound: an empty page shows empty, a short pseudo-file of the kernel's what it holds, one
// without end nothing.
TEST_F(LocalFrames, AFrameShowsTheFileItsSourceNames) {
    Write("sub/left.html", "<p>left</p>");
    Write("empty.html", "");
    Write("right page.html", "<p>right</p>");
    Write("big.html", std::string(model::kMaxFramePageBytes + 1, 'x'));
    fs::create_directories(folder_ / "folder.html");
    ASSERT_EQ(::mkfifo((folder_ / "pipe.html").c_str(), 0600), 0);
    const std::string absolute = (folder_ / "right page.html").string();
    const auto page =
        Show(Write("top.html",
                   "<p>top</p>"
                   "<iframe src='sub/left.html'></iframe>"
                   "<iframe src='" +
                       absolute +
                       "'></iframe>"
                       "<iframe src=' file://" +
                       (folder_ / "right%20page.html?x=1#part").string() +
                       "'></iframe>"
                       "<iframe src='file://localhost" +
                       absolute +
                       "'></iframe>"
                       "<iframe src='sub\\left.html'></iframe>"
                       "<iframe src='../my%20pages/sub/./left.html'></iframe>"
                       "<iframe src='http://example.test/left.html'></iframe>"
                       "<iframe src='file://elsewhere" +
                       absolute +
                       "'></iframe>"
                       "<iframe src='missing.html'></iframe><iframe src='folder.html'></iframe>"
                       "<iframe src='pipe.html'></iframe><iframe src='/dev/zero'></iframe>"
                       "<iframe src='big.html'></iframe><iframe></iframe>"
                       "<iframe src=empty.html></iframe><iframe src=/proc/sys/kernel/ostype>"
                       "</iframe><iframe src=/proc/self/pagemap></iframe>"));
    const std::string file = "file://" + folder_.string();
    EXPECT_EQ(Frames(page), (std::vector<std::string>{
                                "sub/left.html: left",
                                absolute + ": right",
                                " " + file + "/right%20page.html?x=1#part: right",
                                "file://localhost" + absolute + ": right",
                                "sub\\left.html: left",
                                "../my%20pages/sub/./left.html: left",
                                "http://example.test/left.html: <no page>",
                                "file://elsewhere" + absolute + ": <no page>",
                                "missing.html: <no page>",
                                "folder.html: <no page>",
                                "pipe.html: <no page>",
                                "/dev/zero: <no page>",
                                "big.html: <no page>",
                                ": <no page>",
                                "empty.html: ",
                                "/proc/sys/kernel/ostype: Linux",
                                "/proc/self/pagemap: <no page>",
                            }));
}

// A frame that would show a page it is in, by any name, shows none; frames nest as deep as the
// browser goes, and one page's frames load no more pages or bytes than the browser's bounds.
// A relative src is taken against the page's base, as a browser takes it: the href of the first
// BASE that has one, itself taken against the page (a folder's address ending in '/', a file's
// naming the folder it is in); each frame's page by its own base. A base that names no file
// here leaves relative srcs showing no page, absolute ones showing theirs.
TEST_F(LocalFrames, AFramesSourceIsTakenAgainstThePagesBase) {
    Write("inner.html", "<p>beside the page</p>");
    Write("sub/inner.html", "<p>in sub</p>");
    Write("sub/deeper/inner.html", "<p>deeper</p>");
    Write("other/inner.html", "<p>in other</p>");
    Write("sub/nested.html",
          "<base href='deeper/'><p>nested</p><iframe src='inner.html'></iframe>");
    const std::string absolute = (folder_ / "other/inner.html").string();
    const struct {
        const char* base;
        std::vector<std::string> frames;
    } kCases[] = {
        {"<base href='sub/'>", {"inner.html: in sub"}},
        {"<base target=_top><base href=' sub/page.html?q#f '><base href='other/'>",
         {"inner.html: in sub"}},
        {"<base href='sub'>", {"inner.html: beside the page"}},
        {"<base href='sub/deeper/../'>", {"inner.html: in sub"}},
        {"<base href='?query'>", {"inner.html: beside the page"}},
        {"", {"inner.html: beside the page"}},
    };
    for (const auto& c : kCases) {
        const auto page = Show(Write(
            "top.html", std::string(c.base) + "<p>top</p><iframe src='inner.html'></iframe>"));
        EXPECT_EQ(Frames(page), c.frames) << c.base;
    }
    const std::string folder = "file://" + (folder_ / "other/").string();
    EXPECT_EQ(Frames(Show(Write("top.html",
                                "<base href='" + folder + "'><iframe src='inner.html'></iframe>"))),
              std::vector<std::string>{"inner.html: in other"});
    EXPECT_EQ(Frames(Show(Write("top.html",
                                "<base href='http://example.test/'><iframe "
                                "src='inner.html'></iframe><iframe src='" +
                                    absolute + "'></iframe>"))),
              (std::vector<std::string>{"inner.html: <no page>", absolute + ": in other"}));
    EXPECT_EQ(Frames(Show(Write("top.html",
                                "<base href='sub/'><iframe src='nested.html'>"
                                "</iframe>"))),
              (std::vector<std::string>{"nested.html: nested\r\n", "  inner.html: deeper"}));
}

TEST_F(LocalFrames, FramesThatHoldThemselvesOrGoOnWithoutEndStopAtTheBounds) {
    Write("self.html", "<p>self</p><iframe src=self.html></iframe>");
    Write("a.html", "<p>a</p><iframe src=b.html></iframe>");
    Write("b.html", "<p>b</p><iframe src=a.html></iframe><iframe src=link.html></iframe>");
    fs::create_symlink(folder_ / "a.html", folder_ / "link.html");
    EXPECT_EQ(Frames(Show(folder_ / "self.html")),
              (std::vector<std::string>{"self.html: <no page>"}));
    EXPECT_EQ(Frames(Show(folder_ / "a.html")),
              (std::vector<std::string>{"b.html: b\r\n", "  a.html: <no page>",
                                        "  link.html: <no page>"}));

    // A chain of pages each holding the next, deeper than the browser loads.
    const int chain = model::kMaxFrameDepth + 4;
    for (int n = 0; n < chain; ++n)
        Write("chain" + std::to_string(n) + ".html", "<p>" + std::to_string(n) +
                                                         "</p><iframe src=chain" +
                                                         std::to_string(n + 1) + ".html></iframe>");
    const auto frames = Frames(Show(folder_ / "chain0.html"));
    ASSERT_EQ(frames.size(), std::size_t(model::kMaxFrameDepth + 1));
    EXPECT_EQ(frames.back().substr(frames.back().find(':')), ": <no page>");
    EXPECT_EQ(frames[frames.size() - 2].substr(frames[frames.size() - 2].find(':')),
              ": " + std::to_string(model::kMaxFrameDepth) + "\r\n");

    // Each page within the bound for one frame, together past the bound for a page's frames.
    const std::size_t each = model::kMaxFrameBytes / 2 - 64;
    std::string top;
    for (int n = 0; n < 3; ++n) {
        Write("large" + std::to_string(n) + ".html", "<p>" + std::string(each, 'w') + "</p>");
        top += "<iframe src=large" + std::to_string(n) + ".html></iframe>";
    }
    const auto large = Frames(Show(Write("large.html", top)));
    ASSERT_EQ(large.size(), 3u);
    EXPECT_NE(large[1], "large1.html: <no page>");
    EXPECT_EQ(large[2], "large2.html: <no page>");
}

// What a frame names is weighed before anything is read: the page itself, a page past the bytes
// the page's frames may still hold and a pipe are refused unopened, a page that many frames show
// is read once, and every frame looked at counts against the bound of frames one page loads,
// whether it shows a page or not.
TEST_F(LocalFrames, AFrameIsWeighedBeforeItsPageIsRead) {
    Write("large.html", "<p>" + std::string(model::kMaxFramePageBytes - 64, 'w') + "</p>");
    Write("left.html", "<p>left</p>");
    ASSERT_EQ(::mkfifo((folder_ / "pipe.html").c_str(), 0600), 0);
    const struct {
        const char* reason;
        std::string src;
        int frames;
        int shown;  // how many frames, the first ones, show a page
        int opens;  // of the file src names, while the page is shown
    } kCases[] = {
        {"2,000 frames naming a page of 8 MB: two show it, the bytes frames may hold", "large.html",
         2000, 2, 1},
        {"20,000 frames naming the page itself", "top.html", 20000, 0, 0},
        {"300 frames naming a pipe", "pipe.html", 300, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reason);
        const auto [markup, place] =
            Read(Write("top.html", Repeated("<iframe src=" + c.src + "></iframe>", c.frames)));
        std::shared_ptr<Document> page;
        const auto opens = OpensDuring(folder_, [&] { page = Navigate(markup, place); });
        EXPECT_EQ(opens.contains(c.src) ? opens.at(c.src) : 0, c.opens);
        const auto frames = Frames(page);
        ASSERT_EQ(frames.size(), std::size_t(c.frames));
        const auto blank = [](const std::string& f) { return f.ends_with(": <no page>"); };
        EXPECT_EQ(std::ranges::find_if(frames, blank) - frames.begin(), c.shown);
        EXPECT_EQ(std::ranges::count_if(frames, blank), c.frames - c.shown);
    }

    // The frame after as many frames as a page loads shows no page, though none before it did.
    for (const int before : {model::kMaxFramePages - 1, model::kMaxFramePages}) {
        const auto frames =
            Frames(Show(Write("top.html", Repeated("<iframe src=missing.html></iframe>", before) +
                                              "<iframe src=left.html></iframe>")));
        EXPECT_EQ(frames.back(),
                  before < model::kMaxFramePages ? "left.html: left" : "left.html: <no page>")
            << before << " frames before it";
    }
}

// Pages whose frames name what no frame may show (a page past the bytes left, the page itself,
// a pseudo-file of the kernel's that stat shows empty and that never ends) cost about what pages
// of the same size do whose frames are only those that show a page: in time, and in memory where
// memory a process frees leaves it.
TEST_F(LocalFrames, PagesOfRefusedFramesCostAboutWhatPagesWithoutThemDo) {
    Write("large.html", "<p>" + std::string(model::kMaxFramePageBytes - 64, 'w') + "</p>");
    const struct {
        const char* reason;
        std::string src;
        int frames;
        int shown;
    } kCases[] = {
        {"2,000 frames naming a page of 8 MB", "large.html", 2000, 2},
        {"20,000 frames naming the page itself", "top.html", 20000, 0},
        {"1,024 frames naming /proc/self/pagemap", "/proc/self/pagemap", 1024, 0},
    };
    struct Cost {
        std::chrono::milliseconds time;
        std::size_t memory;  // the peak above what the process held before
    };
    const auto cost = [&](const std::string& markup) {
        const auto [bytes, place] = Read(Write("top.html", markup));
        // The page shown before goes, painted over; each page is measured until it is painted.
        browser_.navigate(u"about:blank", "");
        gdi::UpdateWindow(browser_.documentWindow());
        detail::ReleaseFreedPageMemory();
        malloc_trim(0);
        EXPECT_TRUE(vl::testing::ResetOwnPeakMemory());
        const auto before = vl::testing::ReadOwnMemory();
        const auto start = std::chrono::steady_clock::now();
        const auto page = Navigate(bytes, place);
        gdi::UpdateWindow(browser_.documentWindow());
        const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        const auto after = vl::testing::ReadOwnMemory();
        return Cost{time, before && after ? after->peakResident - before->resident : 0};
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reason);
        const std::string frame = "<iframe src=" + c.src + "></iframe>";
        const std::string hostile = Repeated(frame, c.frames);
        std::string plain = Repeated(frame, c.shown) + "<p>";
        while (plain.size() < hostile.size() - 4)
            plain += "word ";
        plain.resize(hostile.size() - 4);
        plain += "</p>";
        const Cost without = cost(plain);
        const Cost with = cost(hostile);
        std::printf("%s: %lld ms and %zu MB, %lld ms and %zu MB without them\n", c.reason,
                    static_cast<long long>(with.time.count()), with.memory >> 20,
                    static_cast<long long>(without.time.count()), without.memory >> 20);
        EXPECT_LE(with.time, 3 * without.time + std::chrono::seconds(1));
        if (vl::testing::kFreedMemoryLeavesResidentSize) {
            EXPECT_LE(with.memory, 2 * without.memory + (16u << 20));
        }
    }
    if (!vl::testing::kFreedMemoryLeavesResidentSize)
        std::printf("memory not compared: this build keeps freed memory resident\n");
}

// The reader starts at the first readable word the window shows, where frames stand among the
// page's words: a frame's, whose page is then the one read, or the page's own.
TEST_F(LocalFrames, TheReaderStartsInTheFrameThatShowsTheFirstWord) {
    Write("empty.html", "<p>...</p>");
    Write("left.html", "<p>Left words</p>");
    Write("right.html", "<p>Right words</p>");
    std::string breaks;
    for (int n = 0; n < 40; ++n)
        breaks += "<br>";
    Write("low.html", breaks + "<p>Far down</p>");
    const struct {
        const char* reason;
        std::string markup;
        const char* page;  // text of the page read from; "": no word is shown
    } kCases[] = {
        {"a frameset: its first frame with a word",
         "<frameset cols='50%,*'><frame src=empty.html><frame src=left.html>"
         "<frame src=right.html></frameset>",
         "Left words"},
        {"an inline frame before the page's text", "<iframe src=left.html></iframe><p>Top</p>",
         "Left words"},
        {"the page's text before an inline frame", "<p>Top</p><iframe src=left.html></iframe>",
         "Top"},
        {"a frame without a page is passed by", "<iframe src=none.html></iframe><p>Top</p>", "Top"},
        {"a frame whose first word lies below its box is passed over: the page's text below it",
         "<iframe src=low.html height=100></iframe><p>Top</p>", "Top"},
        {"a frame of a frameset that shows no word: the next frame's",
         "<frameset rows='100,*'><frame src=low.html><frame src=right.html></frameset>",
         "Right words"},
        {"neither the frame nor the page below it shows a word",
         "<iframe src=low.html height=100></iframe>" + breaks + "<p>Top</p>", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reason);
        const auto page = Show(Write("case.html", c.markup));
        const auto shown = model::FirstShownWord(page, browser_.documentWindow());
        if (*c.page == '\0') {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_NE(U8(shown->page->body()->innerText()).find(c.page), std::string::npos);
        // The point is over the word in the window, as the hover reader will find it.
        const win::POINT inWindow = win::ScreenToClient(browser_.documentWindow(), shown->point);
        auto at = page->elementFromPoint(inWindow.x, inWindow.y);
        ASSERT_TRUE(at);
        EXPECT_EQ(shown->page->sameAs(*page), !at->asFrame()) << U8(at->tagName());
    }
}

}  // namespace
}  // namespace vl::html::testing
