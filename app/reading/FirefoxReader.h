// The active reader over the Firefox page reader (frmMainAct.htmlctrlFF, app/firefox): the same
// members as over the HTML highlight control, reached late-bound by the Firefox reader's member
// names. Its fixed answers and its Empty results read as False, 0 or "".
#pragma once

#include "app/reading/ActiveReader.h"

namespace vl::app {

class FirefoxReader final : public ActiveReader {
public:
    explicit FirefoxReader(com::ComPtr<IDispatch> reader) : reader_(std::move(reader)) {}
    IDispatch* reader() const { return reader_.get(); }

    // The bridge's ReadyToSpeakFlag, which its HasFocusChanged answers.
    bool readyToSpeak() override;
    bool stopSpeechNow() override;
    void contRead(bool on) override;
    bool startFromPoint(std::int32_t x, std::int32_t y) override;
    bool startFromHwnd(win::HWND window) override;
    bool hover(std::int32_t x, std::int32_t y) override;
    bool isHoverable(std::int32_t x, std::int32_t y) override;
    bool killHover() override;
    bool resetHover() override;
    bool startSession() override;
    bool hasFocusChanged() override;
    void resetFocusChanged() override;
    bool fastForward() override;
    bool canFastForward() override;
    bool areWindowsBusy() override;
    bool ignore() override;
    std::u16string getText() override;
    std::u16string getSpeechText() override;
    std::int32_t getWordCount() override;
    std::int16_t getTextType() override;
    std::int32_t getSpeechTextArraySize() override;
    std::u16string getSpeechTextArrayEntry(std::int32_t index) override;
    bool getSpeechTextLinkStart(std::int32_t index) override;
    bool getSpeechTextLinkEnd(std::int32_t index) override;
    std::int32_t getOrigTextArraySize() override;
    std::u16string getOrigTextArrayEntry(std::int32_t index) override;
    std::u16string getSelection(win::HWND window) override;
    void highlight() override;
    void unhighlight() override;
    void highlightWord(std::int32_t word) override;
    void scrollToCurrentText() override;

    // The Firefox reader's own members that the speech code uses.
    bool raisingSpeak();
    bool unHighlightIt();
    bool moveforward();
    // The bridge's flags (SocketMan), which the word events read and write directly.
    bool bridgeStopSpeechOnlyCalled();
    bool bridgeReadyToSpeakFlag();
    void bridgeReadyToSpeakFlag(bool ready);
    // Whether an extension is connected to the bridge.
    bool bridgeConnected();
    void bridgeStopSpeechOnly(bool stop);
    // How many speech texts the bridge has had from the extension: a reading that began at a
    // lower count has been stopped by a newer text.
    std::int32_t bridgeSpeechTextsReceived();

private:
    com::ComPtr<IDispatch> reader_;
};

}  // namespace vl::app
