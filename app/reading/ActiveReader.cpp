/*
 * Forwards each reader call to the hosted control through late-bound COM. A method packs its
 * arguments into variants, passes through Call, Read or PutProperty, and converts the answer to
 * the plain C++ type of the interface. Nothing is cached, so two calls in a row may give different
 * answers as the control moves on. The three helpers after Read and the reader itself share the
 * control pointer that HtmlctrlReader owns and lends for the length of a call.
 */
#include "app/reading/ActiveReader.h"

#include <vector>

#include "app/shell/ComCalls.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/invoke.h"

namespace vl::app {
namespace {

// Check runs before the result is returned, so a failed call leaves by a raised error and its
// empty result never reaches a conversion such as ToBool.
com::Variant Call(IDispatch* control, HtmlctrlIE::Member member,
                  std::vector<com::Variant> args = {}) {
    com::Variant result;
    Check(com::CallMethod(control, member, std::move(args), &result));
    return result;
}

// For members that the control exposes as properties: these need a property get, where Call makes
// a method invocation.
com::Variant Read(IDispatch* control, HtmlctrlIE::Member member) {
    com::Variant value;
    Check(com::GetProperty(control, member, value));
    return value;
}

// Window handles cross the control's interface as 32-bit numbers.
com::Variant Handle(win::HWND window) {
    // Windows handles carry only 32 significant bits even in a 64-bit process, so the cast loses
    // nothing that identifies the window.
    return com::Variant(static_cast<LONG>(window));
}

// The order is x, then y. The braces in LONG{x} make the compiler reject a narrowing conversion,
// so negative coordinates, such as -1200 on a monitor left of the primary one, arrive intact.
std::vector<com::Variant> Point(std::int32_t x, std::int32_t y) {
    return {com::Variant(LONG{x}), com::Variant(LONG{y})};
}

}  // namespace

using M = HtmlctrlIE::Member;

bool HtmlctrlReader::readyToSpeak() {
    return Read(control(), M::readyToSpeak).ToBool();
}
// A property get despite the verb in its name, like readyToSpeak; the other queries in this class
// go through Call.
bool HtmlctrlReader::stopSpeechNow() {
    return Read(control(), M::stopSpeechNow).ToBool();
}
void HtmlctrlReader::contRead(bool on) {
    // A property put returns no value, but Check still raises when the control refuses it.
    Check(com::PutProperty(control(), M::contRead, com::Variant(on)));
}
bool HtmlctrlReader::startFromPoint(std::int32_t x, std::int32_t y) {
    return Call(control(), M::startFromPoint, Point(x, y)).ToBool();
}
bool HtmlctrlReader::startFromHwnd(win::HWND window) {
    return Call(control(), M::startFromHwnd, {Handle(window)}).ToBool();
}
bool HtmlctrlReader::hover(std::int32_t x, std::int32_t y) {
    return Call(control(), M::hover, Point(x, y)).ToBool();
}
bool HtmlctrlReader::isHoverable(std::int32_t x, std::int32_t y) {
    return Call(control(), M::isHoverable, Point(x, y)).ToBool();
}
bool HtmlctrlReader::killHover() {
    return Call(control(), M::killHover).ToBool();
}
bool HtmlctrlReader::resetHover() {
    return Call(control(), M::resetHover).ToBool();
}
bool HtmlctrlReader::startSession() {
    return Call(control(), M::startSession).ToBool();
}
bool HtmlctrlReader::hasFocusChanged() {
    return Call(control(), M::hasFocusChanged).ToBool();
}
void HtmlctrlReader::resetFocusChanged() {
    // The returned variant is dropped here and in the other void methods; a failure is still
    // raised inside Call.
    Call(control(), M::resetFocusChanged);
}
bool HtmlctrlReader::fastForward() {
    return Call(control(), M::fastForward).ToBool();
}
bool HtmlctrlReader::canFastForward() {
    return Call(control(), M::canFastForward).ToBool();
}
bool HtmlctrlReader::areWindowsBusy() {
    return Call(control(), M::areWindowsBusy).ToBool();
}
bool HtmlctrlReader::ignore() {
    return Call(control(), M::ignore).ToBool();
}
std::u16string HtmlctrlReader::getText() {
    return Call(control(), M::getText).ToString();
}
std::u16string HtmlctrlReader::getSpeechText() {
    return Call(control(), M::getSpeechText).ToString();
}
std::int32_t HtmlctrlReader::getWordCount() {
    return Call(control(), M::getWordCount).ToLong();
}
std::int16_t HtmlctrlReader::getTextType() {
    // The control's number is read as 32 bits and cut to 16, so only -32768 to 32767 survive
    // unchanged.
    return static_cast<std::int16_t>(Call(control(), M::getTextType).ToLong());
}
std::int32_t HtmlctrlReader::getSpeechTextArraySize() {
    return Call(control(), M::getSpeechTextArraySize).ToLong();
}
// The index goes to the control as given, with no range test here or in the other indexed methods;
// a failure code for a bad index would surface through Check.
std::u16string HtmlctrlReader::getSpeechTextArrayEntry(std::int32_t index) {
    return Call(control(), M::getSpeechTextArrayEntry, {com::Variant(LONG{index})}).ToString();
}
bool HtmlctrlReader::getSpeechTextLinkStart(std::int32_t index) {
    return Call(control(), M::getSpeechTextLinkStart, {com::Variant(LONG{index})}).ToBool();
}
bool HtmlctrlReader::getSpeechTextLinkEnd(std::int32_t index) {
    return Call(control(), M::getSpeechTextLinkEnd, {com::Variant(LONG{index})}).ToBool();
}
std::int32_t HtmlctrlReader::getOrigTextArraySize() {
    return Call(control(), M::getOrigTextArraySize).ToLong();
}
std::u16string HtmlctrlReader::getOrigTextArrayEntry(std::int32_t index) {
    return Call(control(), M::getOrigTextArrayEntry, {com::Variant(LONG{index})}).ToString();
}
std::u16string HtmlctrlReader::getSelection(win::HWND window) {
    return Call(control(), M::getSelection, {Handle(window)}).ToString();
}
void HtmlctrlReader::highlight() {
    Call(control(), M::highlight);
}
void HtmlctrlReader::unhighlight() {
    Call(control(), M::unhighlight);
}
void HtmlctrlReader::highlightWord(std::int32_t word) {
    Call(control(), M::highlightWord, {com::Variant(LONG{word})});
}
void HtmlctrlReader::scrollToCurrentText() {
    Call(control(), M::scrollToCurrentText);
}

}  // namespace vl::app
