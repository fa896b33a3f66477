// ff_extension: the browser extension's end of the Firefox bridge, for tests. It connects to the
// program's listener, records every command it receives with its time, and answers from a script
// the test writes on its standard input. It behaves as real extensions may: it can stop reading,
// send two messages in one send or one message over several sends.
//
//     ff_extension [--port N] [--user NAME] [--no-connect] [--buffer BYTES]
//
// --buffer sets the receive and send buffers of every connection it opens (before connecting), so
// that a connection that stops reading fills up after a few commands.
//
// Standard input, one line each:
//     on COMMAND REPLY    answer COMMAND (exact; "PREFIX*" matches by prefix) with REPLY. Rules
//                         for one command queue up: each answers once, the last one for good.
//     off COMMAND         forget the rules for COMMAND
//     send REPLY          send REPLY now on the newest open connection
//     sendto N REPLY      send REPLY now on connection N
//     repeat N MS REPLY   send REPLY N times on the newest open connection, each in a send of its
//                         own, MS milliseconds apart (reading the connections meanwhile); "{k}"
//                         in REPLY is the repetition's number, from 1
//     connect             open one more connection (it becomes the newest)
//     close N             close connection N (numbered from 1 in order of opening)
//     hold N              stop reading connection N (its commands wait in the socket)
//     read N              read connection N again
//     quit
// REPLY is one of:
//     text TEXT           a text reply: TEXT's UTF-8 bytes as hexadecimal tokens, in "[" and "]"
//     speech W1 W2 ...    a speech text "~HStart" + the words with a bookmark mark before each
//                         and one after the last + "~end~", encoded as above
//     words N             a speech text of N words: word i (from 0) is "w" and i, with a full
//                         stop after every seventh word (i = 6, 13, ...)
//     burst N             N speech texts one right after the other: text i (from 0) is the
//                         one word "w" and i
//     stop                a stop message ("~HStop", encoded)
//     nav ADDRESS         a navigation notice, plain: "0nav:" + ADDRESS + ";"
//     raw TEXT            TEXT as it stands (malformed messages)
//     head K REPLY        the first K characters of REPLY; tail K REPLY: the rest (a message
//     tail K REPLY        split over two sends)
//     REPLY && REPLY      both, one after the other, in one send
//     split N MS REPLY    REPLY cut into N parts, sent one a send with MS milliseconds between
//     none                nothing (the request goes unanswered)
// Standard output: "connected N", "closed N" (the program closed it), and for every command
// "cmd N MS TEXT" (connection, milliseconds since the start). The wire keeps no framing, so a read
// that holds several commands is split by the commands' own forms (see docs/firefox-bridge.md),
// and a command whose read visibly cut it off is completed by the next read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point gStart = Clock::now();

struct Connection {
    int number;
    int fd;
    bool reading = true;
    std::string unread;  // the start of a command the next read completes
};

std::vector<Connection> gConnections;
std::map<std::string, std::deque<std::string>> gRules;
int gPort = 4282;
int gOpened = 0;
int gBuffer = 0;  // 0: the system's sizes

void Say(const std::string& line) {
    std::cout << line << std::endl;
}

std::string Hex(const std::string& bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char token[4];
        std::snprintf(token, sizeof token, "%s%02X", i == 0 ? "" : " ",
                      unsigned(static_cast<unsigned char>(bytes[i])));
        out += token;
    }
    return out + "]";
}

std::string SpeechText(const std::vector<std::string>& words) {
    std::string s;
    int mark = 0;
    for (const std::string& word : words)
        s += "<bookmark mark=\"" + std::to_string(mark++) + "\"/>" + word + " ";
    s += "<bookmark mark=\"" + std::to_string(mark) + "\"/>";
    return Hex("~HStart" + s + "~end~");
}

std::vector<std::string> NumberedWords(std::size_t count) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back("w" + std::to_string(i) + (i % 7 == 6 ? "." : ""));
    return words;
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return rest;
}

// The bytes a reply sends; false for "none" or a reply not understood.
bool Render(const std::string& reply, std::string& out) {
    if (const std::size_t both = reply.find(" && "); both != std::string::npos) {
        std::string first, second;
        if (!Render(reply.substr(0, both), first) || !Render(reply.substr(both + 4), second))
            return false;
        return out = first + second, true;
    }
    std::istringstream in(reply);
    std::string kind;
    in >> kind;
    if (kind == "text") return out = Hex(Rest(in)), true;
    if (kind == "speech") {
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        return out = SpeechText(words), true;
    }
    if (kind == "words") {
        std::size_t count = 0;
        in >> count;
        return out = SpeechText(NumberedWords(count)), true;
    }
    if (kind == "burst") {
        std::size_t count = 0;
        in >> count;
        out.clear();
        for (std::size_t i = 0; i < count; ++i)
            out += SpeechText({"w" + std::to_string(i)});
        return true;
    }
    if (kind == "stop") return out = Hex("~HStop"), true;
    if (kind == "nav") return out = "0nav:" + Rest(in) + ";", true;
    if (kind == "raw") return out = Rest(in), true;
    if (kind == "head" || kind == "tail") {
        std::size_t k = 0;
        in >> k;
        std::string whole;
        if (!Render(Rest(in), whole)) return false;
        out = kind == "head" ? whole.substr(0, k) : whole.substr(std::min(k, whole.size()));
        return true;
    }
    return false;
}

// Sends all of `bytes` with one send call where the socket takes them.
bool SendAll(const Connection& c, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SendOn(const Connection& c, const std::string& reply) {
    std::size_t parts = 1;
    int pauseMs = 0;
    std::string rendered = reply;
    if (reply.rfind("split ", 0) == 0) {
        std::istringstream in(reply.substr(6));
        in >> parts >> pauseMs;
        rendered = Rest(in);
    }
    std::string bytes;
    if (!Render(rendered, bytes) || bytes.empty()) return;
    parts = std::clamp<std::size_t>(parts, 1, bytes.size());
    std::size_t from = 0;
    for (std::size_t part = 1; part <= parts; ++part) {
        if (part > 1) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const std::size_t to = bytes.size() * part / parts;
        if (!SendAll(c, std::string_view(bytes).substr(from, to - from))) {
            Say("send failed " + std::to_string(c.number));
            return;
        }
        from = to;
    }
}

bool Connect() {
    for (int attempt = 0; attempt < 750; ++attempt) {  // the listener may still be starting
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (gBuffer > 0) {  // before the connect, so that the window offered is small too
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &gBuffer, sizeof gBuffer);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &gBuffer, sizeof gBuffer);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(gPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            gConnections.push_back({++gOpened, fd, true, {}});
            Say("connected " + std::to_string(gOpened));
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Say("connect failed");
    return false;
}

// How long the command at the start of `s` is, by the forms the program's commands take; the
// whole of `s` when it starts with none of them.
std::size_t CommandLength(const std::string& s) {
    static const char* const kFixed[] = {"GetSelectedText",
                                         "GetBodyText",
                                         "JS:$ql_doReturn(document.location.href);",
                                         "CY",
                                         "CN",
                                         "S",
                                         "P",
                                         "F"};
    for (const char* fixed : kFixed)
        if (s.rfind(fixed, 0) == 0) return std::strlen(fixed);
    if (s.rfind("DoSelection:", 0) == 0) {
        std::size_t n = std::strlen("DoSelection:");
        if (n < s.size() && s[n] == '-') ++n;
        while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])))
            ++n;
        return n;
    }
    for (const char* colours : {"Backcolor:", "Forecolor:"}) {
        if (s.rfind(colours, 0) != 0) continue;
        // Two colours of up to six hexadecimal digits each, a comma between.
        std::size_t n = std::strlen(colours);
        const auto digits = [&] {
            for (int k = 0;
                 k < 6 && n < s.size() && std::isxdigit(static_cast<unsigned char>(s[n])); ++k)
                ++n;
        };
        digits();
        if (n < s.size() && s[n] == ',') ++n;
        digits();
        return n;
    }
    return s.size();
}

const std::string* RuleFor(const std::string& command) {
    for (auto& [pattern, replies] : gRules) {
        const bool prefix = !pattern.empty() && pattern.back() == '*';
        const bool match = prefix ? command.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0
                                  : command == pattern;
        if (!match || replies.empty()) continue;
        if (replies.size() > 1) {
            static std::string taken;
            taken = replies.front();
            replies.pop_front();
            return &taken;
        }
        return &replies.front();
    }
    return nullptr;
}

// Whether `s`, the end of a read, is a command cut off before its end: the head of a command, or
// "DoSelection:" without its number. A number or colours at the end of a read are taken as whole
// (the wire cannot tell "DoSelection:1" from the start of "DoSelection:12").
bool CutOff(const std::string& s) {
    for (const char* whole : {"S", "P", "F", "CY", "CN"})
        if (s == whole) return false;
    static const char* const kHeads[] = {"GetSelectedText",
                                         "GetBodyText",
                                         "JS:$ql_doReturn(document.location.href);",
                                         "CY",
                                         "CN",
                                         "DoSelection:",
                                         "Backcolor:",
                                         "Forecolor:"};
    for (const std::string_view head : kHeads)
        if (s.size() < head.size() && head.starts_with(s)) return true;
    return s == "DoSelection:" || s == "DoSelection:-";
}

void Received(Connection& c, const std::string& data) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count();
    std::string rest = c.unread + data;
    c.unread.clear();
    while (!rest.empty()) {
        const std::size_t length = CommandLength(rest);
        // A command the read cut off: completed by the next read.
        if (length == rest.size() && CutOff(rest)) {
            c.unread = rest;
            break;
        }
        const std::string command = rest.substr(0, length);
        rest.erase(0, length);
        Say("cmd " + std::to_string(c.number) + " " + std::to_string(ms) + " " + command);
        if (const std::string* reply = RuleFor(command)) SendOn(c, *reply);
    }
}

void ReadConnection(std::vector<Connection>::iterator c);

// Lets `ms` milliseconds pass while the connections are read (the program's commands go on
// arriving while a script line paces its sends).
void Pause(int ms) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    for (Clock::time_point now; (now = Clock::now()) < until;) {
        std::vector<pollfd> fds;
        for (const Connection& c : gConnections)
            if (c.reading) fds.push_back({c.fd, POLLIN, 0});
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        if (::poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) continue;
        for (const pollfd& p : fds) {
            if (!p.revents) continue;
            const auto c = std::find_if(gConnections.begin(), gConnections.end(),
                                        [&](const Connection& o) { return o.fd == p.fd; });
            if (c != gConnections.end()) ReadConnection(c);
        }
    }
}

// `reply` with every "{k}" made the number k.
std::string WithNumber(std::string reply, int k) {
    for (std::size_t at; (at = reply.find("{k}")) != std::string::npos;)
        reply.replace(at, 3, std::to_string(k));
    return reply;
}

// One line of the script; false for "quit".
bool Obey(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "quit") return false;
    if (verb == "on") {
        std::string command;
        in >> command;
        gRules[command].push_back(Rest(in));
    } else if (verb == "off") {
        std::string command;
        in >> command;
        gRules.erase(command);
    } else if (verb == "send") {
        if (!gConnections.empty()) SendOn(gConnections.back(), Rest(in));
    } else if (verb == "sendto") {
        int number = 0;
        in >> number;
        const std::string reply = Rest(in);
        for (const Connection& c : gConnections)
            if (c.number == number) SendOn(c, reply);
    } else if (verb == "repeat") {
        int count = 0, pauseMs = 0;
        in >> count >> pauseMs;
        const std::string reply = Rest(in);
        for (int k = 1; k <= count && !gConnections.empty(); ++k) {
            if (k > 1) Pause(pauseMs);
            if (!gConnections.empty()) SendOn(gConnections.back(), WithNumber(reply, k));
        }
    } else if (verb == "connect") {
        Connect();
    } else if (verb == "hold" || verb == "read") {
        int number = 0;
        in >> number;
        for (Connection& c : gConnections)
            if (c.number == number) c.reading = verb == "read";
    } else if (verb == "close") {
        int number = 0;
        in >> number;
        for (auto it = gConnections.begin(); it != gConnections.end(); ++it) {
            if (it->number != number) continue;
            ::close(it->fd);
            gConnections.erase(it);
            break;
        }
    }
    Say("ok " + verb);
    return true;
}

void ReadConnection(std::vector<Connection>::iterator c) {
    char buffer[4096];
    const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
    if (n > 0) return Received(*c, std::string(buffer, static_cast<std::size_t>(n)));
    Say("closed " + std::to_string(c->number));
    ::close(c->fd);
    gConnections.erase(c);
}

}  // namespace

int main(int argc, char** argv) {
    bool connect = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            gPort = std::atoi(argv[++i]);
        } else if (arg == "--no-connect") {
            connect = false;
        } else if (arg == "--buffer" && i + 1 < argc) {
            gBuffer = std::atoi(argv[++i]);
        } else if (arg == "--user" && i + 1 < argc) {
            const passwd* user = ::getpwnam(argv[++i]);
            if (!user || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0) {
                Say("cannot become " + std::string(argv[i]));
                return 2;
            }
        }
    }
    if (connect && !Connect()) return 1;

    std::string pending;
    for (;;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        std::vector<int> polled;  // the connection numbers of fds[1...]
        for (const Connection& c : gConnections) {
            if (!c.reading) continue;
            fds.push_back({c.fd, POLLIN, 0});
            polled.push_back(c.number);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const auto c =
                std::find_if(gConnections.begin(), gConnections.end(),
                             [&](const Connection& o) { return o.number == polled[i - 1]; });
            if (c == gConnections.end()) continue;  // closed by the script meanwhile
            ReadConnection(c);
        }
        if (!fds[0].revents) continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return 0;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!Obey(line)) return 0;
        }
    }
}
