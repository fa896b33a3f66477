// The writing end of the settings bus: each member stores one value (or none, for a command),
// broadcasts its bus event to every receiver of the user, and then pumps the calling thread's
// messages for 50 ms, so a caller sees re-entrant calls (its own receiver's callbacks among them)
// during every member. A new controller is made for each broadcast and released after it.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"
#include "platform/com/object.h"

namespace vl::ipc {

class qlCommunicationController : public com::Object<com::Dual<IqlCommunicationController>,
                                                     com::Dual<IqlCommunicationController2>> {
public:
    // The pump after every member.
    static constexpr win::Millis kPumpTime{50};

    HRESULT FinalConstruct();

    // Every member answers S_OK: callers in the forms language have no error trap around them.
    // A null or empty voice name is not sent; a colour that stands for no colour leaves its cell
    // as it was, and its event is still announced.
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_SpeechEnabled(VARIANT_BOOL enabled) override;
    HRESULT put_CustomPointersEnabled(VARIANT_BOOL enabled) override;
    HRESULT put_ColouringEnabled(VARIANT_BOOL enabled) override;
    HRESULT PronunciationsChanged() override;
    HRESULT put_TextReaderEnabled(VARIANT_BOOL enabled) override;
    HRESULT put_TranslucentTextReaderEnabled(VARIANT_BOOL enabled) override;
    HRESULT put_FGColour(OLE_COLOR colour) override;
    HRESULT put_BGColour(OLE_COLOR colour) override;
    HRESULT put_TextReaderMode(qlTextReaderMode mode) override;
    HRESULT put_ContinuousReading(VARIANT_BOOL enabled) override;
    HRESULT put_WatchSelections(VARIANT_BOOL enabled) override;
    HRESULT put_IdentifyHyperlinks(VARIANT_BOOL enabled) override;
    HRESULT put_SpeakingState(VARIANT_BOOL speaking) override;
    HRESULT SpeechShortcutStateChanged() override;

    HRESULT DoDictionaryLookup() override;
    HRESULT DoTranslate() override;
    HRESULT SaveToMp3() override;
    HRESULT SpeakSelection(OLE_HANDLE ohHandle) override;
    HRESULT put_Speaking(VARIANT_BOOL speaking) override;
    HRESULT StopSpeech() override;

private:
    // Pumps, then answers S_OK.
    HRESULT Finish();
    HRESULT Boolean(int event, VARIANT_BOOL value);
    HRESULT Command(int event);

    qlCommunicationCells cells_;
};

}  // namespace vl::ipc
