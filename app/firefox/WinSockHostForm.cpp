#include "app/firefox/WinSockHostForm.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/firefox/BridgeMessage.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"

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
        s.ConnectionRequest = [this, index](long id) { sockMain_ConnectionRequest(index, id); };
        s.DataArrival = [this, index](long) { sockMain_DataArrival(index); };
        s.CloseEvent = [this, index] { sockMain_Close(index); };
        s.Error = [this, index](std::int32_t, const std::u16string& description) {
            sockMain_Error(index, description);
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
    listen.Click = [this] { cmdListen_Click(); };

    int top = 120 + kRow;
    for (const Sender& sender : kSenders) {
        if (!sender.box.empty())
            Add<forms::TextBox>(std::u16string(sender.box), {kLeft, top, kBoxWidth, kHeight})
                .Text(sender.text);
        auto& button = Add<forms::CommandButton>(std::u16string(sender.button),
                                                 {kButtonLeft, top, kButtonWidth, kHeight});
        button.Caption(sender.caption);
        button.Click = [this, sender] {
            if (sender.box.empty()) return SendData(sender.text);
            auto* box = dynamic_cast<forms::TextBox*>(FindControl(sender.box));
            SendData(box ? box->Text() : std::u16string());
        };
        top += kRow;
    }
    auto& words = Add<forms::CommandButton>(u"DoSelection", {kLeft, top, kBoxWidth, kHeight});
    words.Caption(u"DoSelection 123");
    words.Click = [this] { DoSelection_Click(); };
    auto& write =
        Add<forms::CommandButton>(u"WriteToText", {kLeft, top + kRow, kBoxWidth, kHeight});
    write.Caption(u"Write to text file");
    write.Click = [this] { WriteToText_Click(); };
}

void WinSockHostForm::Form_Load() {
    txtStatus->Text(u"");
}

void WinSockHostForm::Listen(int port) {
    forms::Winsock& listener = sockMain(0);
    listener.Close();
    listener.LocalPort(port);
    listener.Listen();
}

void WinSockHostForm::AddStatus(std::u16string_view line) {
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
    if (Log) Log(line);
}

void WinSockHostForm::SendData(std::u16string_view text) {
    const std::u16string n = Number(newest_);
    if (newest_ > 0 && sockMain(newest_).State() == forms::kSckConnected) {
        AddStatus(u"SEND DATA -- Socket Connected -- " + n + u" DATA = " + std::u16string(text));
        sockMain(newest_).SendData(text);
        return;
    }
    AddStatus(u"SEND DATA FAILED -- SOCKET NOT CONNECTED -- " + n + u" DATA = " +
              std::u16string(text));
    for (forms::Winsock* s : sockMain.Elements()) {
        if (s->Index() == 0 || s->State() != forms::kSckConnected) continue;
        try {
            s->SendData(text);
        } catch (const vb::RuntimeError&) {
            // The next one may still be there.
        }
    }
}

void WinSockHostForm::pumpevents() {
    win::DoEvents();
}

void WinSockHostForm::StopAndRemoveSelection() {
    pumpevents();
    SendData(u"DoSelection:-2");
}

forms::Winsock& WinSockHostForm::FreeElement() {
    for (forms::Winsock* s : sockMain.Elements()) {
        if (s->Index() == 0) continue;
        const int state = s->State();
        if (state == forms::kSckClosed || state == forms::kSckClosing ||
            state == forms::kSckError) {
            s->Close();
            return *s;
        }
    }
    return sockMain.Load(sockMain.UBound() + 1);
}

bool WinSockHostForm::IsOpen(int index) const {
    return sockMain(index).State() == forms::kSckConnected;
}

bool WinSockHostForm::HasConnection() const {
    for (forms::Winsock* s : sockMain.Elements())
        if (s->Index() > 0 && s->State() == forms::kSckConnected) return true;
    return false;
}

bool WinSockHostForm::HasRoom() const {
    int open = 0;
    for (forms::Winsock* s : sockMain.Elements())
        open += s->Index() > 0 && s->State() == forms::kSckConnected;
    return open < kConnectionLimit;
}

void WinSockHostForm::sockMain_ConnectionRequest(int /*index*/, long requestID) {
    if (!HasRoom()) {
        // Not accepted: the request is closed as this event returns.
        WriteLog(u"Firefox bridge: refused a connection: " + Number(kConnectionLimit) +
                 u" connections are open");
        return;
    }
    forms::Winsock* socket = nullptr;
    try {
        socket = &FreeElement();
        socket->Accept(requestID);
        if (const auto user = socket->RemoteUserId(); user != ::getuid()) {
            WriteLog(u"Firefox bridge: refused a connection from " + socket->RemoteHostIP() +
                     (user ? u" of another user" : u" of an unknown user"));
            socket->Close();
            return;
        }
        SetUp(*socket);
    } catch (const vb::RuntimeError& e) {
        // The request is dropped; its element is free for the next one.
        WriteLog(u"Firefox bridge: a connection could not be accepted: " + e.description());
        if (socket) socket->Close();
        return;
    }
    newest_ = socket->Index();
    // What an earlier connection of the element left is not this one's.
    incoming_.erase(newest_);
    incoming_[newest_].accepted = win::Now();
    ScheduleChecks();
    AddStatus(u"Connected to Socket " + Number(newest_) + u": " + socket->RemoteHostIP());
    if (Connection) Connection(Number(newest_));
}

void WinSockHostForm::SetUp(forms::Winsock& socket) {
    if (const int error = socket.SetNoDelay(true); error != 0)
        desktop::ShowMessageBox(u"Error setting TCP_NODELAY option: " + Number(error), 0, u"");
    socket.SetLinger(true, kLingerSeconds);  // a failure changes nothing that matters
}

void WinSockHostForm::Disconnect(int index, std::u16string_view why) {
    sockMain(index).Close();
    incoming_.erase(index);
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
    try {
        data = sockMain(index).GetData(kReadLimit);
    } catch (...) {
        return;  // nothing was read; the socket reports its failure itself
    }
    if (data.empty() || !Admit(index, data) || data.empty()) return;
    in = &incoming_[index];
    std::optional<MessageAssembler::Dropped> dropped;
    for (std::u16string& message : in->assembler.Take(data, win::Now(), &dropped))
        in->messages.push_back(std::move(message));
    if (dropped) DropIncomplete(index, *dropped, u"a new message began before it ended");
    if (in->assembler.Held() > MessageAssembler::kMessageLimit) {
        const MessageAssembler::Dropped held{in->assembler.Held()};
        DropIncomplete(index, held, u"it passed the size limit");
        Disconnect(index, u"it sent a message longer than the limit");
        return;
    }
    ScheduleChecks();
    ScheduleDelivery();
}

void WinSockHostForm::ScheduleDelivery() {
    if (deliveryPosted_) return;
    for (const auto& [index, in] : incoming_) {
        if (in.messages.empty()) continue;
        deliveryPosted_ = true;
        win::PostTurn(win::CurrentThreadId(), [form = weak_from_this()] {
            const auto alive = std::static_pointer_cast<WinSockHostForm>(form.lock());
            if (alive) alive->DeliverTurn();
        });
        return;
    }
}

void WinSockHostForm::DeliverTurn() {
    deliveryPosted_ = false;
    // Inside a message's handler: the loop goes on once that handler has returned.
    if (delivering_ || !IsLoaded()) return;
    // The next connection after the one served last that has a message.
    auto it = incoming_.upper_bound(lastDelivered_);
    for (int looked = 0; looked < 2; ++looked, it = incoming_.begin()) {
        while (it != incoming_.end() && it->second.messages.empty())
            ++it;
        if (it != incoming_.end()) break;
    }
    if (it == incoming_.end()) return;
    const int index = it->first;
    lastDelivered_ = index;
    const std::u16string message = std::move(it->second.messages.front());
    it->second.messages.pop_front();
    {
        const std::shared_ptr<Form> keep = shared_from_this();  // a handler may unload the form
        delivering_ = true;
        try {
            if (DataArrived) DataArrived(message);
        } catch (...) {
            // The message is lost; the bridge goes on with the next one.
        }
        delivering_ = false;
    }
    if (!IsLoaded()) return;
    // Data left in the socket while the messages queued.
    const auto left = incoming_.find(index);
    if (left != incoming_.end() && left->second.unread &&
        left->second.messages.size() < kQueuedMessages)
        Read(index);
    ScheduleDelivery();
}

void WinSockHostForm::DropIncomplete(int index, const MessageAssembler::Dropped& dropped,
                                     std::u16string_view why) {
    WriteLog(u"Firefox bridge: an incomplete message from connection " + Number(index) +
             u" was dropped (" + Number(static_cast<long>(dropped.characters)) + u" characters): " +
             std::u16string(why));
}

void WinSockHostForm::CheckBounds() {
    const win::TimePoint now = win::Now();
    std::vector<int> silent, stalled;
    for (auto& [index, in] : incoming_) {
        const bool open = IsOpen(index);
        if (open && !in.spoken && now - in.accepted >= kSilenceLimit) {
            silent.push_back(index);
            continue;
        }
        // While its messages queue the connection is not read: its held part waits for the
        // program, not for the sender.
        if (in.unread) continue;
        if (const auto dropped = in.assembler.Expire(now)) {
            DropIncomplete(index, *dropped, u"it was not finished in time");
            // The extension sends each message whole at once: a connection that trickles one
            // out would otherwise hold its place for ever.
            if (open) stalled.push_back(index);
        }
    }
    for (const int index : silent)
        Disconnect(index, u"it said nothing in time");
    for (const int index : stalled)
        Disconnect(index, u"it left a message unfinished");
    ScheduleChecks();
}

void WinSockHostForm::ScheduleChecks() {
    std::optional<win::TimePoint> earliest;
    const auto consider = [&](win::TimePoint at) {
        if (!earliest || at < *earliest) earliest = at;
    };
    for (const auto& [index, in] : incoming_) {
        if (const auto at = in.assembler.ExpiresAt()) consider(*at);
        if (!in.spoken && IsOpen(index)) consider(in.accepted + kSilenceLimit);
    }
    if (!earliest) {
        if (boundsTimer_ != 0) win::KillTimer(0, boundsTimer_);
        boundsTimer_ = 0;
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - win::Now());
    boundsTimer_ = win::SetTimer(
        0, boundsTimer_, static_cast<std::uint32_t>(std::max<long long>(wait.count(), 1)),
        [form = weak_from_this()](win::HWND, win::UINT_PTR, std::uint32_t) {
            const auto alive = std::static_pointer_cast<WinSockHostForm>(form.lock());
            if (alive && alive->IsLoaded()) alive->CheckBounds();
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
