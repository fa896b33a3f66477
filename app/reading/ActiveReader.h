// The active reader (frmMainAct.htmlctrl): the page reader that the reading code talks to, either
// the HTML highlight control hosted on the main form or the Firefox interface object. Both offer
// the same members under the same meaning, so the reading code holds one of these and never asks
// which it is. HtmlctrlReader reaches the hosted control by its dispatch identifiers; the Firefox
// interface object implements the interface itself when it comes.
//
// Failures of a call are raised as run-time errors (ComCalls.h), for the caller's trap.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/win/message_types.h"

namespace vl::app {

class ActiveReader {
public:
    virtual ~ActiveReader() = default;

    // State and options.
    virtual bool readyToSpeak() = 0;
    virtual bool stopSpeechNow() = 0;
    virtual void contRead(bool on) = 0;

    // Units and hover.
    virtual bool startFromPoint(std::int32_t x, std::int32_t y) = 0;
    virtual bool startFromHwnd(win::HWND window) = 0;
    virtual bool hover(std::int32_t x, std::int32_t y) = 0;
    virtual bool isHoverable(std::int32_t x, std::int32_t y) = 0;
    virtual bool killHover() = 0;
    virtual bool resetHover() = 0;
    virtual bool startSession() = 0;
    virtual bool hasFocusChanged() = 0;
    virtual void resetFocusChanged() = 0;
    virtual bool fastForward() = 0;
    virtual bool canFastForward() = 0;
    virtual bool areWindowsBusy() = 0;
    virtual bool ignore() = 0;

    // The current unit's text.
    virtual std::u16string getText() = 0;
    virtual std::u16string getSpeechText() = 0;
    virtual std::int32_t getWordCount() = 0;
    virtual std::int16_t getTextType() = 0;
    virtual std::int32_t getSpeechTextArraySize() = 0;
    virtual std::u16string getSpeechTextArrayEntry(std::int32_t index) = 0;
    virtual bool getSpeechTextLinkStart(std::int32_t index) = 0;
    virtual bool getSpeechTextLinkEnd(std::int32_t index) = 0;
    virtual std::int32_t getOrigTextArraySize() = 0;
    virtual std::u16string getOrigTextArrayEntry(std::int32_t index) = 0;
    virtual std::u16string getSelection(win::HWND window) = 0;

    // Highlighting.
    virtual void highlight() = 0;
    virtual void unhighlight() = 0;
    virtual void highlightWord(std::int32_t word) = 0;
    virtual void scrollToCurrentText() = 0;
};

// The HTML highlight control hosted on the main form, called late-bound by dispatch identifier.
class HtmlctrlReader final : public ActiveReader {
public:
    explicit HtmlctrlReader(com::ComPtr<IDispatch> control) : control_(std::move(control)) {}
    IDispatch* control() const { return control_.get(); }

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

private:
    com::ComPtr<IDispatch> control_;
};

}  // namespace vl::app
