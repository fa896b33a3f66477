#include "platform/html/browser/browser_script.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/html/browser/local_frames.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/browser/reading_place.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::html::model {
namespace {

namespace dm = desktop::model;

std::shared_ptr<TextRange> BodyRange(const Document& page) {
    const auto body = page.body();
    const auto asBody = body ? body->asBody() : nullptr;
    return asBody ? asBody->createTextRange() : nullptr;
}

// The text of the first paragraph the window shows, as a user picks one to select: the first
// <p> that holds a readable word and whose box the window shows, passing over one that is empty,
// of marks only or below the window. Null when the window shows none.
std::shared_ptr<TextRange> FirstShownParagraph(const Document& page, win::HWND documentWindow) {
    const win::RECT client = win::GetClientRect(documentWindow);
    const auto all = page.all();
    const auto paragraphs = all ? all->tags(u"P") : nullptr;
    const long count = paragraphs ? paragraphs->length().value_or(0) : 0;
    for (long i = 0; i < count; ++i) {
        const auto paragraph = paragraphs->item(i);
        const auto box = paragraph ? paragraph->getBoundingClientRect() : nullptr;
        const long top = box ? box->top().value_or(0) : 0;
        const long bottom = box ? box->bottom().value_or(0) : 0;
        if (bottom <= top || top >= client.bottom || bottom <= client.top) continue;
        const auto range = BodyRange(page);
        if (range && range->moveToElementText(*paragraph) && LastReadableWord(*range)) return range;
    }
    return nullptr;
}

std::shared_ptr<TextRange> Selected(const Document& page) {
    const auto selection = page.selection();
    const auto created = selection ? selection->createRange() : nullptr;
    return created ? created->asTextRange() : nullptr;
}

// White space as a page's text holds it between words: blanks, tabs, no-break spaces, line ends.
bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\r' || c == u'\n' || c == u'\f' ||
           c == u'\v';
}

// A highlighted word's text without the white space that a word of the page's text carries
// after it (whatever its kind: a tab in preformatted text, say).
std::u16string_view WithoutWhiteSpaceAround(std::u16string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// What the script opened, and what it watches for.
struct ScriptPage {
    std::mutex mutex;
    std::condition_variable highlighted;  // a word further on, or the last word
    std::unique_ptr<dm::Program> program;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<dm::Program> firefox;  // the program of the window `firefox` opened
    std::shared_ptr<Document> page;
    win::POINT firstText{};            // on the screen, on the first text the window shows
    TextRange::Span lastWord{-1, -1};  // where the reading ends
    TextRange::Span lastHighlight{-1, -1};
    long furthest = -1;      // where the furthest word highlighted so far starts
    std::int64_t words = 0;  // highlights further on than every one before
    // Highlights since the furthest one that lay no further on: a reader that has gone back
    // rather than stopped.
    std::int64_t behind = 0;
    bool printing = false;
    bool reachedLastWord = false;
    // The thread of the step that selects as the user does, while it selects: that selection is
    // what is to be read, no word read. Counted as one, a paragraph of one word was its own
    // highlight at its own place, and the reader's highlight of it, at the same place, not seen.
    std::thread::id userSelecting;
    std::filesystem::path pictureAtLastWord;
    // While the picture at the last word is being saved; then why it could not be, if it could not.
    bool savingPicture = false;
    std::string pictureError;

    ~ScriptPage() {
        if (browser) browser->onDisplayChange({});
    }

    // A page newly opened: nothing of it highlighted yet, its reading ending at `last`.
    void WatchAnew(TextRange::Span last) {
        lastWord = last;
        lastHighlight = {-1, -1};
        furthest = -1;
        words = 0;
        behind = 0;
        reachedLastWord = false;
    }

    // On the thread that changed the page.
    void DisplayChanged() {
        std::unique_lock lock(mutex);
        if (!page || std::this_thread::get_id() == userSelecting) return;
        const auto selected = Selected(*page);
        if (!selected) return;
        const std::u16string text = selected->text().value_or(u"");
        const std::u16string_view word = WithoutWhiteSpaceAround(text);
        const TextRange::Span at = selected->span();
        // One word highlighted, each place once: the same text at another place is another word.
        if (word.empty() || std::ranges::any_of(word, IsWhiteSpace) ||
            (at.start == lastHighlight.start && at.end == lastHighlight.end))
            return;
        lastHighlight = at;
        if (printing) {
            std::printf("%s\n", text::ToUtf8(word).c_str());
            std::fflush(stdout);
        }
        if (at.start > furthest) {
            furthest = at.start;
            ++words;
            behind = 0;
        } else {
            ++behind;
        }
        const bool last = at.start <= lastWord.start && lastWord.start < at.end;
        if (reachedLastWord || !last) return highlighted.notify_all();
        reachedLastWord = true;
        const std::filesystem::path picture = pictureAtLastWord;
        savingPicture = !picture.empty();
        lock.unlock();
        std::string failure;
        if (!picture.empty() && !desktop::SaveScreenAsPng(picture))
            failure = "cannot write the picture at the last word, " + picture.string();
        lock.lock();
        savingPicture = false;
        pictureError = std::move(failure);
        lock.unlock();
        highlighted.notify_all();
    }
};

// Whether a reading that stopped short stood still or went back: the furthest place read, and
// the highlights at earlier places since.
std::string WhereReadingStood(const ScriptPage& s) {
    return "the furthest word read starts at character " + std::to_string(s.furthest) +
           ", the last word at " + std::to_string(s.lastWord.start) + "; " +
           std::to_string(s.behind) + " highlights at earlier places since";
}

// Whether the pointer is put on the page's first text as the window opens, or kept beside it (the
// user points once the reader has noticed the page: `point-at-text`).
enum class Pointer { OnText, Beside };

bool OpenPage(ScriptPage& state, const std::string& file, Pointer pointer, std::string& error) {
    // A page is read as its frames are: a regular file within their bound, so that a device or
    // a pipe named as the page is refused at once rather than read without end.
    const auto found = LocalPage(file);
    const auto markup = found ? found->read(kMaxFramePageBytes) : std::nullopt;
    if (!markup)
        return error = "cannot read " + file + " as a regular file of at most " +
                       std::to_string(kMaxFramePageBytes >> 20) + " MB",
               false;
    const win::RECT frame{120, 60, 1100, 900};
    // Off the window before it shows, which would otherwise open under the pointer.
    if (pointer == Pointer::Beside)
        dm::MovePointer({frame.right + 40, (frame.top + frame.bottom) / 2});
    auto program = std::make_unique<dm::Program>(u"iexplore.exe");
    auto browser = std::make_unique<Browser>(*program, u"Sample page", frame);
    // Its frames show the files beside it that they name, as a browser shows a page from the disk.
    const auto top = browser->navigate(
        u"http://vocaline.test/" + text::FromUtf8(std::filesystem::path(file).filename().string()),
        *markup, *found, LocalFramePages());
    // The user points at the first text the window shows; a page that shows none has nothing
    // for a reader to start from. Text in a frame is read in the frame's page.
    const auto start = top ? FirstShownWord(top, browser->documentWindow()) : std::nullopt;
    const auto page = start ? start->page : nullptr;
    const auto last = page ? LastReadableWord(*page) : std::nullopt;
    if (!start || !last) return error = file + " shows no readable text in the window", false;
    win::model::ActivateWindow(browser->windows().frame);
    if (pointer == Pointer::OnText) dm::MovePointer(start->point);
    ScriptPage* watcher = &state;
    browser->onDisplayChange([watcher] { watcher->DisplayChanged(); });
    std::lock_guard lock(state.mutex);
    state.browser = std::move(browser);
    state.program = std::move(program);
    state.page = page;
    state.firstText = start->point;
    state.WatchAnew(*last);
    return true;
}

bool OpenFirefox(ScriptPage& state, const std::string& title, std::string& error) {
    auto program = std::make_unique<dm::Program>(u"firefox.exe");
    const dm::FirefoxWindow window =
        dm::BuildFirefox(*program, text::FromUtf8(title), win::RECT{120, 60, 1100, 900});
    if (window.content == 0) return error = "the Firefox window cannot be made", false;
    win::model::ActivateWindow(window.frame);
    const win::RECT page = win::GetWindowRect(window.content);
    dm::MovePointer({(page.left + page.right) / 2, (page.top + page.bottom) / 2});
    std::lock_guard lock(state.mutex);
    state.firefox = std::move(program);  // a window opened before goes with its program
    return true;
}

}  // namespace

std::shared_ptr<void> RegisterBrowserScriptVerbs() {
    auto state = std::make_shared<ScriptPage>();
    const std::weak_ptr<ScriptPage> weak = state;
    // Each step finds the page the script opened, or fails.
    const auto withPage = [weak](auto step) {
        return [weak, step](const dm::ScriptArguments& arguments, std::string& error) {
            const auto state = weak.lock();
            if (!state) return error = "the browser has closed", false;
            if (!state->page) return error = "no page is open", false;
            return step(*state, arguments, error);
        };
    };
    // page and open-page: the window opened with the pointer on its text, or beside it.
    const auto opener = [weak](std::string name, Pointer pointer) {
        return [weak, name = std::move(name), pointer](const dm::ScriptArguments& a,
                                                       std::string& error) {
            const auto state = weak.lock();
            if (!state) return error = "the browser has closed", false;
            if (a.size() != 1) return error = name + " takes a file", false;
            return OpenPage(*state, a[0], pointer, error);
        };
    };
    dm::RegisterScriptVerb("page", opener("page", Pointer::OnText));
    dm::RegisterScriptVerb("open-page", opener("open-page", Pointer::Beside));
    dm::RegisterScriptVerb("point-at-text", withPage([](ScriptPage& s, const dm::ScriptArguments& a,
                                                        std::string& error) {
                               if (!a.empty()) return error = "point-at-text takes nothing", false;
                               const win::POINT at = [&] {
                                   std::lock_guard lock(s.mutex);
                                   return s.firstText;
                               }();
                               dm::MovePointer(at);
                               return true;
                           }));
    dm::RegisterScriptVerb("firefox", [weak](const dm::ScriptArguments& a, std::string& error) {
        const auto state = weak.lock();
        if (!state) return error = "the browser has closed", false;
        if (a.empty()) return error = "firefox takes a page title", false;
        std::string title = a[0];
        for (std::size_t i = 1; i < a.size(); ++i)
            title += " " + a[i];
        return OpenFirefox(*state, title, error);
    });
    dm::RegisterScriptVerb(
        "select", withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            if (a != dm::ScriptArguments{"first-paragraph"})
                return error = "select takes first-paragraph", false;
            const auto range = FirstShownParagraph(*s.page, s.browser->documentWindow());
            if (!range) return error = "the window shows no paragraph to select", false;
            {
                std::lock_guard lock(s.mutex);
                s.userSelecting = std::this_thread::get_id();
            }
            const bool selected = range->select();
            {
                std::lock_guard lock(s.mutex);
                s.userSelecting = {};
            }
            if (!selected) return error = "the first paragraph cannot be selected", false;
            // What is read now ends with the selection.
            const auto last = LastReadableWord(*range);
            if (!last) return error = "the first paragraph has no readable word", false;
            std::lock_guard lock(s.mutex);
            s.lastWord = *last;
            return true;
        }));
    dm::RegisterScriptVerb(
        "print", withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            if (a != dm::ScriptArguments{"highlights"})
                return error = "print takes highlights", false;
            std::lock_guard lock(s.mutex);
            s.printing = true;
            return true;
        }));
    dm::RegisterScriptVerb(
        "png-at-last-word",
        withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            if (a.size() != 1) return error = "png-at-last-word takes a file", false;
            std::lock_guard lock(s.mutex);
            s.pictureAtLastWord = a[0];
            return true;
        }));
    dm::RegisterScriptVerb(
        "wait-words", withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            const auto count = a.size() == 2 ? dm::ScriptNumber(a[0]) : std::nullopt;
            const auto ms = a.size() == 2 ? dm::ScriptNumber(a[1]) : std::nullopt;
            if (!count || !ms || *ms == 0)
                return error = "wait-words takes a number of words and milliseconds", false;
            std::unique_lock lock(s.mutex);
            if (!win::WaitUntil(s.highlighted, lock, *win::DeadlineAfter(win::Millis(*ms)),
                                [&] { return s.reachedLastWord || s.words >= *count; }))
                return error = "the page had highlighted " + std::to_string(s.words) +
                               " words, not " + a[0] + ", after " + a[1] + " ms",
                       false;
            return true;
        }));
    dm::RegisterScriptVerb(
        "wait-last-word",
        withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            const long ms = a.size() == 1 ? std::strtol(a[0].c_str(), nullptr, 10) : 0;
            if (ms <= 0) return error = "wait-last-word takes milliseconds", false;
            std::unique_lock lock(s.mutex);
            // Reading may take as long as the page is long, so long as each word comes within
            // the time. Each word that counts starts further on than the one before and no
            // further than the last word, which bounds the whole wait.
            const auto end = *win::DeadlineAfter(
                win::Millis(ms) * std::max<std::int64_t>(1, s.lastWord.start + 1 - s.words));
            while (!s.reachedLastWord) {
                const std::int64_t before = s.words;
                const auto next = std::min(end, *win::DeadlineAfter(win::Millis(ms)));
                if (!win::WaitUntil(s.highlighted, lock, next,
                                    [&] { return s.reachedLastWord || s.words != before; }))
                    return error = "no word was highlighted for " + std::to_string(ms) +
                                   " ms before the page's last word (" + WhereReadingStood(s) + ")",
                           false;
            }
            // The picture at the last word is the step's too: one that is not written fails it.
            if (!win::WaitUntil(s.highlighted, lock, *win::DeadlineAfter(win::Millis(ms)),
                                [&] { return !s.savingPicture; }))
                return error = "the picture at the last word was not saved within " +
                               std::to_string(ms) + " ms",
                       false;
            if (!s.pictureError.empty()) return error = s.pictureError, false;
            return true;
        }));
    return state;
}

}  // namespace vl::html::model
