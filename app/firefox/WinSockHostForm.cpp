#include "app/firefox/WinSockHostForm.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/firefox/BridgeMessage.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/tcp_peer_user.h"

namespace vl::app::firefox {

namespace {

using namespace std::chrono_literals;

constexpr int kLingerSeconds = 5;

std::u16string Number(long n) {
    return text::FromAnsi(std::to_string(n));
}

// The diagnostic window's senders: a button and the text box beside it with its default text;
// buttons without a box send a fixed text.
struct Sender {
    std::u16string_view button;
    std::u16string_view caption;
    std::u16string_view box;
    std::u16string_view text;
};
constexpr std::array<Sender, 9> kSenders{{
    {u"cmdSend", u"&Send", u"txtSend", u"CY"},
    {u"Command1", u"&Send", u"Text1", u"CN"},
    {u"Command2", u"&Send", u"Text2", u"S"},
    {u"Command3", u"&Send", u"Text3", u"DoSelection:-1"},
    {u"Command4", u"&Send", u"Text4", u"P"},
    {u"Command5", u"Get Selection", u"", u"GetSelectedText"},
    {u"Command6", u"&Send", u"Text5", u"DoSelection:-2"},
    {u"Command7", u"&Send", u"Text6", u"Forecolor:FF0000,0000FF"},
    {u"Command8", u"&Send", u"Text7", u"Backcolor:FF0000,0000FF"},
}};

constexpr std::array<int, 10> kDoSelectionWords{1, 2, 3, 2, 3, 1, 2, 3, 2, 1};

}  // namespace

void WinSockHostForm::Design() {
    Caption(u"Form2");
    Width(9420);
    Height(5925);
    auto& listener = AddElement<forms::Winsock>(nullptr, u"sockMain", 0, {0, 0, 420, 420});
    listener.LocalPort(0);
    sockMain.Wire([this](forms::Winsock& s, int index) {
        s.ConnectionRequest = [this, index](long id) {
            Contained(u"sockMain_ConnectionRequest",
                      [&] { sockMain_ConnectionRequest(index, id); });
        };
        s.DataArrival = [this, index](long) {
            Contained(u"sockMain_DataArrival", [&] { sockMain_DataArrival(index); });
        };
        s.CloseEvent = [this, index] {
            Contained(u"sockMain_Close", [&] { sockMain_Close(index); });
        };
        s.Error = [this, index](std::int32_t, const std::u16string& description) {
            Contained(u"sockMain_Error", [&] { sockMain_Error(index, description); });
        };
    });

    auto& status = Add<forms::TextBox>(u"txtStatus", {120, 120, 5295, 5175});
    status.MultiLine(true);
    status.Change = [this] {
        // The newest line stays in view.
        txtStatus->SelStart(static_cast<int>(txtStatus->Text().size()));
        txtStatus->SelLength(0);
    };

    constexpr int kLeft = 5535, kBoxWidth = 2295, kButtonLeft = 7950, kButtonWidth = 1215;
    constexpr int kRow = 435, kHeight = 315;
    auto& portLabel = Add<forms::Label>(u"lblPort", {kLeft, 120, 615, kHeight});
    portLabel.Caption(u"Port:");
    auto& port = Add<forms::TextBox>(u"txtPort", {kLeft + 675, 120, kBoxWidth - 675, kHeight});
    port.Text(kDiagnosticPort);
    auto& listen =
        Add<forms::CommandButton>(u"cmdListen", {kButtonLeft, 120, kButtonWidth, kHeight});
    listen.Caption(u"&Listen");
    listen.Click = [this] { Contained(u"cmdListen_Click", [&] { cmdListen_Click(); }); };

    int top = 120 + kRow;
    for (const Sender& sender : kSenders) {
        if (!sender.box.empty())
            Add<forms::TextBox>(std::u16string(sender.box), {kLeft, top, kBoxWidth, kHeight})
                .Text(sender.text);
        auto& button = Add<forms::CommandButton>(std::u16string(sender.button),
                                                 {kButtonLeft, top, kButtonWidth, kHeight});
        button.Caption(sender.caption);
        button.Click = [this, sender] {
            Contained(sender.button, [&] {
                if (sender.box.empty()) return SendData(sender.text);
                auto* box = dynamic_cast<forms::TextBox*>(FindControl(sender.box));
                SendData(box ? box->Text() : std::u16string());
            });
        };
        top += kRow;
    }
    auto& words = Add<forms::CommandButton>(u"DoSelection", {kLeft, top, kBoxWidth, kHeight});
    words.Caption(u"DoSelection 123");
    words.Click = [this] { Contained(u"DoSelection_Click", [&] { DoSelection_Click(); }); };
    auto& write =
        Add<forms::CommandButton>(u"WriteToText", {kLeft, top + kRow, kBoxWidth, kHeight});
    write.Caption(u"Write to text file");
    write.Click = [this] { Contained(u"WriteToText_Click", [&] { WriteToText_Click(); }); };
}

WinSockHostForm::WinSockHostForm() : Form(u"WinSockHostForm") {
    log_.sink = [this](std::u16string_view line) {
        if (Log) Log(line);
    };
}

void WinSockHostForm::Form_Load() {
    txtStatus->Text(u"");
}

void WinSockHostForm::Form_Unload(int& /*cancel*/) {
    // What the connections left goes with them: a timer still set would look for their elements
    // after the form was unloaded (or loaded again without them).
    if (boundsTimer_ != 0) win::KillTimer(0, boundsTimer_);
    boundsTimer_ = 0;
    incoming_.clear();
    greeting_.reset();
    raising_.reset();
    reading_.reset();
    lastDelivered_ = 0;
}

template <class Body>
void WinSockHostForm::Contained(std::u16string_view where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportError(where, vb::CurrentErrorInfo());
    }
}

void WinSockHostForm::ReportError(std::u16string_view where, const vb::ErrorInfo& error) noexcept {
    try {
        if (ErrorRaised) return ErrorRaised(where, error);
        WriteLog(u"Firefox bridge: " + std::u16string(where) + u": error " + Number(error.number) +
                 u": " + error.description);
    } catch (...) {
        // A report that fails has nowhere else to go.
    }
}

void WinSockHostForm::Listen(int port) {
    forms::Winsock& listener = sockMain(0);
    listener.Close();
    listener.LocalPort(port);
    listener.Listen();
}

void WinSockHostForm::AddStatus(std::u16string_view line) {
    if (!IsLoaded()) return;  // the status log went with the form
    const std::u16string& shown = txtStatus->Text();
    std::u16string status;
    status.reserve(shown.size() + line.size() + 2);
    status.append(shown).append(line).append(u"\r\n");
    // Every command sent adds a line, so over a session of reading the log would grow without end
    // and each line cost more than the one before: only the newest lines are kept.
    std::u16string_view kept = status;
    if (kept.size() > kStatusLimit) {
        const std::size_t cut = kept.find(u"\r\n", kept.size() - kStatusLimit);
        kept.remove_prefix(cut == std::u16string_view::npos ? kept.size() - kStatusLimit : cut + 2);
    }
    txtStatus->Text(kept);
}

void WinSockHostForm::WriteLog(std::u16string_view line) {
    log_.Write(line);
}

forms::Winsock* WinSockHostForm::Element(int index) {
    if (!IsLoaded()) return nullptr;
    forms::Control* c = FindControl(sockMain.Name(), index);
    return c && c->InArray() ? dynamic_cast<forms::Winsock*>(c) : nullptr;
}

const forms::Winsock* WinSockHostForm::Element(int index) const {
    return const_cast<WinSockHostForm*>(this)->Element(index);
}

void WinSockHostForm::SendData(std::u16string_view text) {
    // A send after the unload (a reading pass that ends after the bridge was shut down) reaches
    // nobody: it must not load the form again.
    if (!IsLoaded()) return;
    const int newest = NewestConnection();
    if (IsOpen(newest)) return SendTo(newest, text);
    AddStatus(u"SEND DATA FAILED -- SOCKET NOT CONNECTED -- " + Number(newest) + u" DATA = " +
              std::u16string(text));
    // The older connections the extension holds; never one that has said nothing (a web page's
    // request, a browser's pre-connection).
    for (const auto& [index, in] : incoming_) {
        if (!Speaks(index) || !IsOpen(index)) continue;
        try {
            Element(index)->SendData(text);
        } catch (const vb::RuntimeError&) {
            // The next one may still be there.
        }
    }
}

void WinSockHostForm::SendGreetingCommand(std::u16string_view text) {
    if (!IsLoaded()) return;
    if (!greeting_) return SendData(text);
    // Only the greeting's own sends come here: the reading's commands sent meanwhile (its pumping
    // runs speech events) go through SendData to the connections that have spoken. A greeted
    // connection that has gone hears nothing more, and neither does a newer one on its element.
    const int index = greeting_->index;
    if (Find(*greeting_) && IsOpen(index)) return SendTo(index, text);
    AddStatus(u"SEND DATA FAILED -- SOCKET NOT CONNECTED -- " + Number(index) + u" DATA = " +
              std::u16string(text));
}

void WinSockHostForm::SendTo(int index, std::u16string_view text) {
    AddStatus(u"SEND DATA -- Socket Connected -- " + Number(index) + u" DATA = " +
              std::u16string(text));
    Element(index)->SendData(text);
}

void WinSockHostForm::pumpevents() {
    win::DoEvents();
}

void WinSockHostForm::StopAndRemoveSelection() {
    pumpevents();
    SendData(u"DoSelection:-2");
}

forms::Winsock& WinSockHostForm::FreeElement() {
    forms::Winsock* reusable = nullptr;
    // Closed connections whose messages still wait for their turns, and the oldest of them.
    int waiting = 0;
    forms::Winsock* oldest = nullptr;
    std::uint64_t oldestSerial = 0;
    for (forms::Winsock* s : sockMain.Elements()) {
        if (s->Index() == 0) continue;
        const int state = s->State();
        if (state != forms::kSckClosed && state != forms::kSckClosing && state != forms::kSckError)
            continue;
        const auto it = incoming_.find(s->Index());
        if (it == incoming_.end() || it->second.messages.empty()) {
            reusable = s;
            break;
        }
        ++waiting;
        if (!oldest || it->second.serial < oldestSerial) {
            oldest = s;
            oldestSerial = it->second.serial;
        }
    }
    if (!reusable) {
        if (waiting < kClosedWaitingLimit) return sockMain.Load(sockMain.UBound() + 1);
        reusable = oldest;
    }
    if (const auto it = incoming_.find(reusable->Index()); it != incoming_.end()) {
        if (!it->second.messages.empty())
            WriteLog(u"Firefox bridge: " + Number(static_cast<long>(it->second.messages.size())) +
                     u" messages of closed connection " + Number(reusable->Index()) +
                     u" were dropped: its place went to a new connection");
        incoming_.erase(it);
    }
    reusable->Close();
    return *reusable;
}

bool WinSockHostForm::IsOpen(int index) const {
    const forms::Winsock* s = Element(index);
    return s && s->State() == forms::kSckConnected;
}

bool WinSockHostForm::Speaks(int index) const {
    const auto it = incoming_.find(index);
    return it != incoming_.end() && it->second.greeted && it->second.said;
}

int WinSockHostForm::NewestConnection() const {
    int newest = 0;
    std::uint64_t latest = 0;
    for (const auto& [index, in] : incoming_) {
        if (Speaks(index) && in.greeting >= latest) {
            newest = index;
            latest = in.greeting;
        }
    }
    return newest;
}

bool WinSockHostForm::HasConnection() const {
    for (const auto& [index, in] : incoming_)
        if (Speaks(index) && IsOpen(index)) return true;
    return false;
}

int WinSockHostForm::Held() const {
    int held = 0;
    for (const auto& [index, in] : incoming_)
        held += !in.contending && IsOpen(index);
    return held;
}

int WinSockHostForm::Contenders() const {
    int contenders = 0;
    for (const auto& [index, in] : incoming_)
        contenders += in.contending && IsOpen(index);
    return contenders;
}

void WinSockHostForm::sockMain_ConnectionRequest(int index, long requestID) {
    // Another user's connection costs no more than this question: it is reset as the event
    // returns, before any element or state is made for it.
    const auto user = sockMain(index).RequestUserId(requestID);
    if (win::FirstLookupFromTable())
        WriteLog(
            u"Firefox bridge: the kernel's socket diagnostics cannot be used: the owners of "
            u"connections are read from its tables of TCP sockets, once a turn for all those "
            u"waiting");
    if (user != ::getuid()) {
        WriteLog(user ? u"Firefox bridge: refused a connection of another user"
                      : u"Firefox bridge: refused a connection of an unknown user");
        return;
    }
    // Places held by requests whose first bytes are there (a web page's, closed unread) come free.
    if (Held() >= kConnectionLimit) ReadFirstBytes();
    const bool full = Held() >= kConnectionLimit;
    if (full && Contenders() >= kContenderLimit) {
        WriteLog(u"Firefox bridge: refused a connection: " + Number(kConnectionLimit) +
                 u" connections hold the places and " + Number(kContenderLimit) +
                 u" more wait for one");
        return;
    }
    forms::Winsock* socket = Take(requestID);
    if (!socket) return;
    const int taken = socket->Index();
    // What an earlier connection of the element left is not this one's.
    Incoming& in = incoming_[taken] = Incoming{};
    in.serial = ++accepted_;
    in.accepted = in.heard = win::Now();
    in.contending = full;
    // A browser's request is mostly there already: closed now, it holds no place.
    if (socket->BytesReceived() > 0) Read(taken);
    // It is greeted once it can be served (its first bytes, or kGreetingDelay of silence).
    ScheduleChecks();
}

void WinSockHostForm::ReadFirstBytes() {
    std::vector<int> waiting;
    for (const auto& [index, in] : incoming_) {
        const forms::Winsock* s = in.spoken ? nullptr : Element(index);
        if (s && s->State() == forms::kSckConnected && s->BytesReceived() > 0)
            waiting.push_back(index);
    }
    for (const int index : waiting)
        if (incoming_.contains(index)) Read(index);
}

forms::Winsock* WinSockHostForm::Take(long requestID) {
    forms::Winsock* socket = nullptr;
    try {
        socket = &FreeElement();
        socket->Accept(requestID);
        SetUp(*socket);
        return socket;
    } catch (const vb::RuntimeError& e) {
        // The request is dropped; its element is free for the next one.
        WriteLog(u"Firefox bridge: a connection could not be accepted: " + e.description());
        if (socket) socket->Close();
        return nullptr;
    }
}

void WinSockHostForm::SetUp(forms::Winsock& socket) {
    if (const int error = socket.SetNoDelay(true); error != 0)
        desktop::ShowMessageBox(u"Error setting TCP_NODELAY option: " + Number(error), 0, u"");
    socket.SetLinger(true, kLingerSeconds);  // a failure changes nothing that matters
}

void WinSockHostForm::Disconnect(int index, std::u16string_view why) {
    if (forms::Winsock* s = Element(index)) s->Close();
    if (const auto it = incoming_.find(index); it != incoming_.end()) {
        // The messages it completed are raised as a closed connection's are.
        if (it->second.messages.empty()) {
            incoming_.erase(it);
        } else {
            it->second.assembler.End();
            it->second.unread = false;
            it->second.contending = false;
        }
    }
    WriteLog(u"Firefox bridge: closed connection " + Number(index) + u": " + std::u16string(why));
    ScheduleChecks();
}

void WinSockHostForm::sockMain_DataArrival(int index) {
    const auto it = incoming_.find(index);
    if (it == incoming_.end()) return;
    // Enough of its messages wait: the rest stays in the socket (and the sender is held) until
    // the loop has raised them.
    if (it->second.messages.size() >= kQueuedMessages) {
        it->second.unread = true;
        return;
    }
    Read(index);
}

namespace {

// HTTP's request methods: a web page can have the browser send any of them to a local port.
constexpr std::array<std::u16string_view, 9> kHttpMethods{u"GET ",   u"POST ",    u"PUT ",
                                                          u"HEAD ",  u"DELETE ",  u"OPTIONS ",
                                                          u"PATCH ", u"CONNECT ", u"TRACE "};

enum class Opening { Extension, Other, Undecided };

// What a connection's first bytes begin: a navigation notice ("0nav") or an encoded message (a
// character, then a token's digit), else something that is not the extension.
Opening OpeningOf(std::u16string_view first) {
    if (first.starts_with(kNavigationNotice)) return Opening::Extension;
    bool undecided = kNavigationNotice.starts_with(first);
    for (const std::u16string_view method : kHttpMethods) {
        if (first.starts_with(method)) return Opening::Other;
        undecided = undecided || method.starts_with(first);
    }
    if (undecided || first.size() < 2) return Opening::Undecided;
    const char16_t c = first[1];
    const bool digit =
        (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    return digit ? Opening::Extension : Opening::Other;
}

}  // namespace

bool WinSockHostForm::Admit(int index, std::u16string& data) {
    Incoming& in = incoming_[index];
    if (in.spoken) return true;
    in.head += data;
    switch (OpeningOf(in.head)) {
        case Opening::Extension:
            in.spoken = true;
            data = std::move(in.head);
            in.head.clear();
            return true;
        case Opening::Undecided:
            data.clear();
            return true;
        case Opening::Other:
            break;
    }
    const bool http = std::any_of(kHttpMethods.begin(), kHttpMethods.end(),
                                  [&](std::u16string_view m) { return in.head.starts_with(m); });
    Disconnect(index, http ? u"it spoke HTTP, not the extension's messages"
                           : u"its first bytes begin none of the extension's messages");
    return false;
}

void WinSockHostForm::Read(int index) {
    Incoming* in = &incoming_[index];
    in->unread = false;
    std::u16string data;
    auto ends = MessageAssembler::DataEnds::Here;
    try {
        forms::Winsock* socket = Element(index);
        if (!socket) return;
        data = socket->GetData(kReadLimit);
        // What the read's limit left waiting came with this data (a long notice goes on in it).
        if (data.size() == kReadLimit && socket->BytesReceived() > 0)
            ends = MessageAssembler::DataEnds::Later;
    } catch (...) {
        return;  // nothing was read; the socket reports its failure itself
    }
    if (data.empty()) return;
    in->heard = win::Now();
    if (!Admit(index, data) || data.empty()) return;
    in = &incoming_[index];
    std::optional<MessageAssembler::Dropped> dropped;
    // The bound is on a message from its opening character to its closing one: a held part of
    // the limit's length can only end past it.
    std::optional<MessageAssembler::Dropped> tooLong;
    std::vector<std::u16string> messages = in->assembler.Take(data, win::Now(), &dropped, ends);
    // More waits than a read takes: the program is the one behind, not the sender.
    if (ends == MessageAssembler::DataEnds::Later) in->assembler.Behind(win::Now());
    std::size_t after = 0;  // whole messages that came after one past the limit
    for (std::u16string& message : messages) {
        if (tooLong) {
            ++after;
        } else if (message.size() > MessageAssembler::kMessageLimit) {
            tooLong = MessageAssembler::Dropped{message.size()};  // what came after it goes too
        } else {
            in->messages.push_back({++completed_, std::move(message)});
            in->said = true;
        }
    }
    if (dropped && dropped->characters > 0)
        DropIncomplete(index, *dropped, u"a new message began before it ended");
    if (dropped && dropped->noticeRest > 0)
        WriteLog(u"Firefox bridge: the rest of a navigation notice from connection " +
                 Number(index) + u" came after the notice was handled and was dropped (" +
                 Number(static_cast<long>(dropped->noticeRest)) + u" characters)");
    if (!tooLong && in->assembler.PastLimit())
        tooLong = MessageAssembler::Dropped{in->assembler.Held()};
    if (tooLong) {
        DropIncomplete(index, *tooLong, u"it passed the size limit");
        if (after > 0)
            WriteLog(u"Firefox bridge: " + Number(static_cast<long>(after)) +
                     u" whole messages from connection " + Number(index) +
                     u" that came after it in the same read were dropped with it");
        Disconnect(index, u"it sent a message longer than the limit");
        return;
    }
    if (in->contending && !in->messages.empty()) TakePlace(index);
    ScheduleChecks();
    ScheduleDelivery();
}

void WinSockHostForm::TakePlace(int index) {
    incoming_[index].contending = false;
    if (Held() <= kConnectionLimit) return;  // a place came free meanwhile
    // The program speaks to its newest connection: one that has never sent a message (a browser's
    // pre-connection) gives way first, so that the extension reading beside such connections is
    // not closed for the newcomer; then one silent with nothing waiting; then one whose messages
    // wait to be raised; then one whose data waits to be read or whose message is being raised
    // (the extension reading fast, however long ago the busy program last read it); last the
    // one whose text was raised last, the reading's. Of those alike, the one heard from longest
    // ago.
    const auto key = [&](int other, const Incoming& in) {
        return std::tuple(in.said, Activity(other, in), in.heard);
    };
    int quietest = 0;
    for (const auto& [other, in] : incoming_) {
        if (other == index || in.contending || !IsOpen(other)) continue;
        if (quietest == 0 || key(other, in) < key(quietest, incoming_.at(quietest)))
            quietest = other;
    }
    if (quietest != 0)
        Disconnect(quietest, u"a newer connection took its place: it had been silent longest");
}

int WinSockHostForm::Activity(int index, const Incoming& in) const {
    // The connection whose text is read keeps its place, however long its words take to speak
    // or however long ago it sent them.
    if (reading_ && reading_->index == index && reading_->serial == in.serial) return 3;
    const forms::Winsock* s = Element(index);
    if (in.unread || (s && s->BytesReceived() > 0) ||
        (raising_ && raising_->index == index && raising_->serial == in.serial))
        return 2;
    return in.messages.empty() ? 0 : 1;
}

void WinSockHostForm::Settle(int index) {
    if (Held() < kConnectionLimit) {
        incoming_[index].contending = false;  // a place came free: it is greeted as any other
        return;
    }
    Disconnect(index, u"every place was held and it sent no message in time");
}

bool WinSockHostForm::GreetingDue(int index, const Incoming& in, win::TimePoint now) const {
    if (greeting_ || in.greeted || in.contending || !IsOpen(index)) return false;
    // Bytes that may still begin an HTTP request wait for the rest.
    return in.spoken || (in.head.empty() && now - in.accepted >= kGreetingDelay);
}

bool WinSockHostForm::MessageDue(int index, const Incoming& in) const {
    // A connection's messages follow its greeting; those of one that ended before it was greeted
    // are raised all the same.
    return !in.messages.empty() && !in.contending && (in.greeted || !IsOpen(index));
}

bool WinSockHostForm::HasWork(int index, const Incoming& in, win::TimePoint now) const {
    return GreetingDue(index, in, now) || MessageDue(index, in);
}

void WinSockHostForm::ScheduleDelivery() {
    if (deliveryPosted_) return;
    const win::TimePoint now = win::Now();
    for (const auto& [index, in] : incoming_) {
        if (!HasWork(index, in, now)) continue;
        deliveryPosted_ = true;
        win::PostTurn(win::CurrentThreadId(), [form = weak_from_this()] {
            const auto alive = std::static_pointer_cast<WinSockHostForm>(form.lock());
            if (alive) alive->Contained(u"WinSockHostForm delivery", [&] { alive->DeliverTurn(); });
        });
        return;
    }
}

WinSockHostForm::Incoming* WinSockHostForm::Find(const ConnectionId& id) {
    const auto it = incoming_.find(id.index);
    return it != incoming_.end() && it->second.serial == id.serial ? &it->second : nullptr;
}

std::optional<WinSockHostForm::Turn> WinSockHostForm::NextTurn(win::TimePoint now) const {
    const auto first = incoming_.upper_bound(lastDelivered_);
    const auto greeting = [&](const auto& entry) -> std::optional<Turn> {
        const auto& [index, in] = entry;
        if (!GreetingDue(index, in, now)) return std::nullopt;
        return Turn{{index, in.serial}, true};
    };
    for (auto it = first; it != incoming_.end(); ++it)
        if (const auto turn = greeting(*it)) return turn;
    for (auto it = incoming_.begin(); it != first; ++it)
        if (const auto turn = greeting(*it)) return turn;
    // Messages in the order they came: a notice of the extension's new connection is handled
    // before a text its old one sent after it.
    std::optional<Turn> earliest;
    std::uint64_t order = 0;
    for (const auto& [index, in] : incoming_) {
        if (!MessageDue(index, in) || (earliest && in.messages.front().order >= order)) continue;
        earliest = Turn{{index, in.serial}, false};
        order = in.messages.front().order;
    }
    return earliest;
}

void WinSockHostForm::DeliverTurn() {
    deliveryPosted_ = false;
    // Inside a message's handler: the loop goes on once that has returned. (Inside a greeting,
    // which pumps while it waits for the address, messages go on and greetings wait.)
    if (delivering_ || !IsLoaded()) return;
    // What it was posted for may have been done by a turn inside a greeting, or gone with its
    // connection, meanwhile.
    const std::optional<Turn> turn = NextTurn(win::Now());
    if (!turn) return;
    lastDelivered_ = turn->connection.index;
    if (turn->greeting)
        Greet(turn->connection);
    else
        Deliver(turn->connection);
    if (!IsLoaded()) return;
    // Data left in the socket while the messages queued; the handler pumped, so the connection is
    // looked up again (it may be gone, or its element another's).
    const Incoming* left = Find(turn->connection);
    if (left && left->unread && left->messages.size() < kQueuedMessages)
        Read(turn->connection.index);
    ScheduleDelivery();
}

void WinSockHostForm::Greet(const ConnectionId& id) {
    Incoming* in = Find(id);
    if (!in) return;
    in->greeted = true;
    in->greeting = ++greetings_;
    in->greetedAt = win::Now();
    const forms::Winsock* socket = Element(id.index);
    AddStatus(u"Connected to Socket " + Number(id.index) + u": " +
              (socket ? socket->RemoteHostIP() : std::u16string()));
    const std::shared_ptr<Form> keep = shared_from_this();  // a handler may unload the form
    greeting_ = id;
    Contained(u"WinSockHostForm Connection", [&] {
        if (Connection) Connection(Number(id.index));
    });
    greeting_.reset();
    // Its silence counts from now: the bounds' timer is set for it.
    if (IsLoaded()) ScheduleChecks();
}

void WinSockHostForm::Deliver(const ConnectionId& id) {
    Incoming* in = Find(id);
    if (!in || in->messages.empty()) return;
    // Taken out before the handler runs: nothing of the queue is held while it pumps.
    const std::u16string message = std::move(in->messages.front().text);
    in->messages.pop_front();
    const std::shared_ptr<Form> keep = shared_from_this();  // a handler may unload the form
    const bool outer = std::exchange(delivering_, true);
    const std::optional<ConnectionId> outerRaising = std::exchange(raising_, id);
    // A text (anything but a navigation notice) makes its connection the reading's.
    if (!message.starts_with(kNavigationNotice)) reading_ = id;
    try {
        if (DataArrived) DataArrived(message);
    } catch (...) {
        // The message is lost; the bridge goes on with the next one.
    }
    raising_ = outerRaising;
    delivering_ = outer;
}

void WinSockHostForm::DropIncomplete(int index, const MessageAssembler::Dropped& dropped,
                                     std::u16string_view why) {
    WriteLog(u"Firefox bridge: an incomplete message from connection " + Number(index) +
             u" was dropped (" + Number(static_cast<long>(dropped.characters)) + u" characters): " +
             std::u16string(why));
}

void WinSockHostForm::CheckBounds() {
    const win::TimePoint now = win::Now();
    std::vector<int> contenders, silent, stalled;
    for (auto& [index, in] : incoming_) {
        const bool open = IsOpen(index);
        if (open && in.contending && now - in.accepted >= kGreetingDelay) {
            contenders.push_back(index);
            continue;
        }
        if (const auto ends = SilenceEnds(in); open && ends && now >= *ends) {
            silent.push_back(index);
            continue;
        }
        // While its messages queue the connection is not read: its held part waits for the
        // program, not for the sender.
        if (in.unread) continue;
        // Its data waits unread (the program was busy with other connections' messages): the
        // program is the one behind, and the time its message takes starts again.
        if (const forms::Winsock* s = open ? Element(index) : nullptr;
            s && s->BytesReceived() > 0 && in.assembler.ExpiresAt() &&
            now >= *in.assembler.ExpiresAt()) {
            in.assembler.Behind(now);
            continue;
        }
        if (const auto dropped = in.assembler.Expire(now)) {
            DropIncomplete(index, *dropped, u"it was not finished in time");
            // The extension sends each message whole at once: a connection that trickles one
            // out would otherwise hold its place for ever.
            if (open) stalled.push_back(index);
        }
    }
    for (const int index : contenders)
        Settle(index);
    for (const int index : silent)
        Disconnect(index, u"it said nothing in time");
    for (const int index : stalled)
        Disconnect(index, u"it left a message unfinished");
    ScheduleChecks();  // and greetings that came due
}

std::optional<win::TimePoint> WinSockHostForm::SilenceEnds(const Incoming& in) const {
    if (in.spoken) return std::nullopt;
    if (!in.head.empty()) return in.accepted + kSilenceLimit;
    if (!in.greeted) return std::nullopt;
    return in.greetedAt + kSilenceLimit;
}

void WinSockHostForm::ScheduleChecks() {
    const win::TimePoint now = win::Now();
    std::optional<win::TimePoint> earliest;
    const auto consider = [&](win::TimePoint at) {
        if (!earliest || at < *earliest) earliest = at;
    };
    for (const auto& [index, in] : incoming_) {
        if (!in.unread)
            if (const auto at = in.assembler.ExpiresAt()) consider(*at);
        if (!IsOpen(index)) continue;
        if (const auto ends = SilenceEnds(in)) consider(*ends);
        // A greeting, or a contender's end, comes due: past ones are the delivery loop's.
        const win::TimePoint greeting = in.accepted + kGreetingDelay;
        if ((in.contending || (!in.greeted && in.head.empty() && !in.spoken)) && greeting > now)
            consider(greeting);
        else if (in.contending)
            consider(now);
    }
    if (!earliest) {
        if (boundsTimer_ != 0) win::KillTimer(0, boundsTimer_);
        boundsTimer_ = 0;
        ScheduleDelivery();
        return;
    }
    // A greeting that came due while the timer was set again for a later bound.
    ScheduleDelivery();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - now);
    boundsTimer_ = win::SetTimer(
        0, boundsTimer_, static_cast<std::uint32_t>(std::max<long long>(wait.count(), 1)),
        [form = weak_from_this()](win::HWND, win::UINT_PTR, std::uint32_t) {
            const auto alive = std::static_pointer_cast<WinSockHostForm>(form.lock());
            if (alive && alive->IsLoaded())
                alive->Contained(u"WinSockHostForm bounds", [&] { alive->CheckBounds(); });
        });
}

void WinSockHostForm::sockMain_Close(int index) {
    // The element stays in its closing state until it is reused; the messages it completed are
    // still raised, a part it left unfinished is not.
    const auto it = incoming_.find(index);
    if (it == incoming_.end()) return;
    if (const auto dropped = it->second.assembler.End())
        DropIncomplete(index, *dropped, u"its connection ended");
    ScheduleChecks();
    ScheduleDelivery();
}

void WinSockHostForm::sockMain_Error(int index, const std::u16string& description) {
    AddStatus(u"SOCKET ERROR -- " + Number(index) + u" ERROR = " + description);
    sockMain_Close(index);
}

void WinSockHostForm::cmdListen_Click() {
    const std::string port = text::ToAnsi(txtPort->Text());
    try {
        std::size_t used = 0;
        const int number = std::stoi(port, &used);
        if (used != port.size() || number < 0 || number > 65535) throw std::invalid_argument(port);
        Listen(number);
    } catch (const vb::RuntimeError& e) {
        AddStatus(u"LISTEN FAILED -- " + txtPort->Text() + u" ERROR = " + e.description());
    } catch (const std::exception&) {
        AddStatus(u"LISTEN FAILED -- " + txtPort->Text() + u" ERROR = not a port number");
    }
}

void WinSockHostForm::DoSelection_Click() {
    for (const int word : kDoSelectionWords) {
        SendData(u"DoSelection:" + Number(word));
        pumpevents();
        win::PumpMessagesFor(100ms);
    }
    StopAndRemoveSelection();
}

void WinSockHostForm::WriteToText_Click() {
    // The status log, saved for a person to read.
    const LSTATUS result =
        win::files::WriteAll(u"c:\\SocketComms.log", text::ToAnsi(txtStatus->Text()));
    if (result != 0) AddStatus(u"WRITE FAILED -- c:\\SocketComms.log ERROR = " + Number(result));
}

}  // namespace vl::app::firefox
