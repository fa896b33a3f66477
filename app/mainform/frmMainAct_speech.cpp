// Speech requests and their word events. A request turns a text, or the words of the page
// reader's current unit, into word objects and hands them to the speech manager under a new
// session number; the manager's word events then move the highlight in the page and in the text
// reader window, and the end of the text stops the reading or, in Firefox, goes on with the next
// sentence.
//
// Choices made here:
//   - The MP3 engine reports its saving (-5) and its finished download (-4) with those values in
//     the session field, so the saving flag follows them before any filter; the tray menu relies
//     on it while the engine saves.
//   - The program's own texts are spoken under modSpeech::kOwnTextSession, which requests never
//     take, so their word events never touch the page.
//   - While the translator window shows, the page's highlighting is left alone, but a request
//     made while speech is switched off is still dropped.
//   - An end of text clears gblnSpeaking even when the text reader window never saw the last
//     word: the empty last word of a page unit may bring no event.
//   - The reading state says "speech under way" (3) as soon as a request has been handed to the
//     speech manager, not from its first word event on: continuous reading waits on it.
#include <algorithm>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modSpeech.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/forms/form.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app {

namespace {

constexpr std::u16string_view kToolbarTitle = u"Vocaline 6 Toolbar";
constexpr HRESULT kServerDisconnected = static_cast<HRESULT>(0x80010108);

// The speech manager's word events, handed to the form on the thread that made the sink (the
// manager raises them on its engine's thread).
class SpeechEvents final
    : public com::Object<com::Dispinterface<_IqlSpeechManagerEvents, SpeechEvents>> {
public:
    SpeechEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(&program), form_(std::move(form)), formThread_(win::CurrentThreadId()) {}
    static const com::DispatchTable& DispatchTable() {
        static const com::DispatchTable table{com::DispatchMembers<SpeechEvents>::Method(
            u"OnSpeech", DISPID_IqlSpeechManagerEvents_OnSpeech, &SpeechEvents::OnSpeech)};
        return table;
    }
    HRESULT OnSpeech(LONG lWord, LONG lSession) {
        win::PostClosure(formThread_, [program = program_, form = form_, lWord, lSession] {
            const auto target = std::static_pointer_cast<frmMainAct>(form.lock());
            if (!target || !target->IsLoaded()) return;
            Contained(*program, u"m_oSpeechMan_OnSpeech",
                      [&] { target->m_oSpeechMan_OnSpeech(lWord, lSession); });
        });
        return S_OK;
    }

private:
    Program* program_;  // outlives its main form
    std::weak_ptr<forms::Form> form_;
    win::ThreadId formThread_;
};

// The words as the one Variant that Speak takes: an array of word objects from 0.
com::Variant WordArray(const std::vector<ComPtr<IqlWord>>& words) {
    auto array = com::SafeArray::Vector(VT_DISPATCH, static_cast<ULONG>(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i)
        Check(
            array.Put(static_cast<LONG>(i), com::Variant(static_cast<IDispatch*>(words[i].get()))));
    return com::Variant(std::move(array));
}

ComPtr<IqlWord> NewWord(std::u16string_view text) {
    auto word = CreateObject<IqlWord>(CLSID_qlWord);
    Check(word->put_Word(com::Bstr(text).get()));
    return word;
}

}  // namespace

void frmMainAct::ListenToSpeechEvents() {
    auto& f = program().state.frmMainAct;
    auto connection =
        com::EventConnection::Connect(f.m_oSpeechMan.get(), IID__IqlSpeechManagerEvents,
                                      com::Make<SpeechEvents>(program(), weak_from_this()).get());
    if (!connection) RaiseFailure(connection.error());
    f.mobjSpeechEvents = std::move(*connection);
}

void frmMainAct::GetCurSession() {
    auto& f = program().state.frmMainAct;
    f.mintSession = modSpeech::NextSession(f.mintSession);
}

bool frmMainAct::ISTransShowing() {
    auto& f = program().state.frmMainAct;
    // The translator's windows carry four blanks after the localised title.
    bool showing = FindVisibleWindowByTitle(f.TranslatorWindowTitle + u"    ") != 0;
    if (!showing && f.Trans) showing = CallByName(f.Trans.get(), u"IsTransShowing").ToBool();
    // Looked up on every CTRL-timer tick: the walk is cheap next to the tick, so nothing is cached.
    if (IDispatch* toolbar = f.VLToolbar.get()) {
        if (showing)
            CallByName(toolbar, u"DisableHoverButton");
        else if (!f.blnSpeakingSelection)
            CallByName(toolbar, u"EnableHoverButton");
    }
    return showing;
}

namespace {

// The first top-level window from the top down whose title (as much as 255 characters of it)
// contains `title`, exactly as written.
win::HWND FirstWindowTitled(std::u16string_view title) {
    for (win::HWND window = win::GetWindow(win::GetDesktopWindow(), win::GW_CHILD); window != 0;
         window = win::GetWindow(window, win::GW_HWNDNEXT)) {
        const std::u16string text = win::GetWindowText(window).substr(0, 255);
        if (!text.empty() && text.find(title) != std::u16string::npos) return window;
    }
    return 0;
}

}  // namespace

win::HWND frmMainAct::FindVisibleWindowByTitle(std::u16string_view title) {
    const win::HWND window = FirstWindowTitled(title);
    return window != 0 && win::IsWindowVisible(window) ? window : 0;
}

win::HWND frmMainAct::FindWindowByTitle(std::u16string_view title) {
    return FirstWindowTitled(title);
}

void frmMainAct::SpeakOwnText(std::u16string_view text, bool pronunciations) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    m.gastrWords = vb::Split(text, u" ");
    m.gaoWords.clear();
    for (const auto& word : m.gastrWords)
        m.gaoWords.push_back(NewWord(word));
    auto settings = CreateObject<IqlSpeechSettings>(CLSID_qlSpeechSettings);
    Check(settings->put_PronunciationsEnabled(pronunciations ? VARIANT_TRUE : VARIANT_FALSE));
    Check(modSpeech::Required(f.m_oSpeech)
              ->Speak(WordArray(m.gaoWords), modSpeech::kOwnTextSession, settings.get()));
}

void frmMainAct::access_AccessibilityText(std::u16string_view /*role*/,
                                          std::u16string_view strSpeechString,
                                          std::int32_t eSpeakingStatusSet,
                                          std::int32_t /*lngWords*/, std::int32_t lngTextCode) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if ((Visible() || m.gblnPronsOpen) && !m.gblnSpeakingOwnText) return;
    GetCurSession();

    bool speakSent = false;
    bool speakingSet = false;
    vb::OnErrorGoTo(
        [&] {
            UsePronunciationsOfSite();
            const bool inFirefox = f.ReadingInFireFox;
            FirefoxReader firefox{f.htmlctrlFF};
            HtmlctrlReader html{com::ComPtr<IDispatch>(HtmlctrlIE->Object())};
            ActiveReader& reader = inFirefox ? static_cast<ActiveReader&>(firefox) : html;
            // Counted before anything below pumps: a text that arrives meanwhile stops this one.
            if (inFirefox) f.mlngFirefoxTextsAtSpeak = firefox.bridgeSpeechTextsReceived();
            const bool saveMp3 = eSpeakingStatusSet == SpeakingStatus::SaveMp3;
            const bool words =
                eSpeakingStatusSet == SpeakingStatus::Page && TextCode::HasBookmarks(lngTextCode)
                    ? TakePageWords(reader, inFirefox, lngTextCode == TextCode::Equation)
                    : TakeTextWords(strSpeechString, inFirefox, saveMp3);
            if (!words) return;
            if (!HighlightForSpeech(reader, saveMp3)) return;
            const bool textReader = chkTextRead->Value() == 1;
            const auto settings = SpeechSettingsFor(saveMp3);
            if (textReader && !m.gblnSpeakingOwnText && m.gblnVoiceSupportsEvents && !saveMp3)
                ShowWordsInTextReader();

            m.gblnSpeaking = true;
            speakingSet = true;
            if (inFirefox) WaitForFirefoxSpeakEvent(firefox);
            f.mintFirefoxSession = inFirefox ? f.mintSession : 0;
            Check(modSpeech::Required(f.m_oSpeech)
                      ->Speak(WordArray(m.gaoWords), f.mintSession, settings.get()));
            speakSent = true;
            // Speech is under way from here, not only from its first word event: a pass of
            // continuous reading in between would take the next sentence and cut this one off,
            // its words dropped as another session's. Its end of text (access_StopAll) lets
            // the next pass go on; a voice without word events brings no end of text either.
            if (m.gblnVoiceSupportsEvents) m.glngReadState = ReadState::Speaking;
            ShowServerVoiceWait(textReader);
        },
        [&](const vb::ErrorInfo& e) {
            // A request that never reached the engine brings no end of text to clear the flag.
            if (speakingSet && !speakSent) m.gblnSpeaking = false;
            if (modSpeech::CallsForLocalVoice(e.number)) {
                SwitchVoice();
                return;
            }
            const std::u16string lower = text::Lower(e.description);
            if (m.gblnOverFirefox &&
                (lower.find(u"getspeechtextarrayentry") != std::u16string::npos ||
                 lower.find(u"automation") != std::u16string::npos))
                return;
            if (e.number == kServerDisconnected) return;
            LogMessage(program(), e.description);
        });
}

void frmMainAct::UsePronunciationsOfSite() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const std::u16string& data = m.gstrDataFolder;
    com::ComPtr<IqlPronunciationManager> prons;
    Check(modSpeech::Required(f.m_oSpeechMan)->get_Pronunciations(prons.put()));
    Check(prons->PronunciationsForFile(com::Bstr(data + u"\\userprons.ini").get(),
                                       f.oCurrentPronFile.put()));
    vb::ResumeNext next;
    next([&] {
        Check(prons->PronunciationsForFile(com::Bstr(data + u"\\pron.ini").get(),
                                           f.oCurrentPronFile.put()));
    });
    next([&] {
        const std::u16string section =
            m.glngSiteID != 0 ? u"[" + text::FromUtf8(std::to_string(m.glngSiteID)) + u"]"
                              : std::u16string(u"[Details]");
        Check(modSpeech::Required(f.oCurrentPronFile)->SetActiveSection(com::Bstr(section).get()));
    });
}

bool frmMainAct::TakePageWords(ActiveReader& reader, bool inFirefox, bool equation) {
    auto& m = program().state.modMain;
    std::int32_t words = reader.getSpeechTextArraySize();
    std::int32_t tickers = reader.getOrigTextArraySize();
    if (inFirefox) {  // the Firefox reader counts in 16 bits
        words = static_cast<std::int16_t>(words);
        tickers = static_cast<std::int16_t>(tickers);
    }
    if (equation) {
        --words;
        --tickers;
    }
    if (words == -1 || tickers == -1) return false;
    m.glngLastWordIndex = words;
    m.gaoWords.assign(static_cast<std::size_t>(std::max(words + 1, 0)), nullptr);
    m.gastrWords.assign(m.gaoWords.size(), {});
    m.gastrTickerWords.assign(static_cast<std::size_t>(std::max(tickers + 1, 0)), {});
    for (std::int32_t i = 0; i <= words; ++i) {
        const std::u16string entry = reader.getSpeechTextArrayEntry(i);
        auto word = NewWord(entry);
        m.gastrWords[i] = entry;
        if (m.gblnIdentifyLinks) {
            if (reader.getSpeechTextLinkStart(i)) {
                const std::u16string preword = vb::Trim(txtHyper->Text()) + u":";
                Check(word->put_Preword(com::Bstr(preword).get()));
            } else {
                reader.getSpeechTextLinkEnd(i);
            }
        }
        m.gaoWords[i] = std::move(word);
    }
    // The text reader window shows the page's own words: the Firefox reader's speech words,
    // the highlight control's original ones.
    for (std::int32_t i = 0; i <= tickers; ++i)
        m.gastrTickerWords[i] =
            inFirefox ? reader.getSpeechTextArrayEntry(i) : reader.getOrigTextArrayEntry(i);
    return true;
}

bool frmMainAct::TakeTextWords(std::u16string_view text, bool inFirefox, bool saveMp3) {
    auto& m = program().state.modMain;
    // Read in Firefox, each word's number goes to the extension, which counts the words of its
    // own text: no blanks are added after its full stops.
    const auto words = inFirefox ? modSpeech::ExtensionWords(text) : modSpeech::TextWords(text);
    if (words.empty()) return false;
    m.gastrWords = words;
    m.gastrTickerWords = words;
    m.glngLastWordIndex = static_cast<std::int32_t>(words.size()) - 1;
    m.gaoWords.clear();
    for (const auto& word : words)
        m.gaoWords.push_back(NewWord(saveMp3 && !inFirefox ? modSpeech::Mp3Replaced(word) : word));
    return true;
}

bool frmMainAct::HighlightForSpeech(ActiveReader& reader, bool saveMp3) {
    auto& m = program().state.modMain;
    // The page's highlighting; left alone while the translator window shows.
    const bool translator = ISTransShowing();
    if (!translator &&
        (!m.gblnSpeakSelections || m.glngSelectionKind == SelectionKind::BrowserPage))
        reader.unhighlight();
    if (m.gblnSpeechToggledOff) return false;
    const bool textReader = chkTextRead->Value() == 1;
    if (!translator && !saveMp3 && !m.gblnScreenReadSite &&
        m.gintLastTextCode != TextCode::SpeakOnly) {
        if (!textReader && m.gblnHighlight && !m.gblnSpeakingOwnText && !m.gblnSpeakSelections)
            reader.highlight();
        else if (!textReader && m.gblnSpeakSelections &&
                 m.glngSelectionKind == SelectionKind::BrowserPage && m.gblnHighlight &&
                 !m.gblnSpeakingOwnText && m.gblnVoiceSupportsEvents)
            reader.highlight();
        else if (textReader && m.gblnHighlight && !m.gblnSpeakingOwnText)
            reader.highlight();
        else if (!m.gblnHighlight)
            reader.scrollToCurrentText();
    }
    if (!translator && !saveMp3 && m.gblnHoverArmed && m.gblnHighlight) reader.highlight();
    return true;
}

com::ComPtr<IqlSpeechSettings> frmMainAct::SpeechSettingsFor(bool saveMp3) {
    auto settings = CreateObject<IqlSpeechSettings>(CLSID_qlSpeechSettings);
    Check(settings->put_PronunciationsEnabled(VARIANT_TRUE));
    if (saveMp3) {
        Check(settings->put_SaveToMp3(VARIANT_TRUE));
        Check(
            settings->put_WindowHandle(static_cast<LONG>(FindVisibleWindowByTitle(kToolbarTitle))));
    }
    return settings;
}

void frmMainAct::ShowWordsInTextReader() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if (!f.TRW) f.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
    f.mblnReaderWordsPending = true;
    LetByName(f.TRW.get(), u"TickerText",
              com::Variant(com::SafeArray::OfStrings(m.gastrTickerWords)));
}

void frmMainAct::WaitForFirefoxSpeakEvent(FirefoxReader& firefox) {
    for (int pass = 0; pass < 20 && firefox.raisingSpeak(); ++pass) {
        win::Sleep(win::Millis(50));
        forms::DoEvents();
    }
}

void frmMainAct::ShowServerVoiceWait(bool textReader) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    com::ComPtr<IqlVoice> voice;
    Check(modSpeech::Required(f.m_oVoices)->VoiceDetailsById(m.glngVoiceID, voice.put()));
    com::Bstr type;
    if (voice) Check(voice->get_VoiceType(type.put()));
    if (type == std::u16string_view(u"qlSpeechServer") && !textReader && !m.gblnHighlight) {
        modHook::RestoreCursors(program());
        forms::Screen().MousePointer(forms::ScreenObject::kHourglass);
    }
}

void frmMainAct::m_oSpeechMan_OnSpeech(std::int32_t lWord, std::int32_t lSession) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    vb::ResumeNext step;
    const bool textReader = chkTextRead->Value() == 1;
    FirefoxReader firefox{f.htmlctrlFF};

    // The end of a request read in Firefox: the next sentence of a Play request, else stop.
    if (lWord == SpeechWord::Ended && m.gblnOverFirefox && f.mintFirefoxSession != 0 &&
        lSession == f.mintFirefoxSession) {
        EndOfFirefoxText(firefox, textReader);
        return;
    }
    if (lWord == SpeechWord::Started && m.gblnOverFirefox) return;
    step([&] {
        if (forms::Screen().MousePointer() == forms::ScreenObject::kHourglass)
            modHook::ShowSpeechCursors(program());
    });
    // The MP3 engine's saving reports carry their own value as the session.
    if (lWord == SpeechWord::Mp3Saving) m.gblnEngineSavingMp3 = true;
    if (lWord == SpeechWord::Mp3Saved) m.gblnEngineSavingMp3 = false;
    if (m.gblnMenuShowing || m.gblnSpeechToggledOff || f.blnUnload) return;
    if (lSession != f.mintSession) {
        DisarmHover(m);
        return;
    }
    if (lWord == SpeechWord::ServerFailed) {
        step([&] { SwitchVoice(); });
        return;
    }
    if (lWord == SpeechWord::Ended) {
        EndOfText(firefox, textReader);
        return;
    }
    FollowWord(lWord, firefox, textReader);
}

void frmMainAct::EndOfFirefoxText(FirefoxReader& firefox, bool textReader) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    vb::ResumeNext step;
    step([&] {
        if (textReader) {
            if (!m.gblnContRead || m.gblnSpeakSelections) {
                f.TRW = nullptr;
                firefox.unHighlightIt();
            } else if (!m.gblnSpeakingOwnText && !m.gblnTestSpeech) {
                LetByName(f.TRW.get(), u"WordNo", com::Variant(LONG{-1}));
            }
        }
    });
    m.gblnTestSpeech = false;
    bool stoppedForNewText = false;
    step([&] {
        if (!f.blnSpeakingSelection) stoppedForNewText = firefox.bridgeStopSpeechOnlyCalled();
    });
    if (stoppedForNewText) return;
    // The text just spoken is done with before anything below pumps: a hover tick meanwhile
    // would otherwise find it still ready and, its repeat guard cleared, read it again.
    step([&] { firefox.bridgeReadyToSpeakFlag(false); });
    m.gstrLastCode99Text.clear();
    step([&] {
        if (!firefox.raisingSpeak()) firefox.unHighlightIt();
    });
    bool nextRead = false;  // Play goes on with the next sentence
    step([&] {
        if (!f.blnSpeakingSelection) return;
        forms::DoEvents();
        firefox.moveforward();
        if (!firefox.bridgeReadyToSpeakFlag()) {
            frmMainActCalls::access_StopAll(program());
            return;
        }
        // The cleaned text as it stands: the speech text's bookmark marks, or a blank added after
        // a full stop, would be spoken as words and shift every word's selection in the page.
        const std::u16string next = firefox.getText();
        m.gstrOfficeText = next;
        if (next == f.mstrLastFirefoxText) {
            frmMainActCalls::access_StopAll(program());
            f.mstrLastFirefoxText.clear();
            return;
        }
        f.mstrLastFirefoxText = next;
        nextRead = true;
        access_AccessibilityText(u"", next, SelectionStatus(m), 1, TextCode::Range);
    });
    // The next sentence is being read: a hover tick must not read it again. Only then: a text the
    // extension sent while this end pumped (the sentence the pointer has moved on to) is a new one,
    // and is read next.
    if (nextRead) step([&] { firefox.bridgeReadyToSpeakFlag(false); });
}

void frmMainAct::EndOfText(FirefoxReader& firefox, bool textReader) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    vb::ResumeNext step;
    if (f.mblnReaderWordsPending) {
        // Cut short, or the last (empty) word brought no event: the speech is over either way.
        f.mblnReaderWordsPending = false;
        DisarmHover(m);
        m.gblnSpeaking = false;
        return;
    }
    m.gblnSpeaking = false;
    if (!m.gblnSpeakingOwnText) {
        step([&] { frmMainActCalls::access_StopAll(program()); });
        step([&] {
            if (m.gblnOverFirefox) firefox.unHighlightIt();
        });
    }
    step([&] {
        if (!m.gblnContRead || m.gblnSpeakSelections)
            f.TRW = nullptr;
        else if (textReader && !m.gblnSpeakingOwnText && !m.gblnTestSpeech)
            LetByName(f.TRW.get(), u"WordNo", com::Variant(LONG{-1}));
    });
    m.gblnTestSpeech = false;
}

void frmMainAct::FollowWord(std::int32_t lWord, FirefoxReader& firefox, bool textReader) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    vb::ResumeNext step;
    m.glngReadState = ReadState::Speaking;
    if (lWord == m.glngLastWordIndex) f.mblnReaderWordsPending = false;
    step([&] {
        if (textReader && !m.gblnSpeakingOwnText && f.TRW)
            LetByName(f.TRW.get(), u"WordNo", com::Variant(LONG{lWord}));
    });
    bool translator = false;
    step([&] { translator = ISTransShowing(); });
    if (translator) return;
    if (m.gblnHoverArmed || m.gblnScreenReadSite || !m.gblnVoiceSupportsEvents ||
        m.gintLastTextCode == TextCode::SpeakOnly)
        return;
    step([&] {
        // Word by word only where neither the text reader window nor an own text is followed
        // (the selection-mode rule asks for a subset of the same conditions).
        if (textReader || m.gblnSpeakingOwnText || !m.gblnHighlight) return;
        if (f.ReadingInFireFox) {
            // A word the engine sent before a newer speech text stopped it: the page shows that
            // text now, and the stop flag must last until the stopped reading's end, which
            // leaves the newer text to be read.
            if (firefox.bridgeSpeechTextsReceived() != f.mlngFirefoxTextsAtSpeak) return;
            firefox.bridgeStopSpeechOnly(false);
            firefox.highlightWord(lWord);
        } else {
            LONG word = lWord;
            HtmlctrlIE->Call(HtmlctrlIE::highlightWord, {com::Variant::ByRef(VT_I4, &word)});
        }
    });
}

}  // namespace vl::app
