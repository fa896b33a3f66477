// WinSockHostForm: the TCP end of the Firefox bridge. Element 0 of the socket array `sockMain`
// listens; each accepted connection takes an element (a closed one again when there is one, else
// a new one). The form turns the sockets' events into its own two for its owner (DataArrived,
// Connection) and sends the owner's commands to the newest connection, or to the older ones still
// connected when that one is not.
//
// DataArrived carries one whole message of the extension: each connection's reads go through a
// MessageAssembler, and the messages it completes are raised from one delivery loop, one a turn of
// the form's thread (win::PostTurn), in order, never inside another message's handler (a handler
// that pumps meets no further message; the loop raises the next once it has returned). Timers,
// input and the other connections take their turns between two messages.
//
// Bounds, so that no local program (nor a web page, which can post to any local port) can hold the
// program up or take its memory:
//   - a connection is read a chunk (kReadLimit) a turn, and not at all while kQueuedMessages of
//     its messages wait to be raised: a sender that outruns the program is held by TCP itself;
//   - a connection that holds more than MessageAssembler::kMessageLimit characters of a message
//     not yet whole is closed, and so is one whose message is still incomplete kIncompleteLimit
//     after its first character came (the message is dropped with a log line);
//   - at most kConnectionLimit connections are held: a further one is refused (closed at once,
//     so a flood holds no descriptors); the places come free as the bounds below close them;
//   - a connection that says nothing for kSilenceLimit after it was accepted is closed;
//   - the extension never speaks HTTP: a connection whose first bytes are an HTTP request line, or
//     any bytes that cannot begin one of the extension's messages, is closed unread.
// Each closing is logged. A message still incomplete when its connection ends is dropped and
// logged too. Sending never waits for a peer (forms/winsock.h): a peer that stops reading is
// dropped on the socket's own bound, and the program goes on.
//
// Only peers of the same user as this process are accepted: a connection from a process of any
// other user (told by the kernel's table of TCP sockets) is closed at once and logged, since the
// bridge takes text to speak, navigations and selections from its peer.
//
// It stays hidden, unless the machine root holds "C:\ShowWindow.txt": then it is shown as a
// diagnostic window ("Form2") with the status log and buttons that send test commands.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/firefox/MessageAssembler.h"

#include "platform/forms/buttons.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/winsock.h"
#include "platform/win/clock.h"

namespace vl::app::firefox {

class WinSockHostForm : public forms::Form {
public:
    WinSockHostForm() : Form(u"WinSockHostForm") {}

    static constexpr int kBridgePort = 4282;
    // The extension holds one connection, two while it reconnects.
    static constexpr int kConnectionLimit = 4;
    static constexpr std::chrono::milliseconds kSilenceLimit{5000};
    static constexpr std::size_t kReadLimit = 64 * 1024;
    static constexpr std::size_t kQueuedMessages = 64;
    // The diagnostic window's port text.
    static constexpr std::u16string_view kDiagnosticPort = u"4281";

    // Element 0: closed, then listening on 127.0.0.1:port. Errors go to the caller.
    void Listen(int port);
    // To the newest connection when it is connected (a send error goes to the caller); otherwise
    // to every older connection that is (their errors ignored), or to none.
    void SendData(std::u16string_view text);
    void pumpevents();
    // Pumps once, then sends "DoSelection:-2".
    void StopAndRemoveSelection();
    void GetText() {}
    void CleanSocketArray(int /*connection*/) {}

    // The index of the newest connection's element; 0 before the first.
    int NewestConnection() const { return newest_; }
    // Whether any connection is connected (a command can reach the extension).
    bool HasConnection() const;
    // The characters held for connection `index` of a message not yet whole.
    std::size_t HeldCharacters(int index) const {
        const auto it = incoming_.find(index);
        return it == incoming_.end() ? 0 : it->second.assembler.Held();
    }

    // Raised to the owner: data a connection delivered (not empty), and a connection accepted and
    // set up (its element's index in decimal).
    std::function<void(const std::u16string& data)> DataArrived;
    std::function<void(const std::u16string& info)> Connection;
    // The program's log: refused peers, failed accepts and listens.
    std::function<void(std::u16string_view line)> Log;

    // Appends a line (and its CR LF) to the status log, which keeps its newest kStatusLimit
    // characters (whole lines).
    void AddStatus(std::u16string_view line);
    static constexpr std::size_t kStatusLimit = 8192;

    forms::Array<forms::Winsock> sockMain{*this, u"sockMain"};
    forms::Ref<forms::TextBox> txtStatus{*this, u"txtStatus"};
    forms::Ref<forms::TextBox> txtPort{*this, u"txtPort"};
    forms::Ref<forms::CommandButton> cmdListen{*this, u"cmdListen"};

protected:
    void Design() override;
    void Form_Load() override;

private:
    void sockMain_ConnectionRequest(int index, long requestID);
    void sockMain_DataArrival(int index);
    void sockMain_Close(int index);
    void sockMain_Error(int index, const std::u16string& description);
    bool IsOpen(int index) const;
    // Reads one chunk of connection `index` and hands what it completes to the delivery loop.
    void Read(int index);
    // Whether the connection's first bytes may begin the extension's messages; closes it (and
    // answers false) when they cannot.
    bool Admit(int index, std::u16string& data);
    // Closes connection `index` and forgets what it sent, with a log line.
    void Disconnect(int index, std::u16string_view why);
    // Whether one more connection may be held.
    bool HasRoom() const;
    // The delivery loop: one message a turn, the connections in turn.
    void ScheduleDelivery();
    void DeliverTurn();
    // Drops what a connection's assembler holds (its end, or the bound) with a log line.
    void DropIncomplete(int index, const MessageAssembler::Dropped& dropped,
                        std::u16string_view why);
    // The bounds in time: incomplete messages and silent connections.
    void CheckBounds();
    void ScheduleChecks();
    // An element for a new connection: the first closed one after element 0, else a new one.
    forms::Winsock& FreeElement();
    void SetUp(forms::Winsock& socket);
    void cmdListen_Click();
    void DoSelection_Click();
    void WriteToText_Click();
    void WriteLog(std::u16string_view line);

    int newest_ = 0;
    // Per connection element: its messages being rebuilt and those not yet raised.
    struct Incoming {
        MessageAssembler assembler;
        std::deque<std::u16string> messages;
        win::TimePoint accepted{};
        std::u16string head;  // the first bytes, while it is not yet clear what they begin
        bool spoken = false;  // its first bytes began a message of the extension
        bool unread = false;  // data waits that was left unread while its messages queued
    };
    std::map<int, Incoming> incoming_;
    int lastDelivered_ = 0;        // the connection the loop raised a message of last
    bool deliveryPosted_ = false;  // a turn of the loop waits
    bool delivering_ = false;      // a message's handler runs
    std::uintptr_t boundsTimer_ = 0;
};

}  // namespace vl::app::firefox
