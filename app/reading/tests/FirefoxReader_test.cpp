// The active reader over the Firefox page reader: every member binds by name to the reader's
// member of the same role, and the answers come back typed.
#include <gtest/gtest.h>

#include "app/firefox/FFInterface.h"
#include "app/reading/FirefoxReader.h"
#include "platform/com/apartment.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"

namespace vl::app {
namespace {

TEST(FirefoxReader, EveryMemberReachesTheFirefoxReader) {
    com::ScopedApartment apartment;
    firefox::FirefoxBridgeHost host;
    host.listenPort = 0;
    const com::ComPtr<firefox::FFInterface> object = firefox::CreateFFInterface(std::move(host));
    ASSERT_EQ(object->Init(), S_OK);
    firefox::SocketManager& bridge = *object->socketManager();
    FirefoxReader reader{com::ComPtr<IDispatch>(object.get())};

    // Its fixed answers.
    EXPECT_FALSE(reader.stopSpeechNow());
    EXPECT_TRUE(reader.startFromPoint(3, 4));
    EXPECT_TRUE(reader.startFromHwnd(5));
    EXPECT_TRUE(reader.isHoverable(3, 4));
    EXPECT_TRUE(reader.startSession());
    EXPECT_FALSE(reader.canFastForward());
    EXPECT_FALSE(reader.areWindowsBusy());
    EXPECT_TRUE(reader.ignore());
    EXPECT_EQ(reader.getTextType(), 99);
    EXPECT_FALSE(reader.resetHover());
    EXPECT_FALSE(reader.getSpeechTextLinkStart(0));
    EXPECT_FALSE(reader.getSpeechTextLinkEnd(0));
    EXPECT_EQ(reader.getOrigTextArrayEntry(0), u"");
    reader.resetFocusChanged();
    reader.highlight();
    reader.unhighlight();
    reader.scrollToCurrentText();

    // What comes from the bridge.
    bridge.ReadyToSpeakFlag = true;
    EXPECT_TRUE(reader.readyToSpeak());
    EXPECT_TRUE(reader.hasFocusChanged());
    bridge.SpeechText =
        u"<bookmark mark=\"0\"/>two <bookmark mark=\"1\"/>words <bookmark mark=\"2\"/>";
    bridge.SpeechTextOriginal = u"two words";
    EXPECT_EQ(reader.getText(), u"two words");
    EXPECT_EQ(reader.getSpeechText(), bridge.SpeechText);
    EXPECT_EQ(reader.getWordCount(), 3);
    EXPECT_EQ(reader.getSpeechTextArraySize(), 3);
    EXPECT_EQ(reader.getOrigTextArraySize(), 3);
    EXPECT_EQ(reader.getSpeechTextArrayEntry(1), u"words  ");
    reader.contRead(true);
    EXPECT_TRUE(object->ContRead);

    // Commands go nowhere without the extension; a request ends on its bound with nothing.
    EXPECT_TRUE(reader.hover(1, 2));
    EXPECT_TRUE(bridge.HoverOnOff);
    EXPECT_FALSE(reader.killHover());
    reader.highlightWord(0);
    EXPECT_TRUE(reader.fastForward());
    EXPECT_FALSE(bridge.ReadyToSpeakFlag);
    {
        win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
        EXPECT_EQ(reader.getSelection(5), u"");
        EXPECT_FALSE(reader.moveforward());
    }

    // The Firefox reader's own members and the bridge's flags that the word events use.
    EXPECT_FALSE(reader.raisingSpeak());
    EXPECT_TRUE(reader.unHighlightIt());
    reader.bridgeReadyToSpeakFlag(true);
    EXPECT_TRUE(bridge.ReadyToSpeakFlag);
    EXPECT_TRUE(reader.bridgeReadyToSpeakFlag());
    reader.bridgeStopSpeechOnly(true);
    EXPECT_TRUE(reader.bridgeStopSpeechOnlyCalled());
    EXPECT_FALSE(bridge.StopSpeechOnly) << "asking flips the flag";
    bridge.SpeechTextsReceived = 3;
    EXPECT_EQ(reader.bridgeSpeechTextsReceived(), 3);
    ASSERT_EQ(object->ShutDown(), S_OK);
    // After ShutDown the reader has no bridge: the caller's trap gets error 424.
    try {
        reader.bridgeReadyToSpeakFlag();
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::kObjectRequired);
    }
}

}  // namespace
}  // namespace vl::app
