#include "ipc/qlCommunicationControl/qlCommunicationController.h"

#include "platform/com/bstr.h"
#include "platform/win/message_queue.h"

namespace vl::ipc {

HRESULT qlCommunicationController::FinalConstruct() {
    return cells_.OpenCells() ? S_OK : E_FAIL;
}

HRESULT qlCommunicationController::Finish() {
    win::PumpMessagesFor(kPumpTime);
    return S_OK;
}

HRESULT qlCommunicationController::Boolean(int event, VARIANT_BOOL value) {
    cells_.WriteBoolean(event, value);
    return Finish();
}

HRESULT qlCommunicationController::Command(int event) {
    cells_.SendCommand(event);
    return Finish();
}

HRESULT qlCommunicationController::put_Voice(BSTR voice) {
    cells_.WriteVoice(com::View(voice));
    return Finish();
}

HRESULT qlCommunicationController::put_Speed(LONG speed) {
    cells_.WriteLong(kSpeedEvent, speed);
    return Finish();
}

HRESULT qlCommunicationController::put_SpeechEnabled(VARIANT_BOOL e) {
    return Boolean(kSpeechEnabledEvent, e);
}
HRESULT qlCommunicationController::put_CustomPointersEnabled(VARIANT_BOOL e) {
    return Boolean(kCustomPointersEnabledEvent, e);
}
HRESULT qlCommunicationController::put_ColouringEnabled(VARIANT_BOOL e) {
    return Boolean(kColouringEnabledEvent, e);
}
HRESULT qlCommunicationController::PronunciationsChanged() {
    return Command(kPronunciationsChangedEvent);
}
HRESULT qlCommunicationController::put_TextReaderEnabled(VARIANT_BOOL e) {
    return Boolean(kTextReaderEnabledEvent, e);
}

HRESULT qlCommunicationController::put_TranslucentTextReaderEnabled(VARIANT_BOOL e) {
    return Boolean(kTranslucentTextReaderEnabledEvent, e);
}

HRESULT qlCommunicationController::put_FGColour(OLE_COLOR colour) {
    cells_.WriteColour(kFGColourEvent, colour);
    return Finish();
}

HRESULT qlCommunicationController::put_BGColour(OLE_COLOR colour) {
    cells_.WriteColour(kBGColourEvent, colour);
    return Finish();
}

HRESULT qlCommunicationController::put_TextReaderMode(qlTextReaderMode mode) {
    cells_.WriteLong(kTextReaderModeEvent, mode);
    return Finish();
}

HRESULT qlCommunicationController::put_ContinuousReading(VARIANT_BOOL e) {
    return Boolean(kContinuousReadingEvent, e);
}
HRESULT qlCommunicationController::put_WatchSelections(VARIANT_BOOL e) {
    return Boolean(kWatchSelectionsEvent, e);
}
HRESULT qlCommunicationController::put_IdentifyHyperlinks(VARIANT_BOOL e) {
    return Boolean(kIdentifyHyperlinksEvent, e);
}
HRESULT qlCommunicationController::put_SpeakingState(VARIANT_BOOL s) {
    return Boolean(kSpeakingStateEvent, s);
}
HRESULT qlCommunicationController::SpeechShortcutStateChanged() {
    return Command(kSpeechShortcutStateChangedEvent);
}

HRESULT qlCommunicationController::DoDictionaryLookup() {
    return Command(kDictionaryLookupEvent);
}
HRESULT qlCommunicationController::DoTranslate() {
    return Command(kTranslateEvent);
}
HRESULT qlCommunicationController::SaveToMp3() {
    return Command(kSaveToMp3Event);
}

HRESULT qlCommunicationController::SpeakSelection(OLE_HANDLE ohHandle) {
    cells_.WriteLong(kSpeakSelectionEvent, std::int32_t(ohHandle));
    return Finish();
}

HRESULT qlCommunicationController::put_Speaking(VARIANT_BOOL s) {
    return Boolean(kSpeakingEvent, s);
}
HRESULT qlCommunicationController::StopSpeech() {
    return Command(kStopSpeechEvent);
}

}  // namespace vl::ipc
