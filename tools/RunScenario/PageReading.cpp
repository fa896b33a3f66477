#include "tools/RunScenario/PageReading.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReadingCodes.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/desktop/program.h"
#include "platform/desktop/screen_image.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/browser/reading_place.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/text_range.h"
#include "platform/win/profile.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "tools/RunScenario/MachineSetup.h"

namespace vl::run {
namespace {

namespace ie = HtmlctrlIE;

// Word events from the speech engine's thread, handed one at a time to the control's thread;
// the engine waits until each is handled, so the word highlighted is the word being heard.
class EventRelay {
public:
    void deliver(const WordEvent& event) {
        std::unique_lock lock(mutex_);
        event_ = event;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !event_; });
    }
    // The next event, or nothing once the speech is over.
    std::optional<WordEvent> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return event_ || over_; });
        return event_;
    }
    void handled() {
        std::lock_guard lock(mutex_);
        event_.reset();
        changed_.notify_all();
    }
    void finish() {
        std::lock_guard lock(mutex_);
        over_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<WordEvent> event_;
    bool over_ = false;
};

class Control {
public:
    explicit Control(com::ComPtr<IDispatch> control) : control_(std::move(control)) {}
    com::Variant call(DISPID id, std::vector<com::Variant> args = {}) const {
        com::Variant result;
        com::CallMethod(control_.get(), id, std::move(args), &result);
        return result;
    }
    std::u16string text(DISPID id, std::vector<com::Variant> args = {}) const {
        return call(id, std::move(args)).ToString();
    }
    void put(DISPID id, com::Variant value) const {
        com::PutProperty(control_.get(), id, std::move(value));
    }

private:
    com::ComPtr<IDispatch> control_;
};

// A colour number of the user's settings (red in the low byte) as the control takes colours:
// six hexadecimal digits, red first.
std::u16string ColourText(long colour) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02lX%02lX%02lX", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text::FromUtf8(digits);
}

long SettingsColour(const char* key, long fallback) {
    const auto value =
        win::profile::ReadValue(DataFolder() + u"\\settings.ini", "DefaultSettings", key);
    return value ? std::strtol(value->c_str(), nullptr, 10) : fallback;
}

// The control as the main program sets it up when it loads: the user's html.ini in the data
// folder, the colours of the user's settings, and the hover switches the program reads with.
void SetUpAsTheMainProgramDoes(const Control& control) {
    control.put(ie::iniFile, com::Variant(DataFolder() + u"\\html.ini"));
    control.call(ie::init);
    control.put(ie::waitCount, com::Variant(LONG{1}));
    const std::u16string fore = ColourText(SettingsColour("ForeCol", 0));
    const std::u16string back = ColourText(SettingsColour("BackCol", 0xFFFF));
    control.put(ie::fgColor, com::Variant(fore));
    control.put(ie::bgColor, com::Variant(back));
    control.put(ie::hoverColor, com::Variant(back));
    control.put(ie::hoverShade, com::Variant(false));
    control.put(ie::hoverShadeImg, com::Variant(false));
    control.put(ie::hoverOverHighlight, com::Variant(false));
    control.put(ie::allowBackgroundHover, com::Variant(true));
    control.put(ie::canHighlight, com::Variant(false));
    control.put(ie::pullWindowsToFront, com::Variant(true));
}

std::u16string SelectedText(const html::Document& page) {
    const auto selection = page.selection();
    const auto created = selection ? selection->createRange() : nullptr;
    const auto range = created ? created->asTextRange() : nullptr;
    return range ? range->text().value_or(u"") : u"";
}

}  // namespace

bool ReadPage(const PageReadingOptions& options, std::string* error) {
    std::ifstream in(options.page, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    if (!in) {
        *error = "cannot read " + options.page.string();
        return false;
    }
    com::ScopedApartment apartment;
    desktop::model::Program ie(u"iexplore.exe");
    html::model::Browser browser(ie, u"Sample page", {120, 60, 1100, 900});
    const auto page = browser.navigate(u"http://vocaline.test/Sample.html", html.str());
    win::model::ActivateWindow(browser.windows().frame);

    com::ComPtr<IDispatch> dispatch;
    if (FAILED(com::CoCreate(kHtmlctrlProgId, dispatch))) {
        *error = "the HTML highlight control is not registered";
        return false;
    }
    const Control control(dispatch);
    SetUpAsTheMainProgramDoes(control);
    // The user points at the first text the window shows.
    const auto at =
        page ? html::model::FirstShownWord(page, browser.documentWindow()) : std::nullopt;
    if (!at) {
        *error = options.page.string() + " shows no readable text in the window";
        return false;
    }
    if (!control.call(ie::startFromPoint, {LONG(at->point.x), LONG(at->point.y)}).ToBool()) {
        *error = "the control found nothing to read at the page's first text";
        return false;
    }
    const std::u16string unit = control.text(ie::getText);
    if (options.onUnit) options.onUnit(unit);
    ReadAloudOptions speech = options.speech;
    std::vector<std::u16string> pageWords;
    // A unit read by its name (a link's or an abbreviation's title, a field's text) is spoken
    // once as that text, as the main program's hover reader speaks it, with its element
    // highlighted: the page holds no word of it to highlight on its own.
    const bool byName = !TextCode::HasBookmarks(control.call(ie::getTextType).ToLong());
    if (byName) {
        speech.words = SplitWords(unit);
        pageWords = speech.words;
    } else {
        control.text(ie::getSpeechText);  // makes the unit's word list
        const long count = control.call(ie::getSpeechTextArraySize).lVal;
        speech.words.clear();
        for (long i = 0; i < count; ++i) {
            speech.words.push_back(control.text(ie::getSpeechTextArrayEntry, {LONG(i)}));
            pageWords.push_back(control.text(ie::getOrigTextArrayEntry, {LONG(i)}));
        }
    }
    control.call(ie::highlight);

    EventRelay relay;
    speech.onEvent = [&](const WordEvent& event) { relay.deliver(event); };
    bool spoken = false;
    std::string speechError;
    std::thread speaker([&] {
        ReadAloudResult result;
        spoken = ReadAloud(speech, result, &speechError);
        relay.finish();
    });
    long wordsSpoken = 0;
    while (const auto event = relay.next()) {
        // The end (-1) would take the word highlight away: the picture keeps the last word.
        if (event->word != -1 && !byName) control.call(ie::highlightWord, {LONG(event->word)});
        const bool isWord = event->word >= 0 && event->word < long(pageWords.size());
        wordsSpoken += isWord;
        if (options.onWord) options.onWord(*event, isWord ? pageWords[event->word] : u"");
        relay.handled();
    }
    speaker.join();
    if (!spoken) {
        *error = speechError;
        return false;
    }
    if (wordsSpoken == 0) {
        *error = "no word of the page was spoken";
        return false;
    }
    if (options.onSelection) options.onSelection(SelectedText(*page));
    gdi::UpdateWindow(browser.documentWindow());
    ie.Run([] {});  // its paint is over
    if (!desktop::SaveWindowAsPng(browser.windows().frame, options.picture)) {
        *error = "cannot write " + options.picture.string();
        return false;
    }
    return true;
}

}  // namespace vl::run
