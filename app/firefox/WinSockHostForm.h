// WinSockHostForm: the TCP end of the Firefox bridge. Element 0 of the socket array `sockMain`
// listens; each accepted connection takes an element (a closed one again when there is one whose
// messages have all been raised, else a new one). The form turns the sockets' events into its own
// two for its owner (DataArrived, Connection) and sends the owner's commands to the newest
// connection, or to the older ones still connected when that one is not.
//
// A new connection is not greeted at once: a web page can have the browser post to this port, and
// greeting a request (the address command, the options, the pointer's nudge) would cost as much
// as serving the extension. The owner hears of a connection (Connection) once it can be served:
// its first bytes began one of the extension's messages, or it said nothing for kGreetingDelay
// (the extension waits to be greeted; a browser sends its request at once). A connection closed
// before that is never greeted, and the program never sends to it. The greeting goes to the
// connection greeted (SendGreetingCommand); the reading's commands only to connections that have
// spoken since, the newest of them first: a browser opens connections that say nothing at all
// (a pre-connection for a page), and the reading must neither go to them nor wait on them.
//
// DataArrived carries one whole message of the extension: each connection's reads go through a
// MessageAssembler, and the greetings and the messages it completes are raised from one delivery
// loop, one a turn of the form's thread (win::PostTurn): a greeting that is due first (the
// connections in turn), else the message that came first, whichever connection it came on (a
// connection's messages after its greeting), never inside another message's handler (a handler that
// pumps meets no further message; the loop raises the next once it has returned) and no greeting
// inside another (a greeting pumps while it waits for the address, and meets messages). Timers,
// input and the other connections take their turns between two.
//
// Since a greeting's handler pumps, the turns that raise messages run inside the turn that greets,
// and anything may happen to the connections meanwhile: a connection closes or is closed, its
// element goes to a new connection, the form unloads. So a turn holds nothing of a connection
// across a handler: it knows the connection by value (its element and its serial, as elements are
// reused), takes the message out before raising it, and looks the connection up again afterwards.
// A turn that finds nothing to do (what it was posted for was done or went away before it ran)
// does nothing.
//
// Bounds, so that no local program (nor a web page, which can post to any local port) can hold the
// program up or take its memory:
//   - a connection from a process of another user (as the kernel tells it for the peer's socket)
//     is refused before anything else is done for it: the bridge takes text to speak,
//     navigations and selections from its peer;
//   - a connection is read a chunk (kReadLimit) a turn, and not at all while kQueuedMessages of
//     its messages wait to be raised: a sender that outruns the program is held by TCP itself;
//   - a connection whose message passes MessageAssembler::kMessageLimit characters (from its
//     opening character to its closing one) is closed as soon as its held part shows that, and so
//     is one whose message is still incomplete kIncompleteLimit after its first character came
//     (the message is dropped with a log line; the whole messages before it are still raised,
//     those after it in the same read are dropped with it, logged); time in which its data
//     waited unread (the program behind) does not count;
//   - kConnectionLimit connections hold a place at once. While every place is held, up to
//     kContenderLimit more are taken as contenders for kGreetingDelay: one that sends a whole
//     message meanwhile takes the place of a held connection (closed), as the extension
//     reconnecting after a page reload does: of one that has never sent a message if there is
//     one (a browser's pre-connection), else of the one silent longest, so that the extension
//     reading beside silent pre-connections keeps its place (a connection whose data or messages
//     wait, or whose message is being raised, is not silent, and the one whose text was raised
//     last, the reading's, gives way last: see Activity); one for which a place
//     comes free takes it; the others are then closed. Any further connection is refused (reset at
//     once, so a flood holds no descriptors);
//   - the messages of a closed connection wait for their turns on its element; a new connection
//     takes another element, a new one if need be, unless kClosedWaitingLimit closed connections
//     already have messages waiting (the oldest of them then gives its element up, its messages
//     dropped with a log line);
//   - a connection that says nothing for kSilenceLimit is closed: from its greeting when it has
//     sent nothing (the extension waits to be greeted, and its greeting waits while a message's
//     handler or another greeting runs, however long a busy machine makes that), else from
//     when it was accepted;
//   - the extension never speaks HTTP: a connection whose first bytes are an HTTP request line, or
//     any bytes that cannot begin one of the extension's messages, is closed unread.
// Each refusal and closing is logged (BridgeLog.h: bounded, to the debugger output as well). A
// message still incomplete when its connection ends is dropped and logged too. Sending never
// waits for a peer (forms/winsock.h): a peer that stops reading is dropped on the socket's own
// bound, and the program goes on.
//
// The form's socket events, its timer and its buttons contain their errors: one raised there goes
// to ErrorRaised (the program logs it as it logs any error its boundaries contain) and never
// further. Unloading the form closes its sockets, stops its timer and forgets every connection;
// an unloaded form sends nothing and is not loaded again by a send (a reading pass that ends
// after the bridge was shut down).
//
// It stays hidden, unless the machine root holds "C:\ShowWindow.txt": then it is shown as a
// diagnostic window ("Form2") with the status log and buttons that send test commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/firefox/BridgeLog.h"
#include "app/firefox/MessageAssembler.h"

#include "platform/forms/buttons.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/winsock.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"

namespace vl::app::firefox {

class WinSockHostForm : public forms::Form {
public:
    WinSockHostForm();

    static constexpr int kBridgePort = 4282;
    // The extension holds one connection, two while it reconnects.
    static constexpr int kConnectionLimit = 4;
    static constexpr std::chrono::milliseconds kSilenceLimit{5000};
    // How long a new connection that has said nothing waits for its greeting, and a contender for
    // its message: a browser sends its request as soon as it has connected.
    static constexpr std::chrono::milliseconds kGreetingDelay{250};
    // Connections that wait for a place while every place is held (see Bounds).
    static constexpr int kContenderLimit = 4;
    static constexpr std::size_t kReadLimit = 64 * 1024;
    static constexpr std::size_t kQueuedMessages = 64;
    // Closed connections whose messages still wait to be raised (see Bounds).
    static constexpr int kClosedWaitingLimit = kConnectionLimit + kContenderLimit;
    // The diagnostic window's port text.
    static constexpr std::u16string_view kDiagnosticPort = u"4281";

    // Element 0: closed, then listening on 127.0.0.1:port. Errors go to the caller.
    void Listen(int port);
    // To the newest connection that has spoken when it is connected (a send error goes to the
    // caller); otherwise to every older one that is (their errors ignored), or to none. A
    // connection has spoken once it has sent a whole message (an answer to its greeting, a notice):
    // one that says nothing (a browser's pre-connection, say) hears none of the reading's commands,
    // and nothing waits on it. Nothing at all while the form is not loaded.
    void SendData(std::u16string_view text);
    // A command of the greeting (the address command, the hover switch, the colours): while a
    // greeting runs, to the connection greeted, spoken or not; otherwise as SendData.
    void SendGreetingCommand(std::u16string_view text);
    void pumpevents();
    // Pumps once, then sends "DoSelection:-2".
    void StopAndRemoveSelection();
    void GetText() {}
    void CleanSocketArray(int /*connection*/) {}

    // The index of the newest connection's element (of those that have spoken, the one greeted
    // last); 0 while none has spoken.
    int NewestConnection() const;
    // How many connections have been greeted so far.
    std::uint64_t Greetings() const { return greetings_; }
    // Whether any connection that has spoken is connected (a command can reach the extension);
    // false while the form is not loaded.
    bool HasConnection() const;
    // The characters held for connection `index` of a message not yet whole.
    std::size_t HeldCharacters(int index) const {
        const auto it = incoming_.find(index);
        return it == incoming_.end() ? 0 : it->second.assembler.Held();
    }

    // Raised to the owner: a message a connection delivered (not empty), and a connection that
    // can be served (its element's index in decimal), which it greets.
    std::function<void(const std::u16string& data)> DataArrived;
    std::function<void(const std::u16string& info)> Connection;
    // The program's log: refused peers and closed connections, failed accepts and listens
    // (through BridgeLog, bounded).
    std::function<void(std::u16string_view line)> Log;
    // An error that one of the form's events, its timer or its greeting raised, contained there:
    // where (the handler's name) and the error. Without it the error goes to Log.
    std::function<void(std::u16string_view where, const vb::ErrorInfo& error)> ErrorRaised;

    // Appends a line (and its CR LF) to the status log, which keeps its newest kStatusLimit
    // characters (whole lines). Nothing while the form is not loaded.
    void AddStatus(std::u16string_view line);
    static constexpr std::size_t kStatusLimit = 8192;

    forms::Array<forms::Winsock> sockMain{*this, u"sockMain"};
    forms::Ref<forms::TextBox> txtStatus{*this, u"txtStatus"};
    forms::Ref<forms::TextBox> txtPort{*this, u"txtPort"};
    forms::Ref<forms::CommandButton> cmdListen{*this, u"cmdListen"};

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // Per connection element: its messages being rebuilt and those not yet raised.
    // A whole message waiting to be raised, and its place among all the connections' messages.
    struct Queued {
        std::uint64_t order;
        std::u16string text;
    };
    struct Incoming {
        std::uint64_t serial = 0;  // which connection: an element is reused for later ones
        MessageAssembler assembler;
        std::deque<Queued> messages;
        win::TimePoint accepted{};
        win::TimePoint heard{};      // when its last bytes came; when it was accepted until then
        std::u16string head;         // the first bytes, while it is not yet clear what they begin
        bool spoken = false;         // its first bytes began a message of the extension
        bool unread = false;         // data waits that was left unread while its messages queued
        bool greeted = false;        // the owner has been told of it (Connection)
        bool said = false;           // it has sent a whole message: the reading's commands go to it
        std::uint64_t greeting = 0;  // greetings before its own, when it has been greeted
        win::TimePoint greetedAt{};  // when its greeting began
        bool contending = false;     // came while every place was held (see Bounds)
    };

    // Runs an event's handler: an error it raises ends there (ErrorRaised).
    template <class Body>
    void Contained(std::u16string_view where, Body&& body) noexcept;
    void ReportError(std::u16string_view where, const vb::ErrorInfo& error) noexcept;
    // Element `index` of sockMain; null when the form is not loaded or there is none.
    forms::Winsock* Element(int index);
    const forms::Winsock* Element(int index) const;
    void sockMain_ConnectionRequest(int index, long requestID);
    void sockMain_DataArrival(int index);
    void sockMain_Close(int index);
    void sockMain_Error(int index, const std::u16string& description);
    bool IsOpen(int index) const;
    // The connections that hold a place: open, and not contending.
    int Held() const;
    int Contenders() const;
    // Reads the first bytes that wait on connections that have not spoken yet.
    void ReadFirstBytes();
    // Accepts the request on a free element; null when it cannot be (logged).
    forms::Winsock* Take(long requestID);
    // Reads one chunk of connection `index` and hands what it completes to the delivery loop.
    void Read(int index);
    // Whether the connection's first bytes may begin the extension's messages; closes it (and
    // answers false) when they cannot.
    bool Admit(int index, std::u16string& data);
    // Closes connection `index` with a log line; a part of a message it left unfinished is
    // dropped, its whole messages still wait for their turns.
    void Disconnect(int index, std::u16string_view why);
    // A contender that sent a whole message takes a place: a free one, else that of the held
    // connection silent longest (see Activity), which is closed.
    void TakePlace(int index);
    // How far connection `index` is from silent, whenever it was last read: 0 nothing of it
    // waits, 1 its messages wait to be raised, 2 its data waits to be read or its message is being
    // raised.
    int Activity(int index, const Incoming& in) const;
    // A contender whose kGreetingDelay has passed: a place if one is free, else closed.
    void Settle(int index);
    // A connection as a turn knows it across a handler: its element and its serial.
    struct ConnectionId {
        int index = 0;
        std::uint64_t serial = 0;
    };
    // What connection `id` holds, while its element still holds it; null once it is gone.
    Incoming* Find(const ConnectionId& id);
    // Whether connection `index` is to be greeted now, has a message to raise, has either.
    bool GreetingDue(int index, const Incoming& in, win::TimePoint now) const;
    bool MessageDue(int index, const Incoming& in) const;
    bool HasWork(int index, const Incoming& in, win::TimePoint now) const;
    // The delivery loop: one greeting or message a turn, the connections in turn.
    void ScheduleDelivery();
    void DeliverTurn();
    // The connection whose turn is next, and whether its turn greets it: of those due a greeting
    // the first after the one served last, else the one whose waiting message came first;
    // nothing when none has work.
    struct Turn {
        ConnectionId connection;
        bool greeting = false;
    };
    std::optional<Turn> NextTurn(win::TimePoint now) const;
    void Greet(const ConnectionId& id);
    void Deliver(const ConnectionId& id);
    // Drops what a connection's assembler holds (its end, or the bound) with a log line.
    void DropIncomplete(int index, const MessageAssembler::Dropped& dropped,
                        std::u16string_view why);
    // The bounds in time: incomplete messages and silent connections.
    void CheckBounds();
    // When an open connection that has not spoken comes to the end of kSilenceLimit; none while
    // it waits for its greeting, which is the program's to give.
    std::optional<win::TimePoint> SilenceEnds(const Incoming& in) const;
    void ScheduleChecks();
    // An element for a new connection: a closed one after element 0 with no messages waiting,
    // else a new one (see Bounds for the closed connections' messages).
    forms::Winsock& FreeElement();
    void SetUp(forms::Winsock& socket);
    void cmdListen_Click();
    void DoSelection_Click();
    void WriteToText_Click();
    void WriteLog(std::u16string_view line);

    // Whether connection `index` has been greeted and has spoken (see SendData).
    bool Speaks(int index) const;
    void SendTo(int index, std::u16string_view text);

    std::uint64_t greetings_ = 0;  // connections greeted so far
    std::uint64_t accepted_ = 0;   // connections accepted so far: the last one's serial
    std::uint64_t completed_ = 0;  // messages completed so far: the last one's order
    std::map<int, Incoming> incoming_;
    BridgeLog log_;
    int lastDelivered_ = 0;                 // the connection the loop raised a message of last
    bool deliveryPosted_ = false;           // a turn of the loop waits
    bool delivering_ = false;               // a message's handler runs
    std::optional<ConnectionId> greeting_;  // the connection whose greeting runs
    std::optional<ConnectionId> raising_;   // the connection whose message is being raised
    std::optional<ConnectionId>
        reading_;  // the connection whose text was raised last: the reading's
    std::uintptr_t boundsTimer_ = 0;
};

}  // namespace vl::app::firefox
