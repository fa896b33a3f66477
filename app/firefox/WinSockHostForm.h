// WinSockHostForm: the TCP end of the Firefox bridge. Element 0 of the socket array `sockMain`
// listens; each accepted connection takes an element (a closed one again when there is one, else
// a new one). The form turns the sockets' events into its own two for its owner (DataArrived,
// Connection) and sends the owner's commands to the newest connection, or to the older ones still
// connected when that one is not.
//
// DataArrived carries one whole message of the extension: each connection's reads go through a
// MessageAssembler, and the messages it completes are raised one at a time, in order, each as a
// message of the form's thread (so a handler that pumps meets the next one as it would meet a
// new read). A message still incomplete after the assembler's bound, or cut off by the end of its
// connection, is dropped and logged. Sending never waits for a peer (forms/winsock.h): a peer that
// stops reading is dropped on the socket's own bound, and the program goes on.
//
// Only peers of the same user as this process are accepted: a connection from a process of any
// other user (told by the kernel's table of TCP sockets) is closed at once and logged, since the
// bridge takes text to speak, navigations and selections from its peer.
//
// It stays hidden, unless the machine root holds "C:\ShowWindow.txt": then it is shown as a
// diagnostic window ("Form2") with the status log and buttons that send test commands.
#pragma once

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

namespace vl::app::firefox {

class WinSockHostForm : public forms::Form {
public:
    WinSockHostForm() : Form(u"WinSockHostForm") {}

    static constexpr int kBridgePort = 4282;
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
    // Raises the oldest message of connection `index` not yet raised; the next one is posted.
    void DeliverNext(int index);
    // Drops what a connection's assembler holds (its end, or the bound) with a log line.
    void DropIncomplete(int index, const MessageAssembler::Dropped& dropped,
                        std::u16string_view why);
    void ExpireIncomplete();
    // The timer that drops incomplete messages, set to the earliest bound held.
    void ScheduleExpiry();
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
    };
    std::map<int, Incoming> incoming_;
    std::uintptr_t expiryTimer_ = 0;
};

}  // namespace vl::app::firefox
