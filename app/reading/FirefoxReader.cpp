/*
 * Serves the reader interface from the Firefox reader object by invoking its members by name, and
 * adds calls that go to the object's SocketMan. An ordinary method makes one late-bound call and
 * converts the answer; a bridge method first fetches SocketMan and then makes its call on that.
 * The name strings are the whole contract with the object: the compiler cannot check them, so a
 * misspelt one shows only when the method runs. No answer is kept between calls.
 */
#include "app/reading/FirefoxReader.h"

#include <vector>

#include "app/shell/ComCalls.h"

namespace vl::app {
namespace {

// Narrows to the 32 bits that identify a window, so the object receives an ordinary long integer.
com::Variant WindowArg(win::HWND window) {
    return com::Variant(static_cast<LONG>(window));
}

// Keeps the order x, then y for the three methods that take a point.
std::vector<com::Variant> PointArgs(std::int32_t x, std::int32_t y) {
    return {com::Variant(LONG{x}), com::Variant(LONG{y})};
}

// Passes the index on unchanged; the range is left to the object.
com::Variant IndexArg(std::int32_t index) {
    return com::Variant(LONG{index});
}

// The reader's SocketMan, held for one call; Nothing after ShutDown, so the call raises 424.
class Bridge {
public:
    // SocketMan is fetched anew for each Bridge, so a socket object replaced between two calls is
    // picked up without any refresh here.
    explicit Bridge(IDispatch* reader) : value_(CallByName(reader, u"SocketMan")) {}
    // The pointer is borrowed from value_ and must not outlive this Bridge. The type test comes
    // first because pdispVal is meaningful only when the variant holds an object; an Empty result
    // gives null.
    IDispatch* get() const { return value_.vt == VT_DISPATCH ? value_.pdispVal : nullptr; }

private:
    // Keeps the fetched object alive while the pointer from get is in use.
    com::Variant value_;
};

}  // namespace

bool FirefoxReader::readyToSpeak() {
    // Makes the same query as hasFocusChanged below, so on this reader the two cannot be told
    // apart; code that needs the flag itself can use bridgeReadyToSpeakFlag.
    return CallByName(reader(), u"HasFocusChanged").ToBool();
}
bool FirefoxReader::stopSpeechNow() {
    return CallByName(reader(), u"stopSpeechNow").ToBool();
}
void FirefoxReader::contRead(bool on) {
    // An assignment to a property, hence LetByName; a call by name would read or invoke the member
    // instead.
    LetByName(reader(), u"ContRead", com::Variant(on));
}
bool FirefoxReader::startFromPoint(std::int32_t x, std::int32_t y) {
    return CallByName(reader(), u"StartFromPoint", PointArgs(x, y)).ToBool();
}
bool FirefoxReader::startFromHwnd(win::HWND window) {
    return CallByName(reader(), u"StartFromHWND", {WindowArg(window)}).ToBool();
}
bool FirefoxReader::hover(std::int32_t x, std::int32_t y) {
    return CallByName(reader(), u"Hover", PointArgs(x, y)).ToBool();
}
bool FirefoxReader::isHoverable(std::int32_t x, std::int32_t y) {
    return CallByName(reader(), u"isHoverable", PointArgs(x, y)).ToBool();
}
bool FirefoxReader::killHover() {
    return CallByName(reader(), u"KillHover").ToBool();
}
bool FirefoxReader::resetHover() {
    return CallByName(reader(), u"resethover").ToBool();
}
bool FirefoxReader::startSession() {
    return CallByName(reader(), u"startSession").ToBool();
}
bool FirefoxReader::hasFocusChanged() {
    return CallByName(reader(), u"HasFocusChanged").ToBool();
}
void FirefoxReader::resetFocusChanged() {
    // The answer is of no use to the caller and is dropped, as in the highlighting methods.
    CallByName(reader(), u"ResetFocusChanged");
}
bool FirefoxReader::fastForward() {
    return CallByName(reader(), u"FastForward").ToBool();
}
bool FirefoxReader::canFastForward() {
    return CallByName(reader(), u"CanFastForward").ToBool();
}
bool FirefoxReader::areWindowsBusy() {
    return CallByName(reader(), u"AreWindowsBusy").ToBool();
}
bool FirefoxReader::ignore() {
    return CallByName(reader(), u"Ignore").ToBool();
}
std::u16string FirefoxReader::getText() {
    return CallByName(reader(), u"GetText").ToString();
}
std::u16string FirefoxReader::getSpeechText() {
    return CallByName(reader(), u"GetSpeechText").ToString();
}
std::int32_t FirefoxReader::getWordCount() {
    return CallByName(reader(), u"getWordCount").ToLong();
}
std::int16_t FirefoxReader::getTextType() {
    // Cut from 32 to 16 bits to match the interface; values outside -32768 to 32767 would change.
    return static_cast<std::int16_t>(CallByName(reader(), u"getTextType").ToLong());
}
std::int32_t FirefoxReader::getSpeechTextArraySize() {
    return CallByName(reader(), u"getSpeechTextArraySize").ToLong();
}
std::u16string FirefoxReader::getSpeechTextArrayEntry(std::int32_t index) {
    return CallByName(reader(), u"getSpeechTextArrayEntry", {IndexArg(index)}).ToString();
}
bool FirefoxReader::getSpeechTextLinkStart(std::int32_t index) {
    return CallByName(reader(), u"getSpeechTextLinkStart", {IndexArg(index)}).ToBool();
}
bool FirefoxReader::getSpeechTextLinkEnd(std::int32_t index) {
    return CallByName(reader(), u"getSpeechTextLinkEnd", {IndexArg(index)}).ToBool();
}
std::int32_t FirefoxReader::getOrigTextArraySize() {
    return CallByName(reader(), u"getOrigTextArraySize").ToLong();
}
std::u16string FirefoxReader::getOrigTextArrayEntry(std::int32_t index) {
    return CallByName(reader(), u"getOrigTextArrayEntry", {IndexArg(index)}).ToString();
}
// The window is passed along as an argument; this class does not test whether it belongs to
// Firefox.
std::u16string FirefoxReader::getSelection(win::HWND window) {
    return CallByName(reader(), u"GetSelection", {WindowArg(window)}).ToString();
}
void FirefoxReader::highlight() {
    CallByName(reader(), u"highlight");
}
void FirefoxReader::unhighlight() {
    CallByName(reader(), u"UnHighlight");
}
void FirefoxReader::highlightWord(std::int32_t word) {
    CallByName(reader(), u"Highlightword", {com::Variant(LONG{word})});
}
void FirefoxReader::scrollToCurrentText() {
    CallByName(reader(), u"scrollToCurrentText");
}

// This and the methods after it are not in ActiveReader, so a caller must hold a FirefoxReader
// itself to reach them.
bool FirefoxReader::raisingSpeak() {
    return CallByName(reader(), u"RaisingSpeak").ToBool();
}
bool FirefoxReader::unHighlightIt() {
    return CallByName(reader(), u"UnHighlightIt").ToBool();
}
bool FirefoxReader::moveforward() {
    return CallByName(reader(), u"moveforward").ToBool();
}

bool FirefoxReader::bridgeStopSpeechOnlyCalled() {
    // The temporary Bridge lives until the end of the full expression, so SocketMan stays held
    // through both the call and the conversion. Storing the pointer from get in a variable first
    // would leave it without that hold.
    return CallByName(Bridge(reader()).get(), u"StopSpeechOnlyCalled").ToBool();
}
bool FirefoxReader::bridgeReadyToSpeakFlag() {
    return CallByName(Bridge(reader()).get(), u"ReadyToSpeakFlag").ToBool();
}
// Overloaded on the argument: with a value it writes the flag, without one it reads it.
void FirefoxReader::bridgeReadyToSpeakFlag(bool ready) {
    LetByName(Bridge(reader()).get(), u"ReadyToSpeakFlag", com::Variant(ready));
}
// False comes only from a SocketMan that answers so. When SocketMan is Nothing the call raises
// instead, so a caller must be ready for both.
bool FirefoxReader::bridgeConnected() {
    return CallByName(Bridge(reader()).get(), u"Connected").ToBool();
}
void FirefoxReader::bridgeStopSpeechOnly(bool stop) {
    LetByName(Bridge(reader()).get(), u"StopSpeechOnly", com::Variant(stop));
}
// A reading that noted 4 when it began and now gets 5 knows that a newer text has arrived.
std::int32_t FirefoxReader::bridgeSpeechTextsReceived() {
    return CallByName(Bridge(reader()).get(), u"SpeechTextsReceived").ToLong();
}

}  // namespace vl::app
