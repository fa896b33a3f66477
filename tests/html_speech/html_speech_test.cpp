// Reading a page aloud as the main program does it: the engine makes the unit from the browser
// window, the speech manager speaks the unit's speech array through the SAPI 5 plug-in on the
// virtual audio device, and every word event goes to `highlightWord` unchanged. The engine's
// thread waits at each event until the page has been marked, so the word selected at an event
// is the word being heard; then reading goes on unit by unit to the page's end.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/com/apartment.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechSession.h"

namespace vl::htmlctrl::testing {
namespace {

// One word event at a time from the engine's thread, which waits until it has been handled or
// the events are let go (the session's close waits for an event being delivered).
class WordEvents {
public:
    void deliver(long word) {
        std::unique_lock lock(mutex_);
        if (letGo_) return;
        event_ = word;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !event_ || letGo_; });
    }
    std::optional<long> next() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return event_.has_value(); });
        return event_;
    }
    void handled() {
        std::lock_guard lock(mutex_);
        event_.reset();
        changed_.notify_all();
    }
    // Every event waiting, and each that comes later, returns at once.
    void letGo() {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<long> event_;
    bool letGo_ = false;
};

// Lets the events go as the test ends, before the session that delivers them closes: an
// assertion may end the test while an event waits to be handled.
struct LetGoAtEnd {
    WordEvents& events;
    ~LetGoAtEnd() { events.letGo(); }
};

class HtmlSpeech : public EngineTest {};

TEST_F(HtmlSpeech, EveryWordEventSelectsTheWordBeingSpoken) {
    run::MachineSetup setup = run::DefaultMachineSetup();
    setup.components.push_back(CONFIG_MODULE);
    std::string error;
    ASSERT_TRUE(run::SetUpMachine(setup, &error)) << error;
    LoadIni(Settings());
    com::ScopedApartment apartment;
    WordEvents events;
    auto session = run::SpeechSession::Open(
        run::DataFolder(), u"American English", [&](long word, long) { events.deliver(word); },
        &error);
    ASSERT_TRUE(session) << error;
    const LetGoAtEnd letGo{events};

    const Page page = Show(FixturePage("links.html"));
    const std::string original = Markup(page);
    qlEngine engine;
    engine.setPrefs(&prefs);
    ASSERT_TRUE(engine.initFromHwnd(window()));
    long units = 0;
    do {
        SCOPED_TRACE("unit " + std::to_string(units));
        std::u16string speech;
        ASSERT_TRUE(engine.getCurrentLacedText(speech));
        std::vector<std::u16string> words;
        for (long i = 0; i < engine.getSpeechTextArraySize(); ++i) {
            std::u16string word;
            engine.getSpeechTextArrayEntry(i, word);
            words.push_back(word);
        }
        ASSERT_TRUE(engine.highlightcurrentrange());
        ASSERT_EQ(session->Speak(words, units + 1), S_OK);
        std::vector<long> heard;
        for (;;) {
            const auto event = events.next();
            ASSERT_TRUE(event) << "no event after " << heard.size();
            heard.push_back(*event);
            EXPECT_TRUE(engine.highlightWord(*event)) << *event;
            if (*event >= 0) ExpectSelectedWord(engine, page, *event);
            events.handled();
            if (*event == -1) break;
        }
        std::vector<long> expected{-2};
        for (long i = 0; i < long(words.size()); ++i)
            expected.push_back(i);
        expected.push_back(-1);
        EXPECT_EQ(heard, expected);
        ++units;
    } while (engine.fastForward());
    EXPECT_EQ(units, 3);
    EXPECT_EQ(Markup(page), original);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
