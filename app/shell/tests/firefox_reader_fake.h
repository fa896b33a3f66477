// The Firefox interface object as the speech code reaches it by name, and its bridge (SocketMan,
// the same object): it records the calls and hands out the sentences a test gives it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"

namespace vl::app::testing {

struct DFirefoxReaderFake : IDispatch {};
VL_DEFINE_IID(DFirefoxReaderFake, "5b0e8f0c-2d51-4c4e-9a55-8f0d3e6a1c21");

class FirefoxReaderFake final
    : public com::Object<com::Dispinterface<DFirefoxReaderFake, FirefoxReaderFake>> {
public:
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<FirefoxReaderFake>;
        using F = FirefoxReaderFake;
        static const com::DispatchTable table{
            M::Function(u"RaisingSpeak", 1, &F::RaisingSpeak),
            M::Method(u"UnHighlight", 2, &F::UnHighlight),
            M::Method(u"highlight", 3, &F::highlight),
            M::Method(u"scrollToCurrentText", 4, &F::scrollToCurrentText),
            M::Method(u"UnHighlightIt", 5, &F::UnHighlightIt),
            M::Method(u"KillHover", 6, &F::KillHover),
            M::Method(u"moveforward", 7, &F::moveforward),
            M::Function(u"GetSpeechText", 8, &F::GetSpeechText),
            M::Function(u"GetText", 22, &F::GetText),
            M::Method(u"Highlightword", 9, &F::Highlightword),
            M::Get(u"SocketMan", 10, &F::get_SocketMan),
            M::Function(u"StopSpeechOnlyCalled", 11, &F::StopSpeechOnlyCalled),
            M::Get(u"ReadyToSpeakFlag", 12, &F::get_ReadyToSpeakFlag),
            M::Put(u"ReadyToSpeakFlag", 12, &F::put_ReadyToSpeakFlag),
            M::Put(u"StopSpeechOnly", 13, &F::put_StopSpeechOnly),
            // What the hover step asks.
            M::Put(u"ContRead", 14, &F::put_ContRead),
            M::Function(u"stopSpeechNow", 15, &F::stopSpeechNow),
            M::Function(u"StartFromPoint", 16, &F::StartFromPoint),
            M::Function(u"startSession", 17, &F::startSession),
            M::Function(u"getWordCount", 18, &F::getWordCount),
            M::Function(u"getTextType", 19, &F::getTextType),
            M::Method(u"ResetFocusChanged", 20, &F::ResetFocusChanged),
            // What the site check asks; not recorded, as it is asked at every check.
            M::Get(u"getMainURL", 21, &F::get_getMainURL),
            // Asked at every word; not recorded.
            M::Get(u"SpeechTextsReceived", 23, &F::get_SpeechTextsReceived)};
        return table;
    }

    HRESULT RaisingSpeak(SHORT* raising) { return Answer(u"RaisingSpeak", raising, false); }
    HRESULT UnHighlight() { return Record(u"UnHighlight"); }
    HRESULT highlight() { return Record(u"highlight"); }
    HRESULT scrollToCurrentText() { return Record(u"scrollToCurrentText"); }
    HRESULT UnHighlightIt() { return Record(u"UnHighlightIt"); }
    HRESULT KillHover() { return Record(u"KillHover"); }
    // The extension answers with the next sentence when it has one.
    HRESULT moveforward() {
        readyToSpeak = !sentences.empty();
        if (readyToSpeak) ++speechTexts;
        return Record(u"moveforward");
    }
    HRESULT GetSpeechText(BSTR* text) { return GetText(text); }
    HRESULT GetText(BSTR* text) {
        std::u16string next;
        if (!sentences.empty()) {
            next = sentences.front();
            sentences.pop_front();
        }
        return com::Bstr(next).CopyTo(text);
    }
    HRESULT Highlightword(LONG word) {
        return Record(u"Highlightword(" + std::u16string(1, char16_t(u'0' + word % 10)) + u")");
    }
    HRESULT get_SocketMan(IDispatch** bridge) {
        AddRef();
        *bridge = this;
        return S_OK;
    }
    HRESULT StopSpeechOnlyCalled(SHORT* called) {
        return Answer(u"StopSpeechOnlyCalled", called, false);
    }
    HRESULT get_ReadyToSpeakFlag(SHORT* ready) {
        return Answer(u"ReadyToSpeakFlag", ready, readyToSpeak);
    }
    HRESULT put_ReadyToSpeakFlag(SHORT ready) {
        readyToSpeak = ready != 0;
        return Record(ready ? u"ReadyToSpeakFlag=True" : u"ReadyToSpeakFlag=False");
    }
    HRESULT put_StopSpeechOnly(SHORT) { return Record(u"StopSpeechOnly=False"); }
    HRESULT put_ContRead(SHORT on) { return Record(on ? u"ContRead=True" : u"ContRead=False"); }
    HRESULT stopSpeechNow(SHORT* stop) { return Answer(u"stopSpeechNow", stop, false); }
    // A unit starts at any point; it has two words and bookmarks.
    HRESULT StartFromPoint(LONG x, LONG y, SHORT* started) {
        return Answer(u"StartFromPoint(" + std::u16string(1, char16_t(u'0' + x % 10)) + u"," +
                          std::u16string(1, char16_t(u'0' + y % 10)) + u")",
                      started, true);
    }
    HRESULT startSession(SHORT* started) { return Answer(u"startSession", started, true); }
    HRESULT getWordCount(SHORT* count) {
        *count = 2;
        return Record(u"getWordCount");
    }
    HRESULT getTextType(SHORT* code) {
        *code = 1;
        return Record(u"getTextType");
    }
    HRESULT ResetFocusChanged() { return Record(u"ResetFocusChanged"); }
    HRESULT get_getMainURL(BSTR* url) { return com::Bstr(mainURL).CopyTo(url); }
    HRESULT get_SpeechTextsReceived(LONG* count) {
        *count = speechTexts;
        return S_OK;
    }

    std::vector<std::u16string> calls;
    // What GetSpeechText and GetText hand out, in turn (the speech text and its cleaned text).
    std::deque<std::u16string> sentences;
    bool readyToSpeak = false;
    LONG speechTexts = 0;    // the speech texts the extension has sent
    std::u16string mainURL;  // the address of the page shown

private:
    HRESULT Record(std::u16string call) {
        calls.push_back(std::move(call));
        return S_OK;
    }
    HRESULT Answer(std::u16string_view member, SHORT* out, bool value) {
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return Record(std::u16string(member));
    }
};

}  // namespace vl::app::testing
