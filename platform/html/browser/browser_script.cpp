#include "platform/html/browser/browser_script.h"

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::html::model {
namespace {

namespace dm = desktop::model;

// A word without the punctuation around it, for comparing what the page highlights.
std::u16string Core(std::u16string_view word) {
    const auto isLetter = [](char16_t c) { return c > 127 || std::isalnum(int(c)); };
    std::size_t begin = 0, end = word.size();
    while (begin < end && !isLetter(word[begin]))
        ++begin;
    while (end > begin && !isLetter(word[end - 1]))
        --end;
    return std::u16string(word.substr(begin, end - begin));
}

std::u16string LastWord(std::u16string_view text) {
    std::size_t end = text.size();
    while (end > 0 && std::u16string_view(u" \t\r\n").find(text[end - 1]) != std::u16string::npos)
        --end;
    std::size_t begin = end;
    while (begin > 0 &&
           std::u16string_view(u" \t\r\n").find(text[begin - 1]) == std::u16string::npos)
        --begin;
    return Core(text.substr(begin, end - begin));
}

std::shared_ptr<Element> FirstParagraph(const Document& page) {
    const auto all = page.all();
    const auto paragraphs = all ? all->tags(u"P") : nullptr;
    return paragraphs ? paragraphs->item(0) : nullptr;
}

std::shared_ptr<TextRange> BodyRange(const Document& page) {
    const auto body = page.body();
    const auto asBody = body ? body->asBody() : nullptr;
    return asBody ? asBody->createTextRange() : nullptr;
}

std::u16string SelectedText(const Document& page) {
    const auto selection = page.selection();
    const auto created = selection ? selection->createRange() : nullptr;
    const auto range = created ? created->asTextRange() : nullptr;
    return range ? range->text().value_or(u"") : u"";
}

// What the script opened, and what it watches for.
struct ScriptPage {
    std::mutex mutex;
    std::condition_variable lastWordReached;
    std::unique_ptr<dm::Program> program;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<dm::Program> firefox;  // the program of the window `firefox` opened
    std::shared_ptr<Document> page;
    std::u16string lastWord;
    std::u16string lastHighlight;
    bool printing = false;
    bool reachedLastWord = false;
    std::filesystem::path pictureAtLastWord;

    ~ScriptPage() {
        if (browser) browser->onDisplayChange({});
    }

    // On the thread that changed the page.
    void DisplayChanged() {
        std::unique_lock lock(mutex);
        if (!page) return;
        const std::u16string selected = SelectedText(*page);
        std::u16string word = selected;
        while (!word.empty() &&
               (word.back() == u' ' || word.back() == u'\r' || word.back() == u'\n'))
            word.pop_back();
        if (word.empty() || word.find_first_of(u" \t\r\n") != std::u16string::npos ||
            word == lastHighlight)
            return;
        lastHighlight = word;
        if (printing) {
            std::printf("%s\n", text::ToUtf8(word).c_str());
            std::fflush(stdout);
        }
        if (reachedLastWord || Core(word) != lastWord) return;
        reachedLastWord = true;
        const std::filesystem::path picture = pictureAtLastWord;
        lock.unlock();
        if (!picture.empty() && !desktop::SaveScreenAsPng(picture))
            std::fprintf(stderr, "desktop script: cannot write %s\n", picture.string().c_str());
        lastWordReached.notify_all();
    }
};

bool OpenPage(ScriptPage& state, const std::string& file, std::string& error) {
    const auto markup = win::files::ReadHostFile(file);
    if (!markup) return error = "cannot read " + file, false;
    auto program = std::make_unique<dm::Program>(u"iexplore.exe");
    auto browser =
        std::make_unique<Browser>(*program, u"Sample page", win::RECT{120, 60, 1100, 900});
    const auto page = browser->navigate(
        u"http://vocaline.test/" + text::FromUtf8(std::filesystem::path(file).filename().string()),
        *markup);
    const auto first = page ? FirstParagraph(*page) : nullptr;
    const auto box = first ? first->getBoundingClientRect() : nullptr;
    if (!box || !box->left() || !box->top()) return error = file + " has no paragraph", false;
    const auto whole = BodyRange(*page);
    const std::u16string lastWord = whole ? LastWord(whole->text().value_or(u"")) : u"";
    win::model::ActivateWindow(browser->windows().frame);
    const win::RECT document = win::GetWindowRect(browser->documentWindow());
    dm::MovePointer({int(document.left + *box->left() + 4), int(document.top + *box->top() + 6)});
    ScriptPage* watcher = &state;
    browser->onDisplayChange([watcher] { watcher->DisplayChanged(); });
    std::lock_guard lock(state.mutex);
    state.browser = std::move(browser);
    state.program = std::move(program);
    state.page = page;
    state.lastWord = lastWord;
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
    dm::RegisterScriptVerb("page", [weak](const dm::ScriptArguments& a, std::string& error) {
        const auto state = weak.lock();
        if (!state) return error = "the browser has closed", false;
        if (a.size() != 1) return error = "page takes a file", false;
        return OpenPage(*state, a[0], error);
    });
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
            const auto range = BodyRange(*s.page);
            const auto first = FirstParagraph(*s.page);
            if (!range || !first || !range->moveToElementText(*first) || !range->select())
                return error = "the first paragraph cannot be selected", false;
            // What is read now ends with the selection.
            const std::u16string last = LastWord(range->text().value_or(u""));
            std::lock_guard lock(s.mutex);
            s.lastWord = last;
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
        "wait-last-word",
        withPage([](ScriptPage& s, const dm::ScriptArguments& a, std::string& error) {
            const long ms = a.size() == 1 ? std::strtol(a[0].c_str(), nullptr, 10) : 0;
            if (ms <= 0) return error = "wait-last-word takes milliseconds", false;
            std::unique_lock lock(s.mutex);
            if (!win::WaitUntil(s.lastWordReached, lock, win::DeadlineAfter(win::Millis(ms)),
                                [&] { return s.reachedLastWord; }))
                return error = "the page's last word was not highlighted in time", false;
            return true;
        }));
    return state;
}

}  // namespace vl::html::model
