#!/usr/bin/env python3
"""The web road on loopback, end to end.

vessa-server serves the sample server project with the sample configuration
(samples/vessa-server.conf) on a free loopback port, in a folder of its own;
headless Chromium loads the viewer page and a screenshot is saved; then
vessa-viewer (offscreen) opens the page's package, driven by JSON lines on its
standard input: it shows one tab per report (a screenshot), follows a city's
report link into a new tab with the link's caption, edits two cells and
submits them (the server stores the submission XML, which xmllint reads and
which holds the typed values under the row's key), and saves an export that
the server receives as a snapshot zip (unzip lists it). vessa-run --viewer
hands the page's address to the desktop's browser (a stand-in opener here)
and shows its package. With --extension the viewer is the
browser extension's element in headless Chromium, with vessa-viewer as its
native host (chromium_extension.py), and the host's refusals are checked;
with --tls-front too, the road goes through nginx with TLS and a path prefix.

    check_web_road.py --server VESSA-SERVER --viewer VESSA-VIEWER --run VESSA-RUN --samples BUILD/samples
                      --config samples/vessa-server.conf --chromium-check CHECK.py --work FOLDER

The screenshots stay in the work folder to be looked at. Exits 0 when every
step passed, 77 (skipped) when the viewer program is not built yet (after
the server's and the browser's steps passed; unless --require-viewer), 1
otherwise.
"""
import argparse
import glob
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

SKIPPED = 77
PAGE = "/sales/reports"
REPORT_TABS = ["客户金额", "按客户的订单", "城市订单"]  # the page's reports, in the page's order
LINK_CITY = "上海"  # the city of the second customer, whose link the viewer follows
LINK_CAPTION = "城市订单 " + LINK_CITY
# Typed into the contact cell: quotes, an ampersand and a "<" must reach the
# stored document as text.
TYPED_CONTACT = 'Li "Lily" & <Co>'
TYPED_AMOUNT = "1234.5"


class StepFailed(Exception):
    pass


def fail(message):
    raise StepFailed(message)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


class Server:
    """vessa-server on a free loopback port; its request log is kept."""

    def __init__(self, program, config, work):
        self.log_path = os.path.join(work, "server.log")
        self.proc = subprocess.Popen([program, "--config", config, "--port", "0"], stdout=subprocess.PIPE,
                                     stderr=open(self.log_path, "wb"), text=True)
        line = self.proc.stdout.readline()
        m = re.search(r"serving on (http://127\.0\.0\.1:\d+)/", line)
        if not m:
            self.stop()
            fail("vessa-server did not start: %r\n%s" % (line, self.log()))
        self.base = m.group(1)
        # The rest of its banner (the pages' addresses) is read away.
        threading.Thread(target=self.proc.stdout.read, daemon=True).start()

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode


class Viewer:
    """vessa-viewer under the offscreen platform, driven by JSON lines."""

    def __init__(self, program, url, work):
        home = os.path.join(work, "home")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        os.makedirs(home, exist_ok=True)
        self.log_path = os.path.join(work, "viewer.log")
        # --no: a page's write outside the export folder is refused unasked.
        self.proc = subprocess.Popen([program, "--no", url], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(self.log_path, "wb"), env=env, text=True, encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.next_id = 0

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def send(self, command, timeout=60):
        """One command line and its answer (event lines are passed over)."""
        self.next_id += 1
        command = dict(command, id=self.next_id)
        self.proc.stdin.write(json.dumps(command, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()
        deadline = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                fail("vessa-viewer did not answer %s in %d s\n%s" % (json.dumps(command), timeout, self.log()))
            if line is None:
                fail("vessa-viewer ended while answering %s\n%s" % (json.dumps(command), self.log()))
            answer = json.loads(line)
            if answer.get("id") == self.next_id:
                return answer

    def call(self, method, *args, timeout=60):
        """A member of the control; fails the step on a failing status."""
        answer = self.send({"method": method, "args": list(args)}, timeout)
        if answer.get("hr", 0) != 0:
            fail("%s%r failed: %s\n%s" % (method, args, json.dumps(answer, ensure_ascii=False), self.log()))
        return answer.get("result")

    def host(self, command, answer_within=60, **params):
        """A command of the host program (screenshots, clicks, typing, waiting)."""
        answer = self.send(dict({"host": command}, **params), answer_within)
        if not answer.get("ok"):
            fail("host command %s %r failed: %s\n%s" % (command, params, json.dumps(answer, ensure_ascii=False),
                                                        self.log()))
        return answer.get("result")

    def idle(self):
        self.host("wait-idle", answer_within=120, timeout=60000)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.send({"host": "quit"}, timeout=20)
            except StepFailed:
                pass
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode


def step(name):
    print("--", name, flush=True)


def browser_step(args, url, work):
    step("headless Chromium loads the viewer page")
    if not shutil.which("chromium"):
        fail("chromium is not installed (scripts/install-deps installs it)")
    shot = os.path.join(work, "server-page.png")
    result = run([sys.executable, args.chromium_check, url, shot, os.path.join(work, "chromium-profile")])
    print(result.stdout, end="")
    if result.returncode != 0 or not os.path.exists(shot):
        fail("the page did not load in Chromium (%d)\n%s%s" % (result.returncode, result.stdout, result.stderr))
    # The object tag asks for a control the browser cannot run: its script's
    # alert is expected; the title (and the heading, on the screenshot) show.
    if "title 'Sales reports'" not in result.stdout:
        fail("the page's title is not 'Sales reports'")
    print("screenshot of the server's page:", shot)


def newest(pattern):
    files = sorted(glob.glob(pattern), key=os.path.getmtime)
    return files[-1] if files else None


def tab_captions(viewer):
    """The captions of the control's tabs, in order."""
    return viewer.host("tabs")


def save_export(viewer, work):
    """The tool bar's save: the export dialog, the PDF filter, OK."""
    viewer.host("click-name", name="ToolButton12")
    viewer.idle()
    dialog = (viewer.host("state") or {}).get("dialog")
    if not dialog:
        fail("the save button opened no export dialog")
    viewer.host("click-text", text="*.pdf")
    viewer.idle()
    viewer.host("screenshot", file=os.path.join(work, "viewer-export-dialog.png"))
    viewer.host("click-name", name="BitBtn1")  # OK


def viewer_steps(args, url, work, server, viewer=None):
    data = os.path.join(work, "server", "data")
    if viewer is None:
        step("vessa-viewer opens the page's package: one tab per report")
        viewer = Viewer(args.viewer, page_package(url, work), work)
    try:
        viewer.idle()
        tabs = tab_captions(viewer)
        if tabs != REPORT_TABS:
            fail("the viewer's tabs are %r, not one per report %r" % (tabs, REPORT_TABS))
        shot = os.path.join(work, "viewer-tabs.png")
        viewer.host("screenshot", file=shot)
        print("screenshot of the viewer's tabs:", shot)
        if hasattr(viewer, "page_steps"):
            viewer.page_steps(work)

        step("a city's report link opens its orders in a new tab")
        viewer.host("click-text", text=LINK_CITY)
        viewer.idle()
        tabs = tab_captions(viewer)
        if tabs != REPORT_TABS + [LINK_CAPTION]:
            fail("after the link the tabs are %r; a last tab %r was expected" % (tabs, LINK_CAPTION))
        if "/sales/ostrareport/ReportEngine." not in server.log():
            fail("the server saw no report-link request:\n" + server.log())
        if "城市订单" not in viewer.host("state").get("status", ""):
            fail("the linked report is not the one shown")
        viewer.host("screenshot", file=os.path.join(work, "viewer-link.png"))

        step("two cells of the first tab are edited and submitted")
        viewer.host("select-tab", index=0)
        viewer.idle()
        # The first customer's contact; Return moves the editor on to the
        # next editable cell, the same customer's amount, with its text
        # selected, so the typed amount replaces it.
        viewer.host("click-text", text="张伟")
        viewer.idle()
        viewer.host("type", text=TYPED_CONTACT + "\n")
        viewer.idle()
        viewer.host("type", text=TYPED_AMOUNT + "\n")
        viewer.idle()
        viewer.host("screenshot", file=os.path.join(work, "viewer-edited.png"))
        viewer.call("SubmitReportData")
        viewer.idle()
        stored = newest(os.path.join(data, "submissions", "*-CustomerAmounts.xml"))
        if not stored:
            fail("the server stored no submission:\n" + server.log())
        result = run(["xmllint", "--noout", stored])
        if result.returncode != 0:
            fail("the stored submission is not well formed:\n" + result.stderr)

        def xpath(expr):
            return run(["xmllint", "--xpath", expr, stored]).stdout.strip()
        if xpath("string(/ReportSubmitData/@ReportName)") != "CustomerAmounts":
            fail("the submission does not name its report")
        for field, value in (("contact", TYPED_CONTACT), ("amount", TYPED_AMOUNT)):
            got = xpath('string(/ReportSubmitData/SubmitKey[@KeyValue="1"]/SubmitValue[@FieldName="%s"]/@FieldValue)'
                        % field)
            if got != value:
                fail("the submission holds %s = %r under key 1, not %r" % (field, got, value))
        print("stored submission:", stored)

        step("saving an export sends a snapshot to the server")
        save_export(viewer, work)
        viewer.idle()
        # The export and its upload run once the dialog has closed, which may
        # be after the control first reports idle: the snapshot is waited
        # for, within a bound.
        bound = 30
        deadline = time.monotonic() + bound
        snapshot = newest(os.path.join(data, "snapshots", "Sales", "*.zip"))
        while not snapshot and time.monotonic() < deadline:
            time.sleep(0.2)
            viewer.idle()
            snapshot = newest(os.path.join(data, "snapshots", "Sales", "*.zip"))
        if not snapshot:
            fail("the server received no snapshot within %d s:\n%s" % (bound, server.log()))
        listing = run(["unzip", "-l", snapshot])
        print(listing.stdout, end="")
        # The export, named by the project, the report and the time (the
        # export dialog drops the "Server_" in front of the proposed name).
        if listing.returncode != 0 or not re.search(r" Sales_\w*_\d{14}\.pdf$", listing.stdout, re.M):
            fail("the snapshot does not list the export:\n" + listing.stdout + listing.stderr)
    finally:
        rc = viewer.stop()
    if rc != 0:
        fail("vessa-viewer ended with status %d\n%s" % (rc, viewer.log()))


def native_host_steps(args, work):
    """vessa-viewer --native-host as a browser starts it, spoken to directly."""
    import struct
    step("the native host keeps to the page it was opened for")
    home = os.path.join(work, "home")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))

    def session(messages, raw=None):
        proc = subprocess.Popen([args.viewer, "chrome-extension://eoedddimgcfoofifjfeanfcgfiobjpje/"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        data = b"".join(struct.pack("=I", len(b)) + b for b in (json.dumps(m).encode() for m in messages))
        out, err = proc.communicate(data + (raw or b""), timeout=60)
        answers = {}
        while len(out) >= 4:
            n = struct.unpack("=I", out[:4])[0]
            m = json.loads(out[4:4 + n])
            out = out[4 + n:]
            if "id" in m:
                answers[m["id"]] = m
        return proc.returncode, answers, err.decode("utf-8", "replace")

    page, origin = "http://127.0.0.1:8080/sales/reports", "http://127.0.0.1:8080"
    rc, a, err = session([
        {"id": 1, "host": "page-call", "method": "GetVessaVersion", "args": [], "origin": origin},
        {"id": 2, "host": "open", "origin": origin, "page": page},
        {"id": 3, "host": "page-call", "method": "GetVessaVersion", "args": [], "origin": origin},
        {"id": 4, "host": "page-call", "method": "GetVessaVersion", "args": [], "origin": "http://evil.example"},
        {"id": 5, "host": "screenshot", "file": os.path.join(work, "refused.png"), "origin": origin},
        {"id": 6, "method": "GetVessaVersion", "args": [], "origin": origin},
        {"id": 7, "get": "Caption", "origin": origin},
    ])
    expected = {1: False, 2: True, 3: True, 4: False, 5: False, 6: False, 7: True}
    got = {i: a.get(i, {}).get("ok", a.get(i, {}).get("hr") == 0) for i in expected}
    if got != expected or a[3].get("result") != 2191 or os.path.exists(os.path.join(work, "refused.png")):
        fail("the native host's answers are %r, not %r:\n%s\n%s" % (got, expected, a, err))
    rc, a, err = session([{"id": 1, "host": "open", "origin": "http://reports.example",
                           "page": "http://reports.example/sales/reports"}])
    if a.get(1, {}).get("ok") is not False or "not one the settings allow" not in err:
        fail("a page of a server the settings do not allow was taken:\n%s\n%s" % (a, err))
    rc, a, err = session([], raw=struct.pack("=I", 64 << 20) + b"{")
    if rc != 1 or "longer than" not in err:
        fail("a message beyond the limit did not end the host (%d):\n%s" % (rc, err))


class TlsFront:
    """nginx with TLS (a certificate made here) under the path prefix
    /office in front of the server, which believes its forwarded headers."""

    def __init__(self, server_base, work):
        ng = os.path.join(work, "nginx")
        os.makedirs(os.path.join(ng, "temp"), exist_ok=True)
        self.cert = os.path.join(ng, "cert.pem")
        key = os.path.join(ng, "key.pem")
        r = run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                 "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", self.cert])
        if r.returncode != 0:
            fail("openssl made no certificate:\n" + r.stderr)
        import socket
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.error_log = os.path.join(ng, "error.log")
        temps = "".join("  %s_temp_path %s;\n" % (t, os.path.join(ng, "temp", t))
                        for t in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        upstream = server_base.replace("http://", "")
        with open(os.path.join(ng, "nginx.conf"), "w") as f:
            f.write(("user root;\n" if os.geteuid() == 0 else "") +
                    "daemon off;\nworker_processes 1;\npid %s;\nerror_log %s info;\nevents { worker_connections 64; }\n"
                    "http {\n  access_log %s;\n%s  client_max_body_size 64m;\n  server {\n"
                    "    listen 127.0.0.1:%d ssl;\n    ssl_certificate %s;\n    ssl_certificate_key %s;\n"
                    "    location /office/ { proxy_pass http://%s/; proxy_http_version 1.1;"
                    " proxy_set_header Host $http_host; proxy_set_header X-Forwarded-Proto $scheme;"
                    " proxy_set_header X-Forwarded-Host $http_host; proxy_set_header X-Forwarded-Prefix /office; }\n"
                    "  }\n}\n" % (os.path.join(ng, "nginx.pid"), self.error_log, os.path.join(ng, "access.log"), temps,
                                  port, self.cert, key, upstream))
        nginx = "/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else "nginx"
        self.proc = subprocess.Popen([nginx, "-p", ng, "-c", os.path.join(ng, "nginx.conf"), "-e", self.error_log])
        self.base = "https://127.0.0.1:%d/office" % port

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def extension_steps(args, url, work, server, tls=None):
    step("Chromium with the viewer's extension opens the page: the control is the extension's element")
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import chromium_extension
    try:
        viewer = chromium_extension.BrowserViewer(args.viewer, url, work, args.extension,
                                                  tls.cert if tls else None)
    except chromium_extension.StepFailed as e:
        fail(str(e))

    def page_steps(work):
        c = viewer.chrome
        try:
            step("the page's own script reaches the control: status, properties, event handlers")
            # The control's status text reaches the page (InitApplication's, then the report's).
            viewer.wait_for("document.RepViewer.getAttribute('data-vessa-status')", "当前显示报表：客户金额", 30)
            if c.dialogs:
                fail("the page showed dialogs: %r" % c.dialogs)
            if tls:
                # Every address of the page and of its package is the front's.
                html = c.evaluate("document.documentElement.outerHTML")
                if "http://" in html or tls.base + "/sales/ostrareport/viewer/" not in html:
                    fail("the page behind the proxy names other addresses:\n" + html[:600])
            if c.evaluate("getComputedStyle(document.getElementById('vessa-viewer-extension-missing')).display") != "none":
                fail("the page still says the extension is missing")
            c.evaluate("document.RepViewer.Caption = '来自页面 Caption'")
            answer = viewer.send({"get": "Caption"})
            if answer.get("result") != "来自页面 Caption":
                fail("the page's property did not reach the control: %r" % answer)
            if c.evaluate("document.RepViewer.Caption") != "来自页面 Caption":
                fail("the property does not read back in the page")
            c.evaluate("""(() => {
                const s = document.createElement('script');
                s.setAttribute('for', 'RepViewer');
                s.setAttribute('event', 'OnPaint()');
                s.text = "document.body.setAttribute('data-painted', 'yes')";
                document.body.appendChild(s);
                document.RepViewer.attachEvent('OnPaint', () => document.body.setAttribute('data-attached', 'yes'));
                // Never called: it makes no call on the control.
                window.neverCalled = function () { document.RepViewer.CloseApplicaion(); };
            })()""")
            step("a script of the page writes no file outside the export folder, whatever message it sends")
            outside = os.path.join(work, "outside-export")
            os.makedirs(outside, exist_ok=True)
            kept, fresh = os.path.join(outside, "kept.pdf"), os.path.join(outside, "fresh.pdf")
            with open(kept, "w") as f:
                f.write("keep")
            # The host runs with --no: what it would ask about is refused.
            by_get = viewer.send({"get": "ExportToFile", "args": ["", kept, False, ""]})
            if "is a method of the control" not in by_get.get("error", ""):
                fail("a get of ExportToFile was not refused: %r\n%s" % (by_get, viewer.log()))
            by_call = viewer.send({"host": "page-call", "method": "ExportToFile", "args": ["", kept, False, ""]})
            if by_call.get("ok") is not False:
                fail("a page-call writing outside the export folder was not refused: %r" % by_call)
            c.evaluate("document.RepViewer.ExportToFile('', %s, false, '')" % json.dumps(fresh))
            viewer.idle()
            with open(kept) as f:
                if f.read() != "keep" or os.path.exists(fresh):
                    fail("a page's script wrote outside the export folder\n" + viewer.log())
            # The page's console says why each was refused; those lines are no failure of its scripts.
            said = ("is a method of the control", "the page's call failed or was refused")
            refusals = [e for e in c.errors if any(s in str(e) for s in said)]
            if len(refusals) != 3:
                fail("the page's console does not give the three refusals: %r" % c.errors)
            c.errors[:] = [e for e in c.errors if e not in refusals]
            viewer.host("select-tab", index=1)
            viewer.idle()
            viewer.wait_for("document.body.getAttribute('data-painted')", "yes", 30)
            viewer.wait_for("document.body.getAttribute('data-attached')", "yes", 30)
            viewer.host("select-tab", index=0)
            viewer.idle()
            shot = os.path.join(work, "extension-page.png")
            viewer.screenshot(shot)
            print("screenshot of the page in Chromium:", shot)
            shot = os.path.join(work, "extension-viewer.png")
            viewer.host("screenshot", file=shot)
            print("screenshot of the extension's viewer window:", shot)
        except chromium_extension.StepFailed as e:
            fail(str(e))
    viewer.page_steps = page_steps
    try:
        viewer_steps(args, url, work, server, viewer)
    except chromium_extension.StepFailed as e:
        fail(str(e))
    if viewer.chrome.errors:
        fail("the page's scripts failed: %r" % viewer.chrome.errors)


def page_package(url, work):
    """The package of the page's hidden text area, as a package file."""
    import urllib.request
    with urllib.request.urlopen(url, timeout=60) as answer:
        html = answer.read().decode("utf-8")
    m = re.search(r'<textarea id="\w+_Data" style="display:none">([^<]*)</textarea>', html)
    if not m:
        fail("the page holds no package")
    path = os.path.join(work, "reports.vrpkg")
    with open(path, "w") as f:
        f.write(m.group(1))
    return path


def main_job_step(args, url, work):
    step("vessa-run --viewer hands a page to the desktop's browser")
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    noted = os.path.join(work, "opened.txt")
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\n" % noted)
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=os.path.join(work, "home"),
               PATH=bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
    result = subprocess.run([args.run, "--viewer", url], capture_output=True, text=True, env=env, timeout=120)
    opened = open(noted).read().strip() if os.path.exists(noted) else None
    if result.returncode != 0 or opened != url:
        fail("vessa-run --viewer did not hand the page to the browser (%d, opened %r):\n%s%s" %
             (result.returncode, opened, result.stdout, result.stderr))
    step("vessa-run --viewer shows the page's package")
    lines = '{"id":1,"host":"wait-idle"}\n{"id":2,"host":"tabs"}\n{"id":3,"host":"quit"}\n'
    result = subprocess.run([args.run, "--viewer", "--no", page_package(url, work)], input=lines,
                            capture_output=True, text=True, env=env, timeout=120)
    answers = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
    tabs = next((a.get("result") for a in answers if a.get("id") == 2), None)
    if result.returncode != 0 or tabs != REPORT_TABS:
        fail("vessa-run --viewer did not show the page's reports (%d, tabs %r):\n%s%s" %
             (result.returncode, tabs, result.stdout, result.stderr))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--server", "--viewer", "--run", "--samples", "--config", "--chromium-check", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--extension", help="the road through the viewer's browser extension in Chromium")
    parser.add_argument("--tls-front", action="store_true",
                        help="with --extension: through nginx with TLS and a path prefix in front of the server")
    parser.add_argument("--require-viewer", action="store_true",
                        help="a viewer program that is not there fails the test instead of skipping its steps")
    args = parser.parse_args()
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The sample project and its configuration, laid out as in the build's
    # samples folder, so the submissions and snapshots land in this folder.
    shutil.copytree(os.path.join(args.samples, "server"), os.path.join(work, "server"))
    config = os.path.join(work, "vessa-server.conf")
    shutil.copy(args.config, config)
    if args.tls_front:
        with open(config) as f:
            text = f.read()
        with open(config, "w") as f:
            f.write(text.replace("[server]\n", "[server]\ntrusted_proxies = 127.0.0.1\n", 1))

    step("vessa-server serves the sample project on loopback")
    server = Server(args.server, config, work)
    status = 0
    try:
        url = server.base + PAGE
        print("page:", url)
        browser_step(args, url, work)
        if not os.access(args.viewer, os.X_OK):
            if args.require_viewer:
                fail("the viewer program %s is not there" % args.viewer)
            print("SKIPPED: the viewer's steps (%s is not built)" % args.viewer)
            status = SKIPPED
        else:
            if args.extension and args.tls_front and not (shutil.which("nginx") or os.path.exists("/usr/sbin/nginx")):
                print("SKIPPED: nginx is not installed (scripts/install-deps installs it)")
                status = SKIPPED
            elif args.extension and args.tls_front:
                step("behind nginx with TLS and the path prefix /office")
                front = TlsFront(server.base, work)
                try:
                    extension_steps(args, front.base + PAGE, work, server, front)
                finally:
                    front.stop()
            elif args.extension:
                native_host_steps(args, work)
                extension_steps(args, url, work, server)
            else:
                main_job_step(args, url, work)
                viewer_steps(args, url, work, server)
    except StepFailed as e:
        print("FAILED:", e)
        status = 1
    finally:
        if server.stop() != 0 and status == 0:
            print("FAILED: vessa-server did not stop cleanly\n" + server.log())
            status = 1
    if status == 0:
        print("the web road passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
