#!/usr/bin/env python3
"""Loads a page in headless Chromium, answers its script dialogs, and saves a
screenshot; fails when the page raises a script error that nothing caught.

    check_page_in_chromium.py URL SCREENSHOT.png [PROFILE_FOLDER]

Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so a
script dialog (alert, confirm) is answered instead of stopping the page.
Prints every dialog, the text of a dialog of the page's own left open (the
viewer fragment's "Install ActiveX error!" alert, which the server's page
shows so, the browser having no ActiveX), every console message and every
uncaught exception it sees.
"""
import base64
import json
import os
import select
import subprocess
import sys
import tempfile
import time


def main():
    url, shot = sys.argv[1], sys.argv[2]
    profile = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="vessa-chromium-")
    os.makedirs(profile, exist_ok=True)
    to_chrome_r, to_chrome_w = os.pipe()
    from_chrome_r, from_chrome_w = os.pipe()
    # Chromium reads commands from fd 3 and writes answers to fd 4.
    def child_fds():
        # Copied out of the way first: the pipe's own numbers may be 3 or 4.
        r, w = os.dup(to_chrome_r), os.dup(from_chrome_w)
        os.dup2(r, 3)
        os.dup2(w, 4)
    proc = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=900,500",
         "about:blank"],
        preexec_fn=child_fds, close_fds=False,
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(profile, "chromium.log"), "wb"))
    os.close(to_chrome_r)
    os.close(from_chrome_w)
    out = os.fdopen(to_chrome_w, "wb", buffering=0)
    inp = os.fdopen(from_chrome_r, "rb", buffering=0)
    buf = b""
    next_id = [0]
    events = []

    def send(method, params=None, session=None):
        next_id[0] += 1
        msg = {"id": next_id[0], "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        out.write(json.dumps(msg).encode() + b"\0")
        return next_id[0]

    def read_message(deadline):
        nonlocal buf
        while b"\0" not in buf:
            left = deadline - time.time()
            if left <= 0 or not select.select([inp], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer in time")
            chunk = inp.read(65536)
            if not chunk:
                raise EOFError("Chromium closed its pipe")
            buf += chunk
        raw, buf = buf.split(b"\0", 1)
        return json.loads(raw)

    errors = []
    loaded = [False]
    idle = set()  # the loaders whose network has gone quiet

    def handle(msg, session):
        method = msg.get("method")
        params = msg.get("params", {})
        if method == "Page.javascriptDialogOpening":
            print("dialog: %s %r" % (params.get("type"), params.get("message")))
            send("Page.handleJavaScriptDialog", {"accept": True}, session)
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description") or d.get("text")
            print("uncaught: %s" % text)
            errors.append(text)
        elif method == "Runtime.consoleAPICalled":
            args = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            print("console.%s: %s" % (params.get("type"), args))
            if params.get("type") == "error":
                errors.append(args)
        elif method == "Log.entryAdded":
            e = params.get("entry", {})
            print("log %s: %s" % (e.get("level"), e.get("text")))
        elif method == "Page.loadEventFired":
            loaded[0] = True
        elif method == "Page.lifecycleEvent" and params.get("name") == "networkIdle":
            idle.add(params.get("loaderId"))

    def call(method, params=None, session=None, timeout=30):
        wanted = send(method, params, session)
        deadline = time.time() + timeout
        while True:
            msg = read_message(deadline)
            if msg.get("id") == wanted:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            handle(msg, msg.get("sessionId"))

    try:
        targets = call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        session = call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            call(domain + ".enable", session=session)
        call("Page.setLifecycleEventsEnabled", {"enabled": True}, session)
        loader = call("Page.navigate", {"url": url}, session).get("loaderId")
        # The page has loaded and its late scripts have run (their dialogs
        # answered) once the network has gone quiet after the load.
        bound = 60
        deadline = time.time() + bound
        try:
            while not (loaded[0] and loader in idle):
                msg = read_message(deadline)
                handle(msg, msg.get("sessionId"))
        except TimeoutError:
            raise TimeoutError("the page did not load and go quiet within %d s" % bound)
        image = call("Page.captureScreenshot", {"format": "png"}, session)["data"]
        with open(shot, "wb") as f:
            f.write(base64.b64decode(image))
        # A dialog of the page's own (a <dialog> open over it) and its text.
        shown = call("Runtime.evaluate", {"expression": "(function () { var d = document.querySelector('dialog[open]');"
                                                        " return d ? (d.querySelector('p') || d).textContent : null; })()"},
                     session)["result"].get("value")
        if shown is not None:
            print("page dialog: %r" % shown)
        title = call("Runtime.evaluate", {"expression": "document.title"}, session)["result"].get("value")
        print("loaded %s (title %r), screenshot %s" % (url, title, shot))
    finally:
        try:
            send("Browser.close")
            proc.wait(timeout=10)
        except Exception:
            proc.kill()
            proc.wait()
    if errors:
        print("%d script error(s)" % len(errors))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
