"""The viewer control in headless Chromium through the browser extension.

BrowserViewer answers the same calls as check_web_road's Viewer (send, call,
host, idle, stop, log), but the control lives behind a page: Chromium loads
the page with the extension (viewer/extension), the extension's element
stands in for the control's object tag, and vessa-viewer runs as the
extension's native host (offscreen, with its test commands open, so that
the test can click, type and take screenshots through the page's relay).
Chromium is driven over its DevTools pipe (file descriptors 3 and 4).
"""
import json
import os
import select
import subprocess
import time

CONTROL = "document.RepViewer"
# Installed before the page's own scripts: it keeps the host's answers to
# the test's messages and every event the host raises, for the test to read.
COLLECTOR = """
window.__vessa = {answers: {}, events: [], dialogs: 0};
document.addEventListener("vessa-viewer-from-host", (e) => {
  const m = JSON.parse(e.detail);
  if (m.id >= 1000000) window.__vessa.answers[m.id] = m;
  if (m.event) window.__vessa.events.push(m.event);
});
"""


class StepFailed(Exception):
    pass


class DevTools:
    def __init__(self, argv, log_path):
        to_r, to_w = os.pipe()
        from_r, from_w = os.pipe()

        def child_fds():
            r, w = os.dup(to_r), os.dup(from_w)
            os.dup2(r, 3)
            os.dup2(w, 4)
        self.proc = subprocess.Popen(argv, preexec_fn=child_fds, close_fds=False, stdout=subprocess.DEVNULL,
                                     stderr=open(log_path, "wb"))
        os.close(to_r)
        os.close(from_w)
        self.out = os.fdopen(to_w, "wb", buffering=0)
        self.inp = os.fdopen(from_r, "rb", buffering=0)
        self.buf = b""
        self.next_id = 0
        self.dialogs = []
        self.errors = []
        self.session = None

    def _read(self, deadline, what):
        while b"\0" not in self.buf:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.inp], [], [], left)[0]:
                raise StepFailed("Chromium did not answer %s in time" % what)
            chunk = self.inp.read(65536)
            if not chunk:
                raise StepFailed("Chromium closed its pipe")
            self.buf += chunk
        raw, self.buf = self.buf.split(b"\0", 1)
        return json.loads(raw)

    def _event(self, msg):
        method, params = msg.get("method"), msg.get("params", {})
        if method == "Page.javascriptDialogOpening":
            self.dialogs.append(params.get("message"))
            self.call("Page.handleJavaScriptDialog", {"accept": True}, self.session)
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.errors.append(d.get("exception", {}).get("description") or d.get("text"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            self.errors.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        wanted = self.next_id
        msg = {"id": wanted, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.out.write(json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            answer = self._read(deadline, "%s within %d s" % (method, timeout))
            if answer.get("id") == wanted:
                if "error" in answer:
                    raise StepFailed("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self._event(answer)

    def evaluate(self, expression, timeout=30):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, self.session, timeout)
        if "exceptionDetails" in r:
            raise StepFailed("the page's script %r failed: %s" % (expression, r["exceptionDetails"]))
        return r.get("result", {}).get("value")

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class BrowserViewer:
    def __init__(self, viewer_program, url, work, extension, certificate=None):
        profile = os.path.join(work, "extension-profile")
        os.makedirs(os.path.join(profile, "NativeMessagingHosts"), exist_ok=True)
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        self.log_path = os.path.join(work, "native-host.log")
        # The native host as the browser starts it, with the test's own
        # environment: offscreen, a home of its own, its test commands open.
        wrapper = os.path.join(profile, "vessa-viewer-native-host")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexport QT_QPA_PLATFORM=offscreen HOME='%s' XDG_CONFIG_HOME='%s/.config'\n"
                    "%s"
                    "exec '%s' --native-host --test-commands --no 2>>'%s'\n"
                    % (home, home, "export VESSA_HTTP_CA_FILE='%s'\n" % certificate if certificate else "",
                       os.path.abspath(viewer_program), self.log_path))
        os.chmod(wrapper, 0o755)
        with open(os.path.join(extension, "manifest.json")) as f:
            key = json.load(f)["key"]
        import base64
        import hashlib
        digest = hashlib.sha256(base64.b64decode(key)).hexdigest()[:32]
        extension_id = "".join(chr(ord("a") + int(c, 16)) for c in digest)
        with open(os.path.join(profile, "NativeMessagingHosts", "vessa.viewer.json"), "w") as f:
            json.dump({"name": "vessa.viewer", "description": "Vessa Reports viewer (test)", "path": wrapper,
                       "type": "stdio", "allowed_origins": ["chrome-extension://%s/" % extension_id]}, f)
        self.chrome = DevTools(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=1000,700",
             "--disable-extensions-except=" + extension, "--load-extension=" + extension, "about:blank"]
            + (["--ignore-certificate-errors"] if certificate else []),
            os.path.join(work, "chromium.log"))
        c = self.chrome
        page = None
        deadline = time.time() + 30
        while page is None and time.time() < deadline:
            page = next((t for t in c.call("Target.getTargets")["targetInfos"] if t["type"] == "page"), None)
        if page is None:
            raise StepFailed("Chromium shows no page within 30 s")
        c.session = c.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime"):
            c.call(domain + ".enable", session=c.session)
        c.call("Page.addScriptToEvaluateOnNewDocument", {"source": COLLECTOR}, c.session)
        c.call("Page.navigate", {"url": url}, c.session)
        self.wait_for("%s && %s.getAttribute('data-vessa-viewer')" % (CONTROL, CONTROL), "open", 60)
        self.next_id = 1000000

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_for(self, expression, wanted, timeout=60):
        deadline = time.time() + timeout
        value = None
        while time.time() < deadline:
            value = self.chrome.evaluate(expression)
            if value == wanted:
                return value
            time.sleep(0.1)
        raise StepFailed("the page's %s is %r, not %r, after %d s\n%s" % (expression, value, wanted, timeout,
                                                                         self.log()))

    def send(self, command, timeout=60):
        """A message to the host through the page's relay, and its answer."""
        self.next_id += 1
        command = dict(command, id=self.next_id)
        self.chrome.evaluate('document.dispatchEvent(new CustomEvent("vessa-viewer-to-host", {detail: %s}))'
                             % json.dumps(json.dumps(command, ensure_ascii=False)))
        deadline = time.time() + timeout
        while time.time() < deadline:
            answer = self.chrome.evaluate("window.__vessa.answers[%d] || null" % self.next_id)
            if answer is not None:
                return answer
            time.sleep(0.05)
        raise StepFailed("the host did not answer %s in %d s\n%s" % (json.dumps(command), timeout, self.log()))

    def call(self, method, *args, timeout=60):
        """A method of the control, called by the page's own script."""
        self.chrome.evaluate("%s.%s(%s)" % (CONTROL, method, ", ".join(json.dumps(a) for a in args)))
        self.idle()
        return None

    def host(self, command, answer_within=60, **params):
        answer = self.send(dict({"host": command}, **params), answer_within)
        if not answer.get("ok"):
            raise StepFailed("host command %s %r failed: %s\n%s" % (command, params,
                                                                   json.dumps(answer, ensure_ascii=False), self.log()))
        return answer.get("result")

    def idle(self):
        self.host("wait-idle", answer_within=120, timeout=60000)

    def screenshot(self, path):
        import base64
        data = self.chrome.call("Page.captureScreenshot", {"format": "png"}, self.chrome.session)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def stop(self):
        self.chrome.close()
        return 0
