#!/usr/bin/env python3
"""A local program that misbehaves towards the Firefox bridge, for tests.

    hostile_sender.py [--wait SECONDS] [--until-closed SECONDS] PORT MODE [ARGUMENTS]

--wait SECONDS tries the first connection for that long (while the program starts). --until-closed ends
the sender once the program has closed all its connections (status 0) or after SECONDS (status 1)
instead of reading its standard input.

Modes (each prints "ok MODE ..." when its sending is done, then waits for "quit" or the end of its
standard input, keeping its connections open):
    burst N        N speech texts of the words "wI" (I from 0) in one connection, sent as fast
                   as the socket takes them; "ok" once the program has read them all
    stream BYTES   one message that never ends ("[41 41 41 ...") of BYTES bytes
    slow N BYTES   N connections, each sending the first BYTES bytes of a message that never ends
    flood N        N connections that say nothing
    post           an HTTP POST whose body is an encoded speech text, as a web page could send it
Lines on standard output: "ok ...", and "closed K" for each connection the program closed (K from
1 in order of opening; reported for the modes that wait).
"""

import resource
import select
import socket
import sys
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


def main():
    global WAIT_UNTIL
    argv, until_closed = sys.argv[1:], None
    while argv[0].startswith("--"):
        if argv[0] == "--wait":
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
    elif mode == "post":
        s = connect(port)
        conns.append(s)
        body = speech("Spoken by a web page").encode()
        head = ("POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: text/plain\r\n"
                "Content-Length: %d\r\n\r\n" % (port, len(body))).encode()
        send_all(s, head + body)
        say("ok post")
    else:
        sys.exit("unknown mode " + mode)
    sys.exit(wait(conns, until_closed))


if __name__ == "__main__":
    main()
