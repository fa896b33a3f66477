#!/usr/bin/env python3
"""A local program that asks the test speech server of a run (vlrun --serve-speech) for what it
serves, for tests: another user would listen to the run's speech, or hold its reading up.

    speech_requests.py ADDRESS once
    speech_requests.py ADDRESS flood SECONDS LOOPS

ADDRESS is the server's loopback address (port 80), as the run's data folder names it.

Modes:
    once           one round: the voice list, then speech 0's bookmark XML and MP3, each on a
                   connection of its own; "ok once answered K of 3", K the requests that got an
                   HTTP reply (any status)
    flood SECONDS LOOPS
                   for SECONDS, or until the server has gone (its address refuses connections),
                   LOOPS loops that each ask, as fast as they are answered or refused, for a speech
                   of their own and for the XML and MP3 of speech N, N = 0, 1, 2 ...; "ok flood
                   MADE answered K", MADE the connections made, K the requests that got an HTTP
                   reply
"""

import socket
import sys
import threading
import time

FORM = ("voiceName=Kate&speedValue=50&VL=flood&text=%3Cbookmark+mark%3D%22001%3A0%22%2F%3E"
        "Another%20user%20asks%20for%20speech.").encode()


def requests(n):
    """The requests of round n: a speech of its own, then speech n's XML and MP3."""
    head = "Host: x\r\nConnection: close\r\n"
    return [
        ("POST /SpeechNAServer/index.html HTTP/1.1\r\n" + head +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" %
         len(FORM)).encode() + FORM,
        ("GET /speech/%d.xml HTTP/1.1\r\n" % n + head + "\r\n").encode(),
        ("POST /speech/%d.mp3 HTTP/1.1\r\n" % n + head + "Content-Length: 0\r\n\r\n").encode(),
    ]


def ask(address, request):
    """None when the server's address refuses connections (the server has gone); else whether an
    HTTP reply came."""
    try:
        s = socket.create_connection((address, 80), timeout=10)
    except ConnectionRefusedError:
        return None
    except OSError:
        return False
    try:
        s.sendall(request)
        reply = b""
        while len(reply) < 5:
            data = s.recv(4096)
            if not data:
                break
            reply += data
        return reply.startswith(b"HTTP/")
    except OSError:
        return False  # reset: refused as it was accepted
    finally:
        s.close()


def once(address):
    voices = b"GET /SpeechNAServer/user.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
    answered = sum(1 for r in [voices] + requests(0)[1:] if ask(address, r))
    print("ok once answered %d of 3" % answered, flush=True)


def flood(address, seconds, loops):
    until = time.monotonic() + seconds
    made, answered, lock = [0], [0], threading.Lock()

    def loop(k):
        n = k
        while time.monotonic() < until:
            for request in requests(n):
                got = ask(address, request)
                if got is None:
                    return  # the server has gone with its run
                with lock:
                    made[0] += 1
                    answered[0] += got
            n += loops

    threads = [threading.Thread(target=loop, args=(k,)) for k in range(loops)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("ok flood %d answered %d" % (made[0], answered[0]), flush=True)


def main():
    address, mode = sys.argv[1], sys.argv[2]
    if mode == "once":
        once(address)
    elif mode == "flood":
        flood(address, float(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
