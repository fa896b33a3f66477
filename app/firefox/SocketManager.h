// SocketManager: the main program's side of the conversation with the Firefox extension. It turns
// requests into commands, reads every message that arrives (BridgeMessage.h), keeps the last
// texts and the flags that waiting callers poll, and tells its owner of a new connection, a
// navigation and a stop by events. It owns the listener form (WinSockHostForm.h).
//
// Everything runs on the user-interface thread; messages are handled when the thread pumps, and
// every operation that sends pumps too, so a reply can be handled inside the request's own send.
// That is why the Waiting flags are set before a request is sent.
//
// The two things it asks of the main form come in as callbacks: whether the text reader window is
// to be used (a stop message is then left alone), and stopping the current speech.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/firefox/WinSockHostForm.h"
#include "platform/vb/error.h"

namespace vl::app::firefox {

class SocketManager : public std::enable_shared_from_this<SocketManager> {
public:
    SocketManager() = default;
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    bool HoverOnOff = false;
    std::u16string FgColor, BgColor;
    std::u16string SpeechText;          // as received, bookmark marks included
    std::u16string SpeechTextOriginal;  // cleaned: the text to speak and count words in
    std::u16string SelectionText;
    std::u16string CurrentURL;  // the last address reply or navigation notice
    bool ReadyToSpeakFlag = false;
    bool WaitingOnText = false;
    bool WaitingOnURL = false;
    bool MovingForward = false;
    bool NotMovingForward = false;
    bool StopSpeechOnly = false;
    // Counts the speech texts taken, so that a caller can tell whether one came in answer.
    std::uint32_t SpeechTextsReceived = 0;
    std::shared_ptr<WinSockHostForm> Winsock;

    // The port Init listens on (tests use 0: one the system chooses).
    int ListenPort = WinSockHostForm::kBridgePort;

    // Whether an extension is connected: a command can reach it, and an answer can come.
    bool Connected() const { return Winsock && Winsock->HasConnection(); }

    void Hover();
    void pumpevents();
    void KillHover();
    void cmdSend(std::u16string_view text);
    // Creates and loads the listener form, shows it when "C:\ShowWindow.txt" exists, listens; a
    // failure is logged and the bridge stays silent.
    void Init();
    bool StopSpeechOnlyCalled();
    void GetText();
    void GetTextPlaySelection();
    void GetPageAsText();
    void RaiseStop();
    // 0 without a speech text; else the words of the cleaned text plus one (the empty element
    // after the last word).
    int getWordCount();
    void Highlightword(long word);
    void StopIt() {}
    // The address command, and the hover switch and colours: part of a connection's greeting
    // while one runs (to the connection greeted), otherwise to the extension as any command.
    void GetURL();
    // Word `index` followed by a blank while it is below the word list's upper bound; else empty.
    std::u16string getSpeechTextArrayEntry(long index) const;
    void FastForward();
    void SendSettings();

    // The listener's events.
    void OnDataArrived(const std::u16string& data);
    void OnConnection(const std::u16string& info);

    // Raised to the owner.
    std::function<void(bool flag)> ReadyToSpeakEvent;
    std::function<void(const std::u16string& info)> Connection;
    std::function<void(const std::u16string& url)> Navigate;
    std::function<void()> StopEv;

    // What the main form provides.
    std::function<bool()> TextReaderTicked;
    std::function<void()> StopSpeech;
    std::function<void(std::u16string_view line)> Log;
    // Errors the listener form's events and timer contained (WinSockHostForm::ErrorRaised).
    std::function<void(std::u16string_view where, const vb::ErrorInfo& error)> ErrorRaised;

private:
    void Send(std::u16string_view text);
    void SendGreetingCommand(std::u16string_view text);
    void RequestText(std::u16string_view command);
    bool TextReader() const { return TextReaderTicked && TextReaderTicked(); }

    std::vector<std::u16string> words_;
};

}  // namespace vl::app::firefox
