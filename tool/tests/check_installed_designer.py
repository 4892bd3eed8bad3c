"""The installed designer previews a report of the installed sample project.

    check_installed_designer.py PREFIX WORK BUILT-PROJECT-FOLDER

Starts an X server of its own (Xvfb) and, in it, PREFIX/bin/VessaDesigner on
the installed sample project (PREFIX/share/vessa-reports/samples/server/
Sales.ldr), with a fresh home folder. Then, with the keyboard and mouse of
that X server (xdotool), as a person would: the project tree's report folder,
the last report of its list (OrdersByCustomer, a designed report over the
project's connection to the installed database), its pop-up menu's last
command (the preview). The preview window must come up; a message window
instead (the connection failing, the template missing) fails the check with
its title. Pictures of the main window and of the preview go to WORK.
Exits 77, saying so, when Xvfb or xdotool is not installed, or when the
built sample project has no connection list (Sales.localdb) to install; an
installed project without the list that the built one has fails.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

prefix, work, built = sys.argv[1], sys.argv[2], sys.argv[3]
if not os.path.exists(os.path.join(built, "Sales.localdb")):
    print(f"the sample project {built} has no connection list (Sales.localdb): the installed designer is not run")
    sys.exit(77)
for tool in ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        print(f"{tool} is not installed (scripts/install-deps installs it): the installed designer is not run")
        sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
home = os.path.join(work, "home")
runtime = os.path.join(work, "runtime")
for d in (home, runtime):
    os.makedirs(d, mode=0o700)
project = os.path.join(prefix, "share/vessa-reports/samples/server/Sales.ldr")
assert os.path.exists(project), project
assert os.path.exists(os.path.join(os.path.dirname(project), "Sales.localdb")), "the project's connection list is missing"

read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "wb"))
os.close(write_end)
display = b""
deadline = time.time() + 60
while not display.endswith(b"\n"):
    assert time.time() < deadline, "Xvfb gave no display within 60 s"
    chunk = os.read(read_end, 64)
    assert chunk, "Xvfb ended: " + open(os.path.join(work, "xvfb.log")).read()
    display += chunk
os.close(read_end)
env = dict(os.environ, DISPLAY=":" + display.decode().strip(), HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
           XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", VESSA_DESIGNER_SNAPSHOTS=work)
designer = None


def x(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=60).stdout


def windows():
    """The designer's visible windows: id -> (name, width, height)."""
    found = {}
    for w in x("search", "--onlyvisible", "--pid", str(designer.pid)).split():
        geometry = x("getwindowgeometry", w)
        size = [line.split()[-1] for line in geometry.splitlines() if "Geometry:" in line]
        if size:
            width, height = (int(v) for v in size[0].split("x"))
            found[w] = (x("getwindowname", w).strip(), width, height)
    return found


def picture(window, name):
    """A PNG of the window in WORK, where xwd and netpbm are installed."""
    if not (shutil.which("xwd") and shutil.which("xwdtopnm") and shutil.which("pnmtopng")):
        return None
    path = os.path.join(work, name)
    subprocess.run(f"xwd -silent -id {window} | xwdtopnm 2>/dev/null | pnmtopng > '{path}'", shell=True, env=env,
                   timeout=60)
    return path


def wait_for(what, test, seconds):
    deadline = time.time() + seconds
    while True:
        assert designer.poll() is None, f"the designer ended ({designer.returncode}) before {what}: " + log()
        got = test()
        if got:
            return got
        assert time.time() < deadline, f"no {what} within {seconds} s; the designer's windows: {windows()}; " + log()
        time.sleep(0.2)


def log():
    return open(os.path.join(work, "designer.log"), errors="replace").read()[-3000:]


try:
    designer = subprocess.Popen([os.path.join(prefix, "bin/VessaDesigner"), project], env=env,
                                stdout=open(os.path.join(work, "designer.log"), "wb"), stderr=subprocess.STDOUT)
    # The main window names the project once it is open; its picture is
    # written when it is first idle.
    main = wait_for("main window with the project",
                    lambda: next((w for w, (n, _, _) in windows().items() if project in n), None), 180)
    wait_for("first idle moment", lambda: os.path.exists(os.path.join(work, "main.png")), 120)
    # The tree: its project, connections, data sources, reports, ... The
    # click lands on the tree's empty part below them.
    # X delivers the keys in order and the window takes each in turn.
    x("mousemove", "--window", main, "90", "500", "click", "1")
    x("key", "--window", main, "Home", "Down", "Down", "Down", "Tab", "End")
    before = set(windows())
    x("key", "--window", main, "Menu")
    menu = wait_for("pop-up menu", lambda: [w for w in windows() if w not in before], 60)
    x("key", "Up", "Return")
    wait_for("pop-up menu to close", lambda: not any(w in windows() for w in menu), 60)
    shown = wait_for("preview or message window",
                     lambda: [(w, v) for w, v in windows().items() if w not in before], 240)
    window, (name, width, height) = shown[0]
    if width < 500 or height < 350:
        shot = picture(window, "designer-message.png")
        raise AssertionError(f"a message window {name!r} ({width}x{height}) came up instead of the preview"
                             + (f" (picture {shot})" if shot else "") + ": " + log())
    # The preview draws its first page once the report is built: its
    # picture is taken once two in a row are the same.
    shot, last = None, None
    deadline = time.time() + 60
    while time.time() < deadline:
        shot = picture(window, "designer-preview.png")
        if not shot:
            break
        now = open(shot, "rb").read()
        if now == last:
            break
        last = now
        time.sleep(0.5)
    print(f"the installed designer opened {project} and previewed OrdersByCustomer: window {name!r} "
          f"({width}x{height})" + (f", picture {shot}" if shot else ""))
finally:
    if designer and designer.poll() is None:
        designer.send_signal(signal.SIGTERM)
        try:
            designer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            designer.kill()
            designer.wait()
    xvfb.terminate()
    xvfb.wait()
