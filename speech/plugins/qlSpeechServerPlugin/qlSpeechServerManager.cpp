/*
 * Keeps the plug-in's state and its tie to COM: registration in the Global Interface Table, the
 * configured servers, the voice list, the voice and speed, and the events. Initialise must come
 * first, since events are dropped until it has run. put_ConfigurationSettings then finds a server
 * and fills the voices; put_Voice and put_Speed store what the next Speak sends. Events from other
 * threads enter through OnSpeechEvent and leave through FireOnSpeech.
 */
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "platform/com/global_interface_table.h"
#include "platform/com/safearray.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

constexpr std::u16string_view kVoicePrefix = u"Streaming ";

// A voice name as the server wrote it: UTF-8, the wire's encoding, so that the name goes back
// as it came; a name that is not UTF-8 is read as Windows-1252, as servers of the ANSI world
// write.
std::u16string VoiceNameText(std::string_view bytes) {
    std::u16string name = text::FromUtf8(bytes);
    // A byte that is not valid UTF-8 does not survive the way there and back. A lone E9, for
    // instance, comes back different, and the name is then read as ANSI.
    if (text::ToUtf8(name) != bytes) name = text::FromAnsi(bytes);
    return name;
}

// Null when the table cannot be had, which callers must test.
com::ComPtr<IGlobalInterfaceTable> GlobalTable() {
    com::ComPtr<IGlobalInterfaceTable> table;
    com::CreateGlobalInterfaceTable(IID_IGlobalInterfaceTable, table.put_void());
    return table;
}

}  // namespace

qlSpeechServerManager::~qlSpeechServerManager() {
    // Cleared first, so that events arriving while the monitors are awaited are dropped and reach
    // no listener of a dying object.
    initialised_ = false;
    StopPlayback();
    // What this leaves is detached below, because destroying a std::thread that is still joinable
    // terminates the process.
    EndMonitors(std::nullopt);
    // Monitors that could not be waited for touch nothing of this object.
    for (auto& monitor : monitors_)
        monitor.thread.detach();
    RevokeFromGlobalTable();
}

HRESULT qlSpeechServerManager::RegisterInGlobalTable() {
    // A second Initialise keeps the first registration; another cookie would overwrite this one,
    // which could then never be revoked.
    if (privateCookie_) return S_OK;
    const auto table = GlobalTable();
    if (!table) return E_FAIL;
    return table->RegisterInterfaceInGlobal(static_cast<IqlSpeechManagerPrivate*>(this),
                                            IID_IqlSpeechManagerPrivate, &privateCookie_);
}

void qlSpeechServerManager::RevokeFromGlobalTable() {
    if (!privateCookie_) return;
    if (const auto table = GlobalTable()) table->RevokeInterfaceFromGlobal(privateCookie_);
    // Cleared even when the table could not be had, so a later call does nothing.
    privateCookie_ = 0;
}

// Answers a pointer fit for the calling thread's apartment, so calls through it run in the
// object's own. Null before registration and after it is revoked; each use must test it.
com::ComPtr<IqlSpeechManagerPrivate> qlSpeechServerManager::PrivateFromGlobalTable() const {
    com::ComPtr<IqlSpeechManagerPrivate> events;
    if (const auto table = GlobalTable(); table && privateCookie_)
        table->GetInterfaceFromGlobal(privateCookie_, IID_IqlSpeechManagerPrivate,
                                      events.put_void());
    return events;
}

HRESULT qlSpeechServerManager::Initialise() {
    // The table holds this object while it is registered: from here until Uninitialise.
    VL_RETURN_IF_FAILED(RegisterInGlobalTable());
    ownerThread_ = win::CurrentThreadId();
    initialised_ = true;
    // An empty array, so that voices_ has the same type before and after a list is read.
    voices_ = com::Variant(com::SafeArray::Vector(VT_DISPATCH, 0));
    return S_OK;
}

HRESULT qlSpeechServerManager::Uninitialise() {
    // From here on OnSpeechEvent and FireOnSpeech answer S_OK without telling listeners, so the
    // stop below is silent.
    initialised_ = false;
    Stop();
    // From inside an event, the monitor that fired it waits for the handler: it ends after.
    EndMonitors(InsideEventDelivery() ? std::optional(win::Millis(0)) : std::nullopt);
    voices_.Clear();
    ServerProtocolLog::Stop();
    RevokeFromGlobalTable();
    return S_OK;
}

// Leaves at the first step that fails. The old servers are gone by then, but voices_ is replaced
// only at the end, so a failure midway keeps the former list.
HRESULT qlSpeechServerManager::put_ConfigurationSettings(IqlConfigurationSettings* settings) {
    servers_.clear();
    if (!settings) return E_INVALIDARG;
    com::Bstr logFile;
    VL_RETURN_IF_FAILED(settings->get_StreamingLogFile(logFile.put()));
    if (!logFile.view().empty()) ServerProtocolLog::Start(logFile.view());

    com::Variant servers;
    VL_RETURN_IF_FAILED(settings->get_SpeechServers(&servers));
    // Another type leaves servers_ empty, and the search below then answers kCannotConnect.
    if (servers.vt == (VT_ARRAY | VT_BSTR) && servers.parray)
        servers_ = com::SafeArray::CopyOf(servers.parray).ToStrings().value_or(servers_);
    VL_RETURN_IF_FAILED(settings->get_VoiceTimeout(&voiceTimeout_));
    VL_RETURN_IF_FAILED(settings->get_SpeechTimeout(&speechTimeout_));

    VL_RETURN_IF_FAILED(findReachableServer(server_));
    std::string reply;
    VL_RETURN_IF_FAILED(requestVoiceList(server_, voiceTimeout_, reply));

    const auto names = ParseVoiceList(reply);
    com::SafeArray list = com::SafeArray::Vector(VT_DISPATCH, ULONG(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        com::ComPtr<IqlVoice> voice;
        VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlVoice, voice));
        const auto fill = voice.As<IqlVoicePrivate>();
        if (!fill) return E_FAIL;
        // A server's "Anna" is listed as "Streaming Anna"; put_Voice takes the prefix off again.
        const std::u16string name = std::u16string(kVoicePrefix) + VoiceNameText(names[i]);
        VL_RETURN_IF_FAILED(fill->put_Id(-1));
        VL_RETURN_IF_FAILED(fill->put_Name(com::Bstr(name).get()));
        VL_RETURN_IF_FAILED(fill->put_VoiceType(com::Bstr(u"qlSpeechServer").get()));
        VL_RETURN_IF_FAILED(fill->put_SupportsSavingToMp3(VARIANT_TRUE));
        VL_RETURN_IF_FAILED(list.Put(LONG(i), com::Variant(voice.As<IDispatch>().get())));
    }
    voices_ = com::Variant(std::move(list));
    return S_OK;
}

// The configured order is the order of preference. The reply only proves that a server answers and
// is thrown away; `server` is left untouched when none does.
HRESULT qlSpeechServerManager::findReachableServer(std::string& server) {
    for (const auto& candidate : servers_) {
        const std::string ansi = text::ToAnsi(candidate);
        std::string reply;
        if (SUCCEEDED(requestVoiceList(ansi, voiceTimeout_, reply))) {
            server = ansi;
            return S_OK;
        }
    }
    return reportError(kCannotConnect);
}

HRESULT qlSpeechServerManager::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    // The server is asked again, so that a server gone away is told at once.
    std::string reply;
    // Only the outcome counts: the caller gets the list stored at configuration, not the one in
    // this reply.
    VL_RETURN_IF_FAILED(requestVoiceList(server_, voiceTimeout_, reply));
    return voices_.CopyTo(pvarVoices);
}

HRESULT qlSpeechServerManager::put_Voice(BSTR voice) {
    const std::u16string_view name = com::View(voice);
    // A name without the prefix is taken whole.
    const std::u16string_view serverName =
        name.starts_with(kVoicePrefix) ? name.substr(kVoicePrefix.size()) : name;
    // "Streaming Anna Lee" is stored as "Anna%20Lee", ready for the form.
    voiceName_ = escapeParameter(text::ToUtf8(serverName));
    return S_OK;
}

HRESULT qlSpeechServerManager::put_Speed(LONG speed) {
    // Kept as given, since SpeedText replaces 0 or less when the request is built. Atomic because
    // the speak worker reads it.
    speed_ = speed;
    return S_OK;
}

// Accepted and ignored, as the speech form has no field for it; put_Pitch does the same.
HRESULT qlSpeechServerManager::put_Volume(LONG) {
    return S_OK;
}

HRESULT qlSpeechServerManager::put_Pitch(LONG) {
    return S_OK;
}

HRESULT qlSpeechServerManager::OnSpeechEvent(LONG lWord, LONG lSession) {
    if (!initialised_) return S_OK;
    // A counter and not a flag, since a handler that pumps messages can let in another event
    // before it returns.
    ++deliveries_;
    const HRESULT hr = FireOnSpeech(lWord, lSession);
    --deliveries_;
    return hr;
}

HRESULT qlSpeechServerManager::FireOnSpeech(LONG word, LONG session) {
    if (!initialised_) return S_OK;
    // Cleared before the listeners hear -1, so that a Speak from their handler finds it false.
    if (word == -1) playing_ = false;
    // A listener may release the last reference to this object while it hears an event.
    const com::ComPtr<IUnknown> keepAlive(Identity());
    events_.Fire(word, session);
    return S_OK;
}

// Only the space character counts as a blank. " a b " gives "a b" with one blank in each of
// leading and trailing; a word of blanks alone goes whole into leading, so the three parts joined
// still make the word.
std::string qlSpeechServerManager::TrimBlanks(std::string_view word, std::string* leading,
                                              std::string* trailing) {
    const auto first = word.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        if (leading) *leading = std::string(word);
        if (trailing) trailing->clear();
        return {};
    }
    const auto last = word.find_last_not_of(' ');
    if (leading) *leading = std::string(word.substr(0, first));
    if (trailing) *trailing = std::string(word.substr(last + 1));
    return std::string(word.substr(first, last - first + 1));
}

}  // namespace vl::speech
