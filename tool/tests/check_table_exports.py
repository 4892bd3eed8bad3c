"""The main job's --format choice and its table exports over the samples.

    check_table_exports.py VESSA-RUN WORK-FOLDER SAMPLE-OUTPUTS

Runs vessa-run --format rtf,xlsx,html,mht on the bundled samples in a fresh folder
and checks that only the chosen outputs are written (no prepared pages unless named),
that each workbook reads back with openpyxl holding the grand total and its
numbers as numbers, that each HTML document passes tidy without errors and
holds the total, and that each MHT archive parses as a multipart/related
message whose page is that document, and that each RTF document is one
whole group, the very bytes of the samples' run with their PDF and RTF
documents that sample_outputs.py made in SAMPLE-OUTPUTS (whose layout by
LibreOffice check_rtf_layout.py checks); LibreOffice, where it is installed,
opens each workbook and shows its cells. The reports with drawn objects get their pictures: JPEG files
beside the HTML that its <img> elements name, pictures in the workbook and
image parts in the MHT archive; the others get none. The pictures of a
document lie in its own folder NAME.files/, none loose in the output folder;
a second run puts its folders in place of the first run's. An unknown format is
refused with status 2 before anything is written.
"""
import email
import os
import re
import shutil
import subprocess
import sys
import zipfile

import openpyxl

import sample_outputs

run, work, samples = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
reports = sample_outputs.REPORTS
# The reports with drawn objects (check boxes, shapes, barcodes, charts,
# OLE objects), which the main job draws on bitmaps (Qt's raster canvas,
# offscreen).
drawn = {"order-status", "order-receipts", "amounts-by-customer", "customer-letters"}

bad = subprocess.run([run, "--format", "xlsx,doc"], cwd=work, capture_output=True, text=True)
assert bad.returncode == 2, (bad.returncode, bad.stderr)
assert "not an export format: doc" in bad.stderr, bad.stderr
assert not os.path.exists(os.path.join(work, "vessa-output")), "a refused run wrote its output folder"

done = subprocess.run([run, "--format", "rtf,xlsx,html,mht"], cwd=work, capture_output=True, text=True)
assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
out = os.path.join(work, "vessa-output")
names = sorted(os.listdir(out))
assert "left out" not in done.stderr, done.stderr
# The pictures of a document lie in its own folder NAME.files/, none loose
# beside the other outputs.
folders = {n for n in names if n.endswith(".files")}
assert not [n for n in names if n.endswith(".jpg")], names
pictures = {}
for f in folders:
    assert os.path.isdir(os.path.join(out, f)), f + " is no folder"
    pictures[f[:-len(".files")]] = {f + "/" + n for n in os.listdir(os.path.join(out, f))}
    for n in pictures[f[:-len(".files")]]:
        data = open(os.path.join(out, n), "rb").read()
        assert n.endswith(".jpg") and data[:3] == b"\xff\xd8\xff" and data[-2:] == b"\xff\xd9", n + " is no JPEG file"
expected = sorted(f"{r}.{e}" for r in reports for e in ("rtf", "xlsx", "html", "mht"))
assert sorted(set(names) - folders) == expected, names
assert folders == {r + ".files" for r in drawn}, sorted(folders)

for r in reports:
    ws = openpyxl.load_workbook(os.path.join(out, r + ".xlsx")).active
    values = [c.value for row in ws.iter_rows() for c in row if c.value is not None]
    assert values, r + ".xlsx holds no cell"
    # The receipts' amounts stand in money grids, which go out as their
    # pictures (digit cells), not as numbers: that workbook has none.
    if r == "order-receipts":
        assert not any(isinstance(v, (int, float)) for v in values), r + ".xlsx holds a money grid as a number"
    else:
        assert any(isinstance(v, (int, float)) for v in values), r + ".xlsx holds no number"
    if r == "orders-by-customer":
        assert any("619,243.80" in str(v) for v in values), "the grand total is not in the workbook"

    html = os.path.join(out, r + ".html")
    tidy = subprocess.run(["tidy", "-e", "-q", html], capture_output=True, text=True)
    assert tidy.returncode < 2, (r, tidy.stderr[:2000])
    text = open(html, encoding="utf-8").read()
    # Every picture in the document's folder is one it names, and every one
    # it names is there.
    named = set(re.findall(r'<img src="([^"]+)"', text))
    own = pictures.get(r, set())
    assert named == own, (r, sorted(named ^ own))
    assert bool(own) == (r in drawn), (r, len(own))
    # (openpyxl reads pictures only with PIL at hand: the package's own list)
    with zipfile.ZipFile(os.path.join(out, r + ".xlsx")) as z:
        media = [n for n in z.namelist() if n.startswith("xl/media/")]
    assert bool(media) == (r in drawn), (r + ".xlsx pictures", len(media))
    if r == "order-receipts":
        # Each receipt: its barcode and its money grid; the heading's grid of
        # place names on every page besides.
        # (the package keeps one file of pictures that are alike: the
        # drawing's places are counted)
        receipts = sum(1 for v in values if isinstance(v, str) and v.startswith("ORD-"))
        with zipfile.ZipFile(os.path.join(out, r + ".xlsx")) as z:
            placed = sum(z.read(n).count(b"<xdr:pic>") for n in z.namelist() if n.startswith("xl/drawings/drawing"))
        assert receipts and placed > 2 * receipts, (receipts, placed)
        assert len(own) == placed, (r + " pictures in HTML and workbook", len(own), placed)
    if r == "orders-by-customer":
        assert "619,243.80" in text, "the grand total is not in the HTML"
    if r == "order-lines":
        assert "Page 17 of 17" in text, "the last page is not in the HTML"

    rtf = open(os.path.join(out, r + ".rtf"), "rb").read()
    assert rtf.startswith(b"{\\rtf1\\ansi") and rtf.endswith(b"\\par}"), r + ".rtf is not a whole document"
    assert rtf.count(b"{") == rtf.count(b"}") + rtf.count(b"\\{") - rtf.count(b"\\}"), r + ".rtf: unbalanced groups"

    with open(os.path.join(out, r + ".mht"), "rb") as f:
        m = email.message_from_binary_file(f)
    assert m.get_content_type() == "multipart/related", m.get_content_type()
    page = m.get_payload()[0]
    assert page.get_content_type() == "text/html"
    assert page.get_payload(decode=True).decode("utf-8").count("<tr") == text.count("<tr"), r
    images = [p for p in m.get_payload()[1:] if p.get_content_type() == "image/jpeg"]
    assert len(images) == len(own), (r + ".mht pictures", len(images), len(own))

# A second run puts its picture folders in place of the first run's as a
# whole: a file left in an old folder goes with it, and nothing of the new
# one is missing.
marker = os.path.join(out, "order-receipts.files", "left-over.txt")
with open(marker, "w") as f:
    f.write("old")
again = subprocess.run([run, "--format", "html"], cwd=work, capture_output=True, text=True)
assert again.returncode == 0, (again.returncode, again.stdout, again.stderr)
assert not os.path.exists(marker), "the old picture folder was kept"
assert {"order-receipts.files/" + n for n in os.listdir(os.path.join(out, "order-receipts.files"))} == \
    pictures["order-receipts"], "the new picture folder is not whole"
assert not [n for n in os.listdir(out) if n.startswith(".vessa-run-")], "a private folder was left behind"

# A run that cannot put every output in place keeps the old ones, the old
# picture folder whole among them: here the archive's name is taken by a
# folder that holds a file, so it fails after the picture folder was placed.
with open(marker, "w") as f:
    f.write("old")
old_html = open(os.path.join(out, "order-receipts.html"), "rb").read()
old_pictures = sorted(os.listdir(os.path.join(out, "order-receipts.files")))
os.remove(os.path.join(out, "order-receipts.mht"))
os.makedirs(os.path.join(out, "order-receipts.mht", "busy"))
failed = subprocess.run([run, "--format", "html,mht"], cwd=work, capture_output=True, text=True)
assert failed.returncode != 0, (failed.stdout, failed.stderr)
assert "order-receipts.mht" in failed.stderr, failed.stderr
assert open(marker).read() == "old", "the old picture folder was not put back"
assert sorted(os.listdir(os.path.join(out, "order-receipts.files"))) == old_pictures
assert open(os.path.join(out, "order-receipts.html"), "rb").read() == old_html, "the old document was not kept"
assert not [n for n in os.listdir(out) if n.startswith(".vessa-run-")], "a private folder was left behind"
shutil.rmtree(os.path.join(out, "order-receipts.mht"))

# The RTF documents are the very bytes of the samples' run with their PDF
# and RTF documents, whose layout by LibreOffice check_rtf_layout.py checks
# (the texts and their places).
for r in reports:
    same = open(os.path.join(out, r + ".rtf"), "rb").read() == \
        open(os.path.join(sample_outputs.output(samples, "rtf-frames"), r + ".rtf"), "rb").read()
    assert same, r + ".rtf is not the document of the samples' run with their PDF and RTF documents"
# LibreOffice, when it is installed, opens every workbook (a private
# profile, a time limit, one start): each becomes a CSV sheet.
if shutil.which("soffice"):
    print("LibreOffice converts the workbooks", flush=True)
    converted = os.path.join(work, "converted")
    profile = "file://" + os.path.join(work, "office-profile")
    lo = subprocess.run(["timeout", "600", "soffice", "-env:UserInstallation=" + profile, "--headless",
                         "--norestore", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                         converted] + [os.path.join(out, r + ".xlsx") for r in reports],
                        capture_output=True, text=True)
    assert lo.returncode != 124, "LibreOffice did not convert the workbooks within 600 s"
    assert lo.returncode == 0 and "Error" not in lo.stdout + lo.stderr, (lo.returncode, lo.stdout, lo.stderr)
    for r in reports:
        csv = open(os.path.join(converted, r + ".csv"), encoding="utf-8").read()
        assert csv.strip(", \n"), r + ".xlsx: LibreOffice shows no cell"
        if r == "orders-by-customer":
            assert "619,243.80" in csv or "619243.8" in csv, "the grand total is not in LibreOffice's reading of the workbook"
else:
    print("LibreOffice is not installed: the workbooks are not converted")

print("the table exports of the sample run are sound")
