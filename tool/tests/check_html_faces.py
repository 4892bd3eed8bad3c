"""Chromium shows the HTML exports in the faces our layout measures with.

    check_html_faces.py VESSA-RUN FONTCONFIG-FILE WORK

The HTML export names the Windows faces of the report (font-family: 宋体).
FONTCONFIG-FILE is the project's fontconfig file (the substitution table's
faces and their stand-ins); the machine must have it in use, as
scripts/install-deps or `cmake --install` puts it: fc-match gives each face
its stand-in. Runs vessa-run --format html on the samples; every page that
names a face of the table is shown by headless Chromium as written and with
each face named as its stand-in, and the two pictures are the same; with a
face of other widths (DejaVu Serif) in its place the picture differs, so the
pictures do show the faces.
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

run, conf, work = sys.argv[1], sys.argv[2], sys.argv[3]
if not shutil.which("chromium"):
    print("chromium is not installed (scripts/install-deps installs it): the HTML faces are not checked")
    sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

faces = {}
for match in ET.parse(conf).getroot().iter("match"):
    faces[match.find("test/string").text] = match.find("edit/string").text
assert len(faces) >= 6, faces
for face, family in faces.items():
    got = subprocess.run(["fc-match", "-f", "%{family[0]}", face], capture_output=True, text=True).stdout
    assert got == family, (f"fc-match {face!r} gives {got!r}, not {family!r}: the project's fontconfig file is not "
                           "in use (scripts/install-deps puts it in /etc/fonts/conf.d)")

done = subprocess.run([run, "--format", "html"], cwd=work, capture_output=True, text=True)
assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
out = os.path.join(work, "vessa-output")
FAMILY = re.compile(r"font-family:\s*([^;\"'}]+)")


def screenshot(html, name):
    page = os.path.join(out, name + ".html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(html)
    shot = os.path.join(work, name + ".png")
    args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--hide-scrollbars",
            # The picture is taken once the page and its pictures are loaded
            # and painted whole, not at the first paint (two pictures of one
            # page are compared, and on a loaded machine the first paint can
            # come before the page's lower half).
            "--run-all-compositor-stages-before-draw", "--virtual-time-budget=20000",
            "--user-data-dir=" + os.path.join(work, "profile-" + name), "--window-size=1000,1400",
            "--screenshot=" + shot, "file://" + page]
    if os.geteuid() == 0:
        args.insert(2, "--no-sandbox")  # Chromium starts as root only so
    done = subprocess.run(["timeout", "120", *args], capture_output=True, text=True)
    if done.returncode == 124:
        # A headless Chromium now and then never ends (seen once in many
        # runs, on a busy machine): it is asked once more, with a profile
        # of its own.
        args = [a + "-again" if a.startswith("--user-data-dir=") else a for a in args]
        done = subprocess.run(["timeout", "120", *args], capture_output=True, text=True)
    assert done.returncode == 0 and os.path.exists(shot), (name, done.returncode, done.stderr[-2000:])
    return open(shot, "rb").read()


checked = 0
for file in sorted(os.listdir(out)):
    if not file.endswith(".html"):
        continue
    html = open(os.path.join(out, file), encoding="utf-8").read()
    named = {m.strip() for m in FAMILY.findall(html)} & set(faces)
    if not named:
        continue
    stem = file[:-5]
    as_written = screenshot(html, stem + ".as-written")
    stand_ins = FAMILY.sub(lambda m: "font-family: " + faces.get(m.group(1).strip(), m.group(1)), html)
    other = FAMILY.sub(lambda m: "font-family: " + ("DejaVu Serif" if m.group(1).strip() in faces else m.group(1)),
                       html)
    assert as_written == screenshot(stand_ins, stem + ".stand-ins"), \
        f"{file}: Chromium does not show {sorted(named)} as {sorted(faces[n] for n in named)}"
    assert as_written != screenshot(other, stem + ".other-face"), f"{file}: the pictures do not show the faces"
    checked += 1
    print(f"{file}: {', '.join(sorted(named))} shown as {', '.join(sorted(faces[n] for n in named))}", flush=True)
assert checked >= 3, checked
print(f"Chromium shows the {checked} HTML exports that name Windows faces in the faces our layout measures with")
