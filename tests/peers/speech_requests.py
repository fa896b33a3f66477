#!/usr/bin/env python3
"""A local program that asks the test speech server of a run (vlrun --serve-speech) for what it
serves, for tests: another user would listen to the run's speech, or hold its reading up, and a
web page the user has open would have it speak.

    speech_requests.py ADDRESS once
    speech_requests.py ADDRESS flood SECONDS LOOPS
    speech_requests.py ADDRESS page SECONDS RATE PID

ADDRESS is the server's loopback address (port 80), as the run's data folder names it.

Modes:
    once           one round, as the user's own program asks (the server's address in its Host
                   line): the voice list, then speech 0's bookmark XML and MP3, each on a
                   connection of its own; "ok once answered K of 3", K the requests that got an
                   HTTP reply (any status)
    flood SECONDS LOOPS
                   for SECONDS, or until the server has gone (its address refuses connections),
                   LOOPS loops that each ask, as fast as they are answered or refused, for a speech
                   of their own and for the XML and MP3 of speech N, N = 0, 1, 2 ...; "flooding"
                   once 12 requests have been made, then "ok flood MADE answered K", MADE the
                   connections made, K the requests that got an HTTP reply
    page SECONDS RATE PID
                   a web page's form posts for a speech, RATE a second, each on a connection of its
                   own and none waiting for another, as a browser sends them: in turn from a page
                   whose name was made to point at ADDRESS (its own name in Host and Origin) and
                   from a page that posts to ADDRESS itself (ADDRESS in Host, the page in Origin);
                   for SECONDS, or until the server has gone. With each post it reads the
                   server's process PID's threads and peak memory. "posting" once 20 posts have
                   had their answer, then "ok page MADE answered K refused R threads T kib M":
                   MADE the posts made, K those answered 2xx, R those answered otherwise or cut
                   off, T the most threads the server had, M its peak resident memory (VmHWM) in
                   KiB
"""

import socket
import sys
import threading
import time

FORM = ("voiceName=Kate&speedValue=50&VL=flood&text=%3Cbookmark+mark%3D%22001%3A0%22%2F%3E"
        "Another%20user%20asks%20for%20speech.").encode()


def requests(n, host="x"):
    """The requests of round n: a speech of its own, then speech n's XML and MP3."""
    head = "Host: %s\r\nConnection: close\r\n" % host
    return [
        ("POST /SpeechNAServer/index.html HTTP/1.1\r\n" + head +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" %
         len(FORM)).encode() + FORM,
        ("GET /speech/%d.xml HTTP/1.1\r\n" % n + head + "\r\n").encode(),
        ("POST /speech/%d.mp3 HTTP/1.1\r\n" % n + head + "Content-Length: 0\r\n\r\n").encode(),
    ]


def status(address, request):
    """None when the server's address refuses connections (the server has gone); 0 when no HTTP
    reply came (reset, cut off, or no answer within 10 s); else the reply's status."""
    try:
        s = socket.create_connection((address, 80), timeout=10)
    except ConnectionRefusedError:
        return None
    except OSError:
        return 0
    try:
        s.sendall(request)
        reply = b""
        while b"\r\n" not in reply and len(reply) < 4096:
            data = s.recv(4096)
            if not data:
                break
            reply += data
        line = reply.split(b"\r\n", 1)[0].split()
        return int(line[1]) if len(line) > 1 and line[0].startswith(b"HTTP/") else 0
    except (OSError, ValueError):
        return 0  # reset: refused as it was accepted
    finally:
        s.close()


def ask(address, request):
    """None when the server has gone; else whether an HTTP reply came."""
    got = status(address, request)
    return None if got is None else got != 0


def once(address):
    voices = ("GET /SpeechNAServer/user.html HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n"
              % address).encode()
    answered = sum(1 for r in [voices] + requests(0, address)[1:] if ask(address, r))
    print("ok once answered %d of 3" % answered, flush=True)


# A page's speech: 400 words, seconds of a synthesiser's work, as many times as the page posts it.
PAGE_FORM = ("voiceName=Kate&speedValue=50&VL=page&text=" +
             "+".join(["A", "web", "page", "would", "have", "this", "spoken", "aloud."] * 50)
             ).encode()


def page_post(host, origin):
    """A form post for a speech as a browser sends it from the page at ORIGIN."""
    return ("POST /SpeechNAServer/index.html HTTP/1.1\r\nHost: %s\r\n"
            "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0\r\n"
            "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n"
            "Origin: %s\r\nConnection: keep-alive\r\nReferer: %s/\r\n"
            "Upgrade-Insecure-Requests: 1\r\n\r\n" % (host, len(PAGE_FORM), origin, origin)
            ).encode() + PAGE_FORM


def process_status(pid):
    """The threads and the peak resident KiB of process PID, or None once it has gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["Threads"]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def page(address, seconds, rate, pid):
    posts = [page_post("rebound.example", "http://rebound.example"),
             page_post(address, "http://page.example")]
    until = time.monotonic() + seconds
    counts = {"answered": 0, "refused": 0, "gone": False}
    lock = threading.Lock()
    threads_seen, kib_seen = 0, 0

    def post(request):
        got = status(address, request)
        with lock:
            if got is None:
                counts["gone"] = True  # not made: the server had ended
            elif 200 <= got < 300:
                counts["answered"] += 1
            else:
                counts["refused"] += 1
            if counts["answered"] + counts["refused"] == 20 and got is not None:
                print("posting", flush=True)

    running = []
    start = time.monotonic()
    n = 0
    while time.monotonic() < until:
        with lock:
            if counts["gone"]:
                break
        n += 1
        thread = threading.Thread(target=post, args=(posts[n % 2],))
        thread.start()
        running = [t for t in running if t.is_alive()] + [thread]
        seen = process_status(pid)
        if seen:
            threads_seen, kib_seen = max(threads_seen, seen[0]), max(kib_seen, seen[1])
        # The page's pace: the next post at its time, whatever the server made of this one.
        time.sleep(max(0.0, start + n / rate - time.monotonic()))
    for thread in running:
        thread.join()
    print("ok page %d answered %d refused %d threads %d kib %d" % (
        counts["answered"] + counts["refused"], counts["answered"], counts["refused"],
        threads_seen, kib_seen), flush=True)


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
                    if made[0] == 12:
                        print("flooding", flush=True)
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
    elif mode == "page":
        page(address, float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
