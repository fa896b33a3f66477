#include "app/firefox/SocketManager.h"

#include <chrono>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/SpeechTextCleaning.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/pointer.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"

namespace vl::app::firefox {

namespace {

using namespace std::chrono_literals;

constexpr std::u16string_view kAddressScript = u"JS:$ql_doReturn(document.location.href);";

// Split at every single blank (two adjacent blanks give an empty word); nothing for "".
std::vector<std::u16string> SplitAtBlanks(std::u16string_view text) {
    std::vector<std::u16string> words;
    if (text.empty()) return words;
    std::size_t start = 0;
    for (std::size_t blank; (blank = text.find(u' ', start)) != std::u16string_view::npos;) {
        words.emplace_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    words.emplace_back(text.substr(start));
    return words;
}

}  // namespace

SocketManager::~SocketManager() {
    if (Winsock) {
        Winsock->DataArrived = nullptr;
        Winsock->Connection = nullptr;
    }
}

void SocketManager::Send(std::u16string_view text) {
    if (Winsock) Winsock->SendData(text);
}

void SocketManager::SendGreetingCommand(std::u16string_view text) {
    if (Winsock) Winsock->SendGreetingCommand(text);
}

void SocketManager::Hover() {
    if (HoverOnOff) return;
    HoverOnOff = true;
    Send(u"CY");
    pumpevents();
}

void SocketManager::pumpevents() {
    win::DoEvents();
    if (Winsock) Winsock->pumpevents();
}

void SocketManager::KillHover() {
    Send(u"S");
    pumpevents();
    Send(u"CN");
    pumpevents();
    Send(u"DoSelection:-2");
    pumpevents();
}

void SocketManager::cmdSend(std::u16string_view text) {
    Send(text);
}

void SocketManager::Init() {
    try {
        Winsock = forms::New<WinSockHostForm>();
        Winsock->Log = Log;
        Winsock->ErrorRaised = ErrorRaised;
        Winsock->DataArrived = [this](const std::u16string& data) { OnDataArrived(data); };
        Winsock->Connection = [this](const std::u16string& info) { OnConnection(info); };
        Winsock->Load();
        if (win::files::Exists(u"C:\\ShowWindow.txt")) Winsock->Show();
        Winsock->Listen(ListenPort);
    } catch (const vb::RuntimeError& e) {
        // Another program (another user's copy, say) may hold the port: the bridge then hears
        // nothing, and the log says why.
        if (Log)
            Log(u"Firefox bridge: cannot listen on port " +
                text::FromAnsi(std::to_string(ListenPort)) + u": " + e.description());
    }
}

bool SocketManager::StopSpeechOnlyCalled() {
    const bool was = StopSpeechOnly;
    StopSpeechOnly = !StopSpeechOnly;
    return was;
}

void SocketManager::RequestText(std::u16string_view command) {
    pumpevents();
    WaitingOnText = true;  // before the send, whose pumping may already bring the reply
    Send(command);
    pumpevents();
}

void SocketManager::GetText() {
    RequestText(u"GetSelectedText");
}

void SocketManager::GetTextPlaySelection() {
    RequestText(u"P");
}

void SocketManager::GetPageAsText() {
    RequestText(u"GetBodyText");
}

void SocketManager::RaiseStop() {
    if (StopEv) StopEv();
}

int SocketManager::getWordCount() {
    if (SpeechTextOriginal.empty()) return 0;
    words_ = SplitAtBlanks(SpeechTextOriginal + u" ");
    return static_cast<int>(words_.size());
}

void SocketManager::Highlightword(long word) {
    Send(u"DoSelection:" + text::FromAnsi(std::to_string(word)));
}

void SocketManager::GetURL() {
    pumpevents();
    WaitingOnURL = true;
    SendGreetingCommand(kAddressScript);
    pumpevents();
}

std::u16string SocketManager::getSpeechTextArrayEntry(long index) const {
    const long upperBound = static_cast<long>(words_.size()) - 1;
    if (index < 0 || index >= upperBound) return {};
    return words_[static_cast<std::size_t>(index)] + u" ";
}

void SocketManager::FastForward() {
    Send(u"F");
}

void SocketManager::SendSettings() {
    SendGreetingCommand(HoverOnOff ? u"CY" : u"CN");
    pumpevents();
    SendGreetingCommand(u"Backcolor:" + FgColor + u"," + BgColor);
    pumpevents();
    // A nudge of the pointer, so that the extension sees the pointer over the page again.
    const win::POINT at = desktop::GetCursorPos();
    desktop::SetCursorPos(at.x + 1, at.y + 1);
    win::Sleep(10ms);
    win::DoEvents();
    const win::POINT now = desktop::GetCursorPos();
    desktop::SetCursorPos(now.x - 1, now.y - 1);
    pumpevents();
}

void SocketManager::OnDataArrived(const std::u16string& data) {
    // The owner's handlers may let the bridge go (the reader dropped and made anew): a shared
    // bridge stays alive until its message is done.
    const std::shared_ptr<SocketManager> keep = weak_from_this().lock();
    const BridgeMessage m = ReadMessage(data, WaitingOnURL, WaitingOnText);
    switch (m.kind) {
        case MessageKind::ShortNavigation:
        case MessageKind::Dropped:
            return;
        case MessageKind::Navigation:
            if (Winsock) Winsock->AddStatus(u"NAVIGATE - " + m.text);
            // The new page's address, so that the next site check sees it.
            CurrentURL = m.text;
            if (Navigate) Navigate(m.text);
            if (ReadyToSpeakEvent) ReadyToSpeakEvent(false);
            pumpevents();
            ReadyToSpeakFlag = false;
            return;
        default:
            break;
    }
    if (Winsock) Winsock->AddStatus(m.decoded);
    switch (m.kind) {
        case MessageKind::Stop:
            if (TextReader()) return;
            RaiseStop();
            MovingForward = false;
            NotMovingForward = true;
            pumpevents();
            if (!TextReader() && Winsock) Winsock->StopAndRemoveSelection();
            pumpevents();
            ReadyToSpeakFlag = false;
            return;
        case MessageKind::ShortSpeechText:
            MovingForward = true;
            NotMovingForward = false;
            return;
        case MessageKind::SpeechText:
            MovingForward = true;
            NotMovingForward = false;
            SpeechText = m.text;
            SpeechTextOriginal = CleanSpeechText(m.text);
            words_ = SplitAtBlanks(SpeechTextOriginal);
            ++SpeechTextsReceived;
            StopSpeechOnly = true;
            if (StopSpeech) StopSpeech();
            ReadyToSpeakFlag = true;
            return;
        case MessageKind::AddressReply: {
            // Another page than the one known: the page changed while no connection of the
            // extension could tell (it answers a new connection's greeting). The answer tells it
            // as a notice would, before the texts the connection sends after it, which are that
            // page's: a later check of the address must not take them for the old page's.
            const bool navigated = !CurrentURL.empty() && m.text != CurrentURL;
            CurrentURL = m.text;
            WaitingOnURL = false;
            if (navigated && Navigate) Navigate(m.text);
            ReadyToSpeakFlag = true;
            pumpevents();
            return;
        }
        case MessageKind::TextReply:
            SelectionText = m.text;
            WaitingOnText = false;
            ReadyToSpeakFlag = true;
            pumpevents();
            return;
        default:
            return;
    }
}

void SocketManager::OnConnection(const std::u16string& info) {
    const std::shared_ptr<SocketManager> keep = weak_from_this().lock();
    GetURL();
    pumpevents();
    try {
        if (Connection) Connection(info + u" -- URL = " + CurrentURL);
    } catch (const vb::RuntimeError& e) {
        desktop::ShowMessageBox(e.description(), 0, u"");
    }
}

}  // namespace vl::app::firefox
