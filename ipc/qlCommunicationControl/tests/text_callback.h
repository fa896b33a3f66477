// Callback objects for tests, test programs and benchmarks: every callback call becomes one call
// of Note(member, value) with the value as text (voice names in UTF-8, Booleans and numbers in
// decimal, nothing for commands). Note's result is the member's answer.
#pragma once

#include <string>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"

namespace bus_test {

// The base must already inherit the callback interface, because each member here is an override. A
// concrete test class supplies Note, and whatever HRESULT Note returns goes straight back to the
// caller, so a test can simulate a failing receiver there.
template <typename Base>
class TextCallbackOf : public Base {
public:
    // The member name is a hand-written string, here and in the other overrides. The compiler does
    // not compare it with the method, so a renamed or copied override needs its string changed as
    // well.
    HRESULT OnVoiceChanged(BSTR v) override {
        return Note("OnVoiceChanged", vl::text::ToUtf8(vl::com::View(v)));
    }
    HRESULT OnSpeedChanged(LONG v) override { return Note("OnSpeedChanged", Text(v)); }
    // VARIANT_TRUE is -1, so a true Boolean arrives in Note as "-1" and a false one as "0".
    // Expected values in tests must be written that way, not as "1" or "True".
    HRESULT OnSpeechEnabledChanged(VARIANT_BOOL v) override {
        return Note("OnSpeechEnabledChanged", Text(v));
    }
    HRESULT OnCustomPointerEnabledChanged(VARIANT_BOOL v) override {
        return Note("OnCustomPointerEnabledChanged", Text(v));
    }
    HRESULT OnColouringEnabled(VARIANT_BOOL v) override {
        return Note("OnColouringEnabled", Text(v));
    }
    HRESULT OnPronunciationsChanged() override { return Note("OnPronunciationsChanged", {}); }
    HRESULT OnTextReaderEnabledChanged(VARIANT_BOOL v) override {
        return Note("OnTextReaderEnabledChanged", Text(v));
    }
    HRESULT OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL v) override {
        return Note("OnTranslucentTextReaderEnabledChanged", Text(v));
    }
    // OLE_COLOR is unsigned, so colours with the high bit set stay positive: 0x000000FF gives
    // "255" and 0x80000005 gives "2147483653".
    HRESULT OnFGColorChanged(OLE_COLOR v) override { return Note("OnFGColorChanged", Text(v)); }
    HRESULT OnBGColorChanged(OLE_COLOR v) override { return Note("OnBGColorChanged", Text(v)); }
    HRESULT OnTextReaderModeChanged(qlTextReaderMode v) override {
        return Note("OnTextReaderModeChanged", Text(v));
    }
    HRESULT OnContinuousReadingChanged(VARIANT_BOOL v) override {
        return Note("OnContinuousReadingChanged", Text(v));
    }
    HRESULT OnWatchSelectionsChanged(VARIANT_BOOL v) override {
        return Note("OnWatchSelectionsChanged", Text(v));
    }
    HRESULT OnIdentifyHyperlinksChanged(VARIANT_BOOL v) override {
        return Note("OnIdentifyHyperlinksChanged", Text(v));
    }
    HRESULT OnSpeakingStateChanged(VARIANT_BOOL v) override {
        return Note("OnSpeakingStateChanged", Text(v));
    }
    HRESULT OnSpeechShortcutStateChanged() override {
        return Note("OnSpeechShortcutStateChanged", {});
    }

protected:
    // Both arguments may be temporaries built for this one call, so an implementation that keeps
    // them must copy the strings.
    virtual HRESULT Note(const std::string& member, const std::string& value) = 0;
    // A type works here if std::to_string accepts it; the reader mode enum is therefore reported
    // by its number, not its name.
    template <typename Number>
    static std::string Text(Number value) {
        return std::to_string(value);
    }
};

// A callback of the first interface only.
using FirstTextCallback =
    TextCallbackOf<vl::com::Object<vl::com::Dual<IqlCommunicationReceiverCallback>>>;

// A callback of both interfaces.
class FullTextCallback
    : public TextCallbackOf<vl::com::Object<vl::com::Dual<IqlCommunicationReceiverCallback>,
                                            vl::com::Dual<IqlCommunicationReceiverCallback2>>> {
public:
    HRESULT OnDictionaryLookup() override { return Note("OnDictionaryLookup", {}); }
    HRESULT OnTranslate() override { return Note("OnTranslate", {}); }
    HRESULT OnSaveToMp3() override { return Note("OnSaveToMp3", {}); }
    HRESULT OnSpeakSelection(OLE_HANDLE v) override { return Note("OnSpeakSelection", Text(v)); }
    // This is a different event from OnSpeakingStateChanged in the first interface. Both carry a
    // Boolean, so just the member name tells them apart in Note.
    HRESULT OnSpeakingChanged(VARIANT_BOOL v) override {
        return Note("OnSpeakingChanged", Text(v));
    }
    HRESULT OnStopSpeech() override { return Note("OnStopSpeech", {}); }
};

}  // namespace bus_test
