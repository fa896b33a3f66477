#!/usr/bin/env python3
"""A local program that misbehaves towards the Firefox bridge, for tests.

    hostile_sender.py [--wait SECONDS] [--until-closed SECONDS] [--rate N] [--hold N]
                      PORT MODE [ARGUMENTS]

--wait SECONDS tries the first connection for that long (while the program starts). --until-closed ends
the sender once the program has closed all its connections (status 0) or after SECONDS (status 1)
instead of reading its standard input. --rate N: the loops of the modes posts and knocks make at
most N connections a second in all (without it, as many as they can). --hold N: before its mode,
the sender opens N loopback connections to a listener of its own and holds them to its end, so
that the machine's table of TCP sockets is long.

Modes (each prints "ok MODE ..." when its sending is done, then waits for "quit" or the end of its
standard input, keeping its connections open):
    burst N        N speech texts of the words "wI" (I from 0) in one connection, sent as fast
                   as the socket takes them; "ok" once the program has read them all
    stream BYTES   one message that never ends ("[41 41 41 ...") of BYTES bytes
    slow N BYTES   N connections, each sending the first BYTES bytes of a message that never ends
    flood N        N connections that say nothing
    notices N [ADDRESS]
                   N connections that each send one navigation notice, then nothing; the
                   notice's address is ADDRESS ("%d" in it the connection's number from 0),
                   by default https://page.example/%d
    post           an HTTP POST whose body is an encoded speech text, as a web page could send it
    posts SECONDS LOOPS
                   for SECONDS, LOOPS loops that each post as a web page has the browser post:
                   connect, send a browser's POST (its headers, an encoded speech text as the
                   body), wait until the program closes the connection (5 s at most), and again;
                   "ok posts N" with the connections made
    knocks SECONDS LOOPS
                   for SECONDS, LOOPS loops that each connect and close at once, and again;
                   "ok knocks N" with the connections made
    hold           nothing but what --hold opens: "ok hold N" with the connections held
    silent SECONDS EVERY [dual]
                   a connection that says nothing every EVERY seconds for SECONDS (the first at
                   once), as a browser's pre-connection; with "dual", each from an IPv6 socket to
                   ::ffff:127.0.0.1 (a dual-stack client). Each reads what it is sent until the
                   program closes it; "greeted K" once connection K has read its greeting (the
                   colours). Once the last is closed (or 30 s after the last was opened), "ok silent
                   N greeted G reading R": R is how many of the reading's commands (DoSelection)
                   they read in all
Lines on standard output: "ok ...", and "closed K" for each connection the program closed (K from
1 in order of opening; reported for the modes that wait).
"""

import resource
import select
import socket
import sys
import threading
import time


WAIT_UNTIL = 0.0


def connect(port):
    while True:
        try:
            s = socket.create_connection(("127.0.0.1", port))
            break
        except ConnectionRefusedError:
            if time.monotonic() >= WAIT_UNTIL:
                raise
            time.sleep(0.2)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def say(line):
    print(line, flush=True)


def speech(text):
    """An encoded speech text of `text`, as the extension sends one."""
    body = '~HStart<bookmark mark="0"/>' + text + ' <bookmark mark="1"/>~end~'
    return "[" + " ".join("%02X" % b for b in body.encode()) + "]"


def send_all(s, data):
    try:
        s.sendall(data)
        return True
    except OSError:
        return False  # the program closed the connection


def unread_by_peer(s):
    """How many bytes sent on `s` wait in the peer's socket, unread by its program (its receive
    queue in /proc/net/tcp; the peer is on this machine), or None once that socket is gone."""
    host, port = s.getsockname()
    peer_host, peer_port = s.getpeername()

    def address(h, p):
        return "%08X:%04X" % (int.from_bytes(socket.inet_aton(h), "little"), p)

    mine, theirs = address(host, port), address(peer_host, peer_port)
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if fields[1] == theirs and fields[2] == mine:
                return int(fields[4].split(":")[1], 16)
    return None


def await_read(s):
    """Returns once the peer's program has read every byte sent on `s` (the caller's timeout
    bounds the wait)."""
    while unread_by_peer(s):
        time.sleep(0.05)


def wait(conns, until_closed):
    """Reports each connection the program closes, until "quit" or the end of standard input (or,
    with `until_closed`, until none is left or that many seconds have passed)."""
    open_ = {s.fileno(): (k, s) for k, s in enumerate(conns, 1)}
    poller = select.poll()  # select() takes no descriptor past 1023
    if until_closed is None:
        poller.register(sys.stdin.fileno(), select.POLLIN)
    else:
        deadline = time.monotonic() + until_closed
    for fd in open_:
        poller.register(fd, select.POLLIN)
    while True:
        if until_closed is not None:
            if not open_:
                return 0
            if time.monotonic() >= deadline:
                return 1
        for fd, _ in poller.poll(1000):
            if fd == sys.stdin.fileno():
                line = sys.stdin.readline()
                if not line or line.strip() == "quit":
                    return 0
                continue
            k, s = open_[fd]
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                say("closed %d" % k)
                poller.unregister(fd)
                del open_[fd]
                s.close()


def browser_post(port):
    """The bytes a browser sends when a web page posts a text to http://127.0.0.1:PORT/."""
    body = speech("Spoken by a web page").encode()
    head = ("POST / HTTP/1.1\r\n"
            "Host: 127.0.0.1:%d\r\n"
            "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0\r\n"
            "Accept: */*\r\n"
            "Accept-Language: en-US,en;q=0.5\r\n"
            "Accept-Encoding: gzip, deflate, br\r\n"
            "Content-Type: text/plain;charset=UTF-8\r\n"
            "Content-Length: %d\r\n"
            "Origin: http://page.example\r\n"
            "Connection: keep-alive\r\n"
            "Referer: http://page.example/\r\n"
            "Sec-Fetch-Dest: empty\r\n"
            "Sec-Fetch-Mode: no-cors\r\n"
            "Sec-Fetch-Site: cross-site\r\n"
            "\r\n" % (port, len(body))).encode()
    return head + body


class Pace:
    """At most `rate` connections a second over all the loops that share it (0: no limit)."""

    def __init__(self, rate):
        self.interval = 1.0 / rate if rate > 0 else 0.0
        self.lock = threading.Lock()
        self.next = time.monotonic()

    def wait(self):
        if not self.interval:
            return
        with self.lock:
            now = time.monotonic()
            at = max(self.next, now)
            self.next = at + self.interval
        if at > now:
            time.sleep(at - now)


def loops(count, seconds, once):
    """Runs `once()` over and over in `count` threads for `seconds`; answers how many times it
    made a connection (once() answers whether it did)."""
    until = time.monotonic() + seconds
    made = [0] * count

    def loop(k):
        while time.monotonic() < until:
            if once():
                made[k] += 1

    threads = [threading.Thread(target=loop, args=(k,)) for k in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sum(made)


def post_once(port, request, pace):
    pace.wait()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        return False
    try:
        s.sendall(request)
        while s.recv(65536):  # until the program closes it
            pass
    except OSError:
        pass  # reset, or the 5 s passed
    s.close()
    return True


def knock_once(port, pace):
    pace.wait()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        return False
    s.close()
    return True


def silent(port, seconds, every, dual):
    """Opens a silent connection every `every` seconds for `seconds`; answers how many were
    opened, how many greeted and how many reading commands they read."""
    greeted, reading, lock, threads = [0], [0], threading.Lock(), []

    def listen(k, s):
        got = b""
        told = False
        s.settimeout(30 + seconds)
        while True:
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            got += data
            if not told and b"Backcolor:" in got:
                told = True
                with lock:
                    greeted[0] += 1
                say("greeted %d" % k)
        s.close()
        with lock:
            reading[0] += got.count(b"DoSelection")

    started = time.monotonic()
    k = 0
    while k * every < seconds or k == 0:
        k += 1
        if dual:
            s = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
            s.connect(("::ffff:127.0.0.1", port))
        else:
            s = connect(port)
        t = threading.Thread(target=listen, args=(k, s))
        t.start()
        threads.append(t)
        time.sleep(max(0.0, started + k * every - time.monotonic()))
    for t in threads:
        t.join()
    return k, greeted[0], reading[0]


def hold(n):
    """N loopback connections of the sender's own, held while it runs."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1024)
    held = [server]
    for _ in range(n):
        c = socket.create_connection(server.getsockname())
        held += [c, server.accept()[0]]
    return held


def main():
    global WAIT_UNTIL
    argv, until_closed, rate, held = sys.argv[1:], None, 0.0, 0
    while argv[0].startswith("--"):
        if argv[0] == "--rate":
            rate = float(argv[1])
            argv = argv[2:]
        elif argv[0] == "--hold":
            held = int(argv[1])
            argv = argv[2:]
        elif argv[0] == "--wait":
            WAIT_UNTIL = time.monotonic() + float(argv[1])
            argv = argv[2:]
        elif argv[0] == "--until-closed":
            until_closed = float(argv[1])
            argv = argv[2:]
        else:
            sys.exit("unknown option " + argv[0])
    port, mode, args = int(argv[0]), argv[1], argv[2:]
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))  # a flood of more than 1,024
    kept = hold(held)
    conns = []
    if mode == "burst":
        n = int(args[0])
        s = connect(port)
        conns.append(s)
        data = "".join(speech("w%d" % i) for i in range(n)).encode()
        if send_all(s, data):
            await_read(s)
            say("ok burst %d %d" % (n, len(data)))
        else:
            say("ok burst closed")
    elif mode == "stream":
        total = int(args[0])
        s = connect(port)
        conns.append(s)
        chunk = b"41 " * 21845
        sent = 0
        if send_all(s, b"["):
            while sent < total and send_all(s, chunk):
                sent += len(chunk)
        say("ok stream %d" % sent)
    elif mode == "slow":
        n, size = int(args[0]), int(args[1])
        for _ in range(n):
            s = connect(port)
            conns.append(s)
            send_all(s, (b"[" + b"41 " * size)[:size])
        say("ok slow %d" % n)
    elif mode == "flood":
        n = int(args[0])
        for _ in range(n):
            try:
                conns.append(connect(port))
            except OSError:
                break
        say("ok flood %d" % len(conns))
    elif mode == "notices":
        n = int(args[0])
        address = args[1] if len(args) > 1 else "https://page.example/%d"
        for k in range(n):
            s = connect(port)
            conns.append(s)
            send_all(s, ("0nav:" + address.replace("%d", str(k)) + ";").encode())
        say("ok notices %d" % n)
    elif mode == "post":
        s = connect(port)
        conns.append(s)
        body = speech("Spoken by a web page").encode()
        head = ("POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: text/plain\r\n"
                "Content-Length: %d\r\n\r\n" % (port, len(body))).encode()
        send_all(s, head + body)
        say("ok post")
    elif mode == "posts":
        request, pace = browser_post(port), Pace(rate)
        n = loops(int(args[1]), float(args[0]), lambda: post_once(port, request, pace))
        say("ok posts %d" % n)
    elif mode == "silent":
        n, g, r = silent(port, float(args[0]), float(args[1]), args[2:] == ["dual"])
        say("ok silent %d greeted %d reading %d" % (n, g, r))
    elif mode == "hold":
        say("ok hold %d" % (len(kept) // 2))
    elif mode == "knocks":
        pace = Pace(rate)
        n = loops(int(args[1]), float(args[0]), lambda: knock_once(port, pace))
        say("ok knocks %d" % n)
    else:
        sys.exit("unknown mode " + mode)
    status = wait(conns, until_closed)
    for s in kept:
        s.close()
    sys.exit(status)


if __name__ == "__main__":
    main()
