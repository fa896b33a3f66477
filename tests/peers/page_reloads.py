#!/usr/bin/env python3
"""The extension's connection after a page reload, again and again, for tests of the Firefox
bridge's greetings.

    page_reloads.py PORT COUNT SECONDS

Each connection begins with the navigation notice "0nav:http://vocaline.test/page;", answers the
address command each time it reads it, and closes as soon as it reads "Backcolor:" (the end of
its greeting), so that it is gone while the program is still in its greeting. The next one
connects 50 ms later, until COUNT connections have been greeted or SECONDS have passed. A
connection the program closes before its greeting (every place and every wait for one held) is
counted as refused. Every connection is bounded: one that is neither greeted nor closed within 10
seconds is counted as unanswered and closed. When nothing listens on the port any more (the
program has ended), it says "gone" and stops at once.

Lines on standard output: "greeted K answered A" for each connection greeted (K from 1, A address
commands answered), then "ok reloads G refused R unanswered U answered A".
"""

import socket
import sys
import time

NOTICE = b"0nav:http://vocaline.test/page;"
ADDRESS_COMMAND = b"JS:$ql_doReturn(document.location.href);"
ADDRESS_REPLY = ("[" + " ".join("%02X" % b for b in b"http://vocaline.test/page") + "]").encode()
CONNECTION_LIMIT = 10.0


def reload_once(port):
    """One connection: "greeted", "refused" or "unanswered", and the address commands answered."""
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=CONNECTION_LIMIT)
    except ConnectionRefusedError:
        return "gone", 0  # nothing listens: the program has ended
    except OSError:
        return "refused", 0
    answered, got = 0, b""
    until = time.monotonic() + CONNECTION_LIMIT
    try:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(NOTICE)
        while True:
            s.settimeout(max(0.01, until - time.monotonic()))
            data = s.recv(65536)
            if not data:
                return "refused", answered
            got += data
            while ADDRESS_COMMAND in got:
                got = got.replace(ADDRESS_COMMAND, b"", 1)
                s.sendall(ADDRESS_REPLY)
                answered += 1
            if b"Backcolor:" in got:
                return "greeted", answered
            got = got[-len(ADDRESS_COMMAND):]  # a command cut by the read
    except socket.timeout:
        return "unanswered", answered
    except OSError:
        return "refused", answered  # reset
    finally:
        s.close()


def main():
    port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    until = time.monotonic() + seconds
    tally = {"greeted": 0, "refused": 0, "unanswered": 0}
    answered = 0
    while tally["greeted"] < count and time.monotonic() < until:
        outcome, a = reload_once(port)
        if outcome == "gone":
            print("gone: nothing listens on port %d" % port, flush=True)
            break
        tally[outcome] += 1
        answered += a
        if outcome == "greeted":
            print("greeted %d answered %d" % (tally["greeted"], a), flush=True)
        time.sleep(0.05)
    print("ok reloads %d refused %d unanswered %d answered %d"
          % (tally["greeted"], tally["refused"], tally["unanswered"], answered), flush=True)


if __name__ == "__main__":
    main()
