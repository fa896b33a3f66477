// The main form's side of the speech service: the speech manager made and configured at the
// load, the voice list, the voice test, and the switches between the user's voice, a local
// fallback voice and a server voice for MP3.
#include <optional>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modLocale.h"
#include "app/shell/modSpeech.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

namespace vl::app {

namespace {

constexpr std::u16string_view kTestText = u"This is a test sample of speech.";
constexpr std::u16string_view kNoStreamingBalloon =
    u"Streaming voices are not available at present. Defaulting to Local voices.";
constexpr std::u16string_view kBalloonCaption = u"Vocaline 6";

// The file is read as ANSI, so the section, key and fallback go in as narrow strings and the
// answer is widened here. When the key is missing the caller gets the widened fallback, for
// example u"201" for a voice without an entry in fallback.ini.
std::u16string ProfileString(const std::u16string& file, std::string_view section,
                             std::string_view key, std::string_view fallback) {
    return text::FromAnsi(win::profile::GetString(file, section, key, fallback, 250));
}

// A text file of the data folder, line by line (none when it cannot be read).
std::vector<std::u16string> FileLines(const std::u16string& path) {
    std::vector<std::u16string> lines;
    const auto content = win::files::ReadAll(path);
    if (!content) return lines;
    // Splitting on the line feed and then dropping one trailing carriage return handles both kinds
    // of line ending: "a=b\r\n" gives "a=b". Without that, the last field of a line would keep the
    // carriage return and an exact comparison with a voice name would fail. Empty lines are kept,
    // so callers have to skip what they cannot use.
    for (std::u16string line : vb::Split(text::FromAnsi(*content), u"\n")) {
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::u16string NameOf(IqlVoice* voice) {
    com::Bstr name;
    Check(voice->get_Name(name.put()));
    return name.str();
}

// The name of the selected entry of the voice list; empty when none is.
std::u16string SelectedVoice(forms::ComboBox& list) {
    return list.ListIndex() >= 0 ? list.List(list.ListIndex()) : std::u16string();
}

LONG IdOf(IqlVoice* voice) {
    LONG id = 0;
    Check(voice->get_Id(&id));
    return id;
}

}  // namespace

// Builds the speech side in a fixed order: manager and its interfaces, events, Initialise,
// configuration files, voice list, starting voice, pronunciation files, and last the facts about
// the chosen voice. The whole run sits in one trap, so the first failing step skips all later ones
// and leaves their fields as they were.
void frmMainAct::InitSpeechEngine() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const std::u16string& data = m.gstrDataFolder;
    LogAndGoOn(program(), {}, [&] {
        f.m_oSpeechMan = CreateObject<IqlSpeechManager>(CLSID_qlSpeechManager);
        // m_oSpeech and m_oVoices are further interfaces of the one speech manager object, not
        // objects of their own. That is why the unload has to release all three.
        Check(f.m_oSpeechMan.As(f.m_oSpeech));
        Check(f.m_oSpeechMan.As(f.m_oVoices));
        f.mintSession = 0;
        // The events are connected before Initialise, so anything the service raises while
        // starting already has a listener.
        ListenToSpeechEvents();
        Check(modSpeech::Required(f.m_oSpeech)->Initialise());
        com::ComPtr<IqlConfigManager> config;
        Check(modSpeech::Required(f.m_oSpeechMan)->get_ConfigManager(config.put()));
        // safevoices.ini and voicemap.ini are also the two files the update snapshots and compares
        // to set mblnVoiceFilesChanged. SwitchVoiceForMP3 reads both directly as well, so a change
        // of name or folder must be made in all these places.
        Check(config->put_SafeVoicesFile(com::Bstr(data + u"\\safevoices.ini").get()));
        Check(config->put_VoiceMap(com::Bstr(data + u"\\voicemap.ini").get()));
        Check(config->put_ConfigurationFile(com::Bstr(data + u"\\config.ini").get()));
        Check(config->put_SubFile(com::Bstr(data + u"\\sub.ini").get()));

        com::Variant voices;
        Check(modSpeech::Required(f.m_oVoices)->get_Voices(&voices));
        f.mavarVoices.clear();
        // Only an array of objects is accepted; any other result leaves the voice list empty. The
        // upper bound is inclusive, as in every SAFEARRAY, hence the <= in the loop.
        if (voices.vt == (VT_ARRAY | VT_DISPATCH)) {
            const auto array = com::SafeArray::CopyOf(voices.parray);
            for (LONG i = array.LowerBound(); i <= array.UpperBound(); ++i) {
                com::Variant element;
                Check(array.Get(i, element));
                com::ComPtr<IqlVoice> voice;
                if (element.vt == VT_DISPATCH && element.pdispVal)
                    Check(element.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void()));
                f.mavarVoices.push_back(std::move(voice));
            }
        }

        const std::u16string startVoice =
            ProfileString(data + u"\\settings.ini", "DefaultSettings", "Voice", "");
        for (const auto& voice : f.mavarVoices) {
            const std::u16string name = NameOf(voice.get());
            cmbVoices->AddItem(name);
            // NewIndex is the position the entry just added really took, which stays right even if
            // the list box sorts its entries.
            if (name == startVoice) cmbVoices->ListIndex(cmbVoices->NewIndex());
        }

        Check(modSpeech::Required(f.m_oVoices)->put_Pitch(60));
        Check(modSpeech::Required(f.m_oVoices)->put_Speed(sldSpeed->Value() * 10));
        Check(modSpeech::Required(f.m_oVoices)->put_Volume(60));
        // Without a match for the stored voice the index is -1, and the first entry is taken.
        // Index 0 also passes the test and is merely set again. An empty list stays without a
        // selection, and the selected name is then empty.
        if (cmbVoices->ListIndex() < 1) {
            if (cmbVoices->ListCount() > 0) cmbVoices->ListIndex(0);
        }
        const std::u16string selected = SelectedVoice(*cmbVoices);
        Check(modSpeech::Required(f.m_oVoices)->put_Voice(com::Bstr(selected).get()));

        com::ComPtr<IqlPronunciationManager> prons;
        Check(modSpeech::Required(f.m_oSpeechMan)->get_Pronunciations(prons.put()));
        // Slot 0 holds the user's own pronunciations and slot 1 the supplied ones. The data-file
        // update downloads pron.ini anew but not userprons.ini, so user entries kept in slot 1's
        // file would be lost.
        Check(prons->AddPronunciationFile(com::Bstr(data + u"\\userprons.ini").get(),
                                          f.maoPronLists[0].put()));
        Check(prons->AddPronunciationFile(com::Bstr(data + u"\\pron.ini").get(),
                                          f.maoPronLists[1].put()));

        com::ComPtr<IqlVoice> details;
        Check(modSpeech::Required(f.m_oVoices)
                  ->VoiceDetails(com::Bstr(selected).get(), details.put()));
        if (!details) throw vb::RuntimeError(vb::kObjectVariableNotSet);  // no such voice
        VARIANT_BOOL events = VARIANT_FALSE, mp3 = VARIANT_FALSE;
        Check(details->get_SupportsEvents(&events));
        // A VARIANT_BOOL is true as -1, not 1, so it is compared with VARIANT_FALSE instead of
        // with true.
        m.gblnVoiceSupportsEvents = events != VARIANT_FALSE;
        m.glngVoiceID = IdOf(details.get());
        Check(details->get_SupportsSavingToMp3(&mp3));
        m.gblnVoiceSupportsMp3 = mp3 != VARIANT_FALSE;

        Check(modSpeech::Required(f.m_oVoices)->put_Voice(com::Bstr(selected).get()));
        Check(modSpeech::Required(f.m_oVoices)->put_Speed(sldSpeed->Value() * 10));
    });
}

// The disabled button doubles as the mark that a test is under way. It comes back by one of three
// ways: the timer's tick after speech was started, the error handler, or SwitchVoice.
void frmMainAct::cmdTestSpeech_Click() {
    auto& m = program().state.modMain;
    if (!cmdTestSpeech->Enabled()) return;
    cmdTestSpeech->Enabled(false);
    cmbVoices->Enabled(false);
    GetCurSession();
    vb::OnErrorGoTo(
        [&] {
            std::u16string testText = modLocale::LocalisedText(program(), u"TestVoice", u"Text");
            if (testText.empty()) testText = kTestText;
            m.gblnTestSpeech = true;
            m.gblnSpeakingOwnText = true;
            m.gblnSpeaking = true;
            recorded::Pause(program(), 1.0f);
            SpeakOwnText(testText, false);
            tmrTestSpeech->Enabled(true);
        },
        [&](const vb::ErrorInfo& e) {
            // The test never reached the engine, so no end of text will clear the flag.
            m.gblnSpeaking = false;
            // Error numbers are signed 32-bit values, so the constant needs the cast to compare
            // equal. This one error moves to the fallback voice instead of being logged;
            // SwitchVoice enables both controls itself, which is why the handler can return at
            // once.
            if (e.number == static_cast<std::int32_t>(0xE0040001)) {
                SwitchVoice();
                return;
            }
            cmdTestSpeech->Enabled(true);
            cmbVoices->Enabled(true);
            LogMessage(program(), u"Test Speech " + e.description);
        });
}

void frmMainAct::tmrTestSpeech_Timer() {
    // The timer is stopped first, so each test gets a single tick.
    tmrTestSpeech->Enabled(false);
    cmdTestSpeech->Enabled(true);
    cmbVoices->Enabled(true);
    // The focus cannot be set on a hidden dialog or another tab. Such a failure is passed over so
    // that the test flag below is still cleared.
    vb::ResumeNext next;
    next([&] { cmdTestSpeech->SetFocus(); });
    program().state.modMain.gblnTestSpeech = false;
}

// Replaces a voice that cannot speak by the local one fallback.ini names for its id, and remembers
// the old id for RestorePageVoice. With the entry 205=12, voice 205 gives glngVoiceBeforeFallback
// 205 and glngVoiceID 12. With 205=-1 speech is switched off and both ids are 205, so a further
// call returns at the first test and shows no second balloon.
void frmMainAct::SwitchVoice() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if (m.glngVoiceBeforeFallback == m.glngVoiceID) return;
    if (f.ReadingInFireFox)
        CallByName(f.htmlctrlFF.get(), u"KillHover");
    else
        HtmlctrlIE->Call(HtmlctrlIE::killHover);
    std::u16string balloon = modLocale::LocalisedText(program(), u"Balloon", u"NoStreaming");
    if (balloon.empty()) balloon = kNoStreamingBalloon;
    Vl4tray->Call(DISPID_Vl4tray_balloon,
                  {com::Variant(balloon), com::Variant(kBalloonCaption), com::Variant::I2(5)});
    m.glngVoiceBeforeFallback = m.glngVoiceID;
    cmdTestSpeech->Enabled(true);
    cmbVoices->Enabled(true);
    frmMainActCalls::access_StopAll(program());

    const std::u16string key = text::FromUtf8(std::to_string(m.glngVoiceID));
    m.gstrFallbackMark = ProfileString(m.gstrDataFolder + u"\\fallback.ini", "FallbackVoices",
                                       text::ToUtf8(key), "201");
    // The id is narrowed to 16 bits, so ids in fallback.ini must lie between -32768 and 32767.
    const std::int16_t fallback = static_cast<std::int16_t>(vb::CLng(m.gstrFallbackMark));
    if (fallback == -1) {
        m.gblnSpeechEnabled = false;
    } else {
        bool found = false;
        for (const auto& voice : f.mavarVoices)
            if (voice && IdOf(voice.get()) == fallback) found = true;
        if (found) {
            Check(modSpeech::Required(f.m_oVoices)->put_VoiceById(fallback));
            Check(modSpeech::Required(f.m_oVoices)->put_Speed(sldSpeed->Value() * 10));
            m.glngVoiceID = fallback;
        } else {
            // A fallback voice that is not installed is recorded like a configured -1, because
            // RestorePageVoice turns speech on again only when it finds exactly this mark.
            m.gstrFallbackMark = u"-1";
            m.gblnSpeechEnabled = false;
        }
    }
    cmdTestSpeech->Enabled(true);
    cmbVoices->Enabled(true);
    f.TRW = nullptr;
}

void frmMainAct::RestorePageVoice() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    // Zero means that no voice was replaced, so zero cannot serve as a real voice id here.
    if (m.glngVoiceBeforeFallback == 0) return;
    vb::OnErrorGoTo(
        [&] {
            Check(modSpeech::Required(f.m_oVoices)->put_VoiceById(m.glngVoiceBeforeFallback));
            Check(modSpeech::Required(f.m_oVoices)->put_Speed(sldSpeed->Value() * 10));
            // The fields change only after the engine has accepted voice and speed. If either call
            // fails, the remembered id is kept and a later call can try again.
            m.glngVoiceID = m.glngVoiceBeforeFallback;
            m.glngVoiceBeforeFallback = 0;
            if (m.gstrFallbackMark == u"-1") {
                m.gblnSpeechEnabled = true;
                m.gstrFallbackMark.clear();
            }
        },
        [&](const vb::ErrorInfo& e) {
            desktop::ShowMessageBox(text::FromUtf8(std::to_string(e.number)) + u" " + e.description,
                                    desktop::kOkOnly, App::Title);
        });
}

// Finds a streaming voice for saving MP3 and returns whether there is one. It first maps the
// selected name through voicemap.ini; a name that then contains "streaming" needs no switch.
// Otherwise it looks in safevoices.ini for the streaming voice of the same base name and switches
// to its id. A failing step returns false.
bool frmMainAct::SwitchVoiceForMP3() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    bool result = false;
    LogAndGoOn(program(), u"SwitchVoiceForMP3 ", [&] {
        std::u16string name = SelectedVoice(*cmbVoices);
        // A map line is "mapped=voice": it names the voice when one side equals the name.
        for (const std::u16string& line : FileLines(m.gstrDataFolder + u"\\voicemap.ini")) {
            const auto equals = line.find(u'=');
            if (equals == std::u16string::npos) continue;
            const std::u16string_view before = std::u16string_view(line).substr(0, equals);
            const std::u16string_view after = std::u16string_view(line).substr(equals + 1);
            // Both sides are compared exactly, with case and spaces counting. With the line
            // "Streaming Anna=Anna" either name yields "Streaming Anna", and the first matching
            // line wins.
            if (before == name || after == name) {
                name = std::u16string(before);
                break;
            }
        }
        if (text::Lower(name).find(u"streaming") != std::u16string::npos) {
            result = true;
            return;
        }
        // Everything from the first underscore is dropped: "Anna_x" becomes "Anna" and is looked
        // up as "Streaming Anna". A name without an underscore stays whole, since substr takes
        // npos as the full length.
        const std::u16string cut = name.substr(0, name.find(u'_'));
        std::optional<LONG> id;
        // A safe-voice line is "name,id,...": its name field must be the server voice's.
        for (const std::u16string& line : FileLines(m.gstrDataFolder + u"\\safevoices.ini")) {
            const auto fields = vb::Split(line, u",");
            if (fields.size() < 2) continue;
            if (!text::EqualsNoCase(vb::Trim(fields[0]), u"Streaming " + cut)) continue;
            id = vb::CLng(vb::Trim(fields[1]));
            break;
        }
        // The current id is remembered even when no line matched. RestorePageVoice then sets the
        // same voice again and resets the field to 0; until then the selection menu keeps its MP3
        // item disabled.
        m.glngVoiceBeforeFallback = m.glngVoiceID;
        if (!id) return;
        Check(modSpeech::Required(f.m_oVoices)->put_VoiceById(*id));
        com::ComPtr<IqlVoice> voice;
        Check(modSpeech::Required(f.m_oVoices)->VoiceDetailsById(*id, voice.put()));
        // The name is taken from the engine by id, so it is the engine's own spelling and not the
        // one in safevoices.ini, which was matched without regard to case.
        f.MP3Voice = NameOf(voice.get());
        Check(modSpeech::Required(f.m_oVoices)->put_Speed(sldSpeed->Value() * 10));
        m.glngVoiceID = *id;
        result = true;
    });
    return result;
}

}  // namespace vl::app
