// The speech manager speaks the shipped text through the SAPI 5 engine plug-in on the virtual
// audio device while the reader shows it: the words go to TickerText first, then each word
// event's index to WordNo. The engine fires a word's event when the audio device has played up
// to that word, and its thread waits here while the reader marks the word, so what the reader
// shows at each event is the word being heard.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "aids/ReaderWin/clsShowForm.h"
#include "aids/ReaderWin/frmDocked.h"
#include "aids/ReaderWin/frmSingleWord.h"
#include "aids/ReaderWin/modReader.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/safearray.h"
#include "platform/forms/form.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechSession.h"

namespace {

namespace rw = vl::readerwin;

std::u16string ShippedText() {
    std::ifstream in(std::string(VOCALINE_SOURCE_DATA_DIR) + "/" + vl::run::kShippedText);
    std::stringstream text;
    text << in.rdbuf();
    return vl::text::FromUtf8(text.str());
}

// Word events handed from the engine's thread to this one, one at a time: the engine's thread
// waits until the event has been handled.
class EventHandOver {
public:
    void Deliver(long word) {
        std::unique_lock lock(mutex_);
        pending_ = word;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !pending_; });
    }
    std::optional<long> Next() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(60),
                               [&] { return pending_.has_value(); }))
            return std::nullopt;
        return pending_;
    }
    void Handled() {
        std::lock_guard lock(mutex_);
        pending_.reset();
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<long> pending_;
};

TEST(ReaderSpeech, EveryWordEventMarksTheWordBeingSpoken) {
    vl::run::MachineSetup setup = vl::run::DefaultMachineSetup();
    setup.components.push_back(CONFIG_MODULE);
    std::string error;
    ASSERT_TRUE(vl::run::SetUpMachine(setup, &error)) << error;
    const std::vector<std::u16string> words = vl::run::SplitWords(ShippedText());
    ASSERT_GE(words.size(), 20u);
    vl::com::ScopedApartment apartment;
    vl::forms::SetEndAction([] {});

    EventHandOver handOver;
    auto session = vl::run::SpeechSession::Open(
        vl::run::DataFolder(), u"American English",
        [&](long word, long) { handOver.Deliver(word); }, &error);
    ASSERT_TRUE(session) << error;

    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single word" : "ticker");
        const std::u16string trSet = vl::win::JoinPath(vl::run::DataFolder(), u"TRSet.ini");
        const std::string settings =
            "[CustomTRSet]\r\nFName=Arial\r\nFSize=14\r\nFBold=False\r\nFItalic=False\r\n"
            "FUnderline=False\r\nFStrikethru=False\r\nTRPTop=0\r\nTRPWidth=0\r\nTRPHeight=0\r\n"
            "TRPLeft=0\r\nTRTrans=False\r\nTRFloat=False\r\nTRSingle=" +
            std::string(single ? "True" : "False") + "\r\n";
        ASSERT_EQ(vl::win::files::WriteAll(trSet, settings), ERROR_SUCCESS);
        vl::com::ComPtr<_clsShowForm> reader;
        ASSERT_EQ(rw::CreateClsShowForm(IID__clsShowForm, reader.put_void()), S_OK);
        ASSERT_EQ(reader->put_TickerText(vl::com::Variant(vl::com::SafeArray::OfStrings(words))),
                  S_OK);
        const long sessionNumber = single ? 2 : 1;
        ASSERT_EQ(session->Speak(words, sessionNumber), S_OK);

        std::vector<long> events;
        while (true) {
            const std::optional<long> event = handOver.Next();
            ASSERT_TRUE(event) << "no event after " << events.size();
            events.push_back(*event);
            EXPECT_EQ(reader->put_WordNo(*event), S_OK);
            if (*event >= 0) {
                const std::u16string shown =
                    single ? rw::SingleWord().txtSingle->Text() : rw::Docked().txtFull->SelText();
                EXPECT_EQ(shown, words.at(*event)) << "event " << *event;
                if (single) {
                    EXPECT_TRUE(rw::SingleWord().Visible());
                }
            }
            handOver.Handled();
            if (*event == -1) break;
        }
        std::vector<long> expected{-2};
        for (long i = 0; i < static_cast<long>(words.size()); ++i)
            expected.push_back(i);
        expected.push_back(-1);
        EXPECT_EQ(events, expected);
        if (single) {
            EXPECT_FALSE(rw::SingleWord().Visible()) << "the end hides the word";
        } else {
            EXPECT_EQ(rw::Docked().txtFull->Text(), u"") << "the end empties the bar";
        }
    }
    vl::forms::End();
    vl::forms::SetEndAction(nullptr);
}

}  // namespace
