#!/usr/bin/env python3
"""Checks scripts/compare-outputs, the comparison of two built trees' outputs.

    check_compare_outputs.py --script scripts/compare-outputs --work DIR [--build BUILD]

First the comparison alone (--compare-only) over two small folders that
differ in known ways: each difference must be listed with its reason, and
what differs only in a random identifier must not. Then, with --build, the
whole road on one tree twice: every program runs under the fixed clock, so
the tree must give the same bytes both times, and the outputs of the main
job, the batch tool, the viewer and the server must all be there.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

failures = []


def check(condition, what, shown=""):
    if not condition:
        failures.append(what)
        print("FAILED: " + what + ("\n" + shown if shown else ""), file=sys.stderr)


def pdf(text, file_id):
    """A one-page PDF showing TEXT in Helvetica, with FILE_ID as its first identifier."""
    stream = f"BT /F1 24 Tf 72 720 Td ({text}) Tj ET".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length " + str(len(stream)).encode() + b" >> stream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += str(i).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 6\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += (b"trailer\n<< /Size 6 /Root 1 0 R /ID [({" + file_id.encode() + b"}) (0000)] >>\nstartxref\n"
            + str(xref).encode() + b"\n%%EOF\n")
    return out


def png(width, height, marks):
    """A white RGB picture with the MARKS {(x, y): (r, g, b)}, every row stored with the Up filter."""
    rows, previous = b"", bytes(width * 3)
    for y in range(height):
        line = b"".join(bytes(marks.get((x, y), (255, 255, 255))) for x in range(width))
        rows += b"\x02" + bytes((c - p) & 255 for c, p in zip(line, previous))
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(root, rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def archive(entries):
    import io
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0)), data)
    return buffer.getvalue()


def compare_only(script, work):
    """The reasons given for a table of planted differences."""
    shutil.rmtree(work, ignore_errors=True)
    a, b = os.path.join(work, "A"), os.path.join(work, "B")
    id_a, id_b = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", "99999999-8888-4777-A666-555544443333"
    # (file, A's bytes, B's bytes); None: the file is missing on that side.
    table = [
        ("run/same.txt", "one\ntwo\n", "one\ntwo\n"),
        ("run/lines.csv", "a,b\nc,d\ne,f\n", "a,b\nc,D\ne,f\n"),
        ("run/blob.bin", b"\x00\x01\x02\x03\x04\x05\x06", b"\x00\x01\x02\x03\x04\xff\x06"),
        ("run/only-id.pdf", pdf("Hello", id_a), pdf("Hello", id_b)),
        ("run/text.pdf", pdf("Hello", id_a), pdf("Hallo", id_a)),
        ("run/book.xlsx", archive([("x.xml", b"<a>1</a>\n"), ("y.xml", b"<b/>")]),
         archive([("x.xml", b"<a>2</a>\n"), ("y.xml", b"<b/>")])),
        ("run/old/pic.jpg", b"\xff\xd8picture", None),
        ("run/new/pic.jpg", None, b"\xff\xd8picture"),
        ("run/gone.txt", "gone\n", None),
        ("preview/window.png", png(4, 3, {}), png(4, 3, {(1, 2): (255, 0, 0), (3, 1): (0, 0, 255)})),
        ("server/p.0.vrpkg.entries/ReportCommands.xml", '<R InstanceID="1234567" Name="x"/>',
         '<R InstanceID="7654321" Name="x"/>'),
    ]
    for rel, in_a, in_b in table:
        if in_a is not None:
            write(a, rel, in_a)
        if in_b is not None:
            write(b, rel, in_b)
    r = subprocess.run([sys.executable, script, "--compare-only", work], capture_output=True, text=True)
    out = r.stdout
    check(r.returncode == 1, "differences give exit status 1", out + r.stderr)
    expected = [
        ("run/lines.csv", "line 2 first differs at column 3"),
        ("run/blob.bin", "first difference at offset 5"),
        ("run/text.pdf", "pdftotext: line 1 first differs"),
        ("run/text.pdf", "pages drawn differently at 36 dpi: 1"),
        ("run/book.xlsx", "entry x.xml: line 1 first differs at column 4"),
        ("run/new/pic.jpg", "only in B; the bytes of A's run/old/pic.jpg"),
        ("run/gone.txt", "only in A"),
        ("preview/window.png", "2 of 4x3 pixels differ, within x 1..3, y 1..2"),
    ]
    for rel, reason in expected:
        at = out.find("  " + rel)
        check(at >= 0 and reason in out[at:at + 600], f"{rel} is listed with \"{reason}\"", out)
    for rel in ("run/same.txt", "run/only-id.pdf", "ReportCommands.xml", "y.xml"):
        check(rel not in out, f"{rel} is not listed", out)
    check("1 file(s) differ only in the PDF's random file identifier" in out, "the PDF identifier is told", out)
    check("1 file(s) differ only in the package's random instance id" in out, "the instance id is told", out)
    check("== outputs: 11 file(s), 8 differ" in out, "the counts are told", out)

    # Only identifiers apart: the same, status 0.
    for rel, in_a, in_b in table:
        for root, data in ((a, in_a), (b, in_b)):
            if os.path.exists(os.path.join(root, rel)):
                os.remove(os.path.join(root, rel))
    write(a, "run/only-id.pdf", pdf("Hello", id_a))
    write(b, "run/only-id.pdf", pdf("Hello", id_b))
    r = subprocess.run([sys.executable, script, "--compare-only", work], capture_output=True, text=True)
    check(r.returncode == 0 and "1 file(s), 0 differ" in r.stdout, "identifiers alone give status 0",
          r.stdout + r.stderr)
    shutil.rmtree(work, ignore_errors=True)


def one_tree_twice(script, work, build):
    """Every program twice on one tree: the same bytes, and every program's outputs present."""
    shutil.rmtree(work, ignore_errors=True)
    r = subprocess.run([sys.executable, script, build, build, "--work", work], capture_output=True, text=True)
    check(r.returncode == 0, "one tree twice gives the same outputs", r.stdout[-6000:] + r.stderr[-3000:])
    a = os.path.join(work, "A")
    present = {
        "the main job's exports": ["run/order-lines.pdf", "run/order-lines.xlsx", "run/sales-by-month_table.rtf",
                                   "run/customer-letters.files/img0.jpg", "run/order-status_1.jpg"],
        "the package": ["package/sales.vrpkg.entries/ReportCommands.xml"],
        "the batch tool's pages": ["batch/OrdersByCustomer.lhp", "batch-zip/CityOrders.lhp"],
        "the viewer's exports": ["home/Downloads/CustomerAmounts.pdf", "home/Downloads/OrdersByCustomer.xls"],
        "the preview window's pictures": ["preview/order-status.png", "preview/sales-by-month.png"],
        "the server's answers": ["server/reports.body", "server/reports.0.vrpkg.entries/ReportCommands.xml",
                                 "server-at-once/link-city.2.body"],
    }
    for what, files in present.items():
        missing = [f for f in files if not os.path.isfile(os.path.join(a, f))]
        check(not missing, f"{what} are compared", "missing: " + ", ".join(missing))
    statuses = []
    for folder, _, names in os.walk(os.path.join(a, "streams")):
        for n in names:
            if n.endswith(".status"):
                with open(os.path.join(folder, n)) as f:
                    statuses.append((os.path.relpath(os.path.join(folder, n), a), f.read().strip()))
    failed = [f"{n}: {s}" for n, s in statuses if s != "0"]
    check(statuses and not failed, "every program run ends with status 0", "\n".join(failed))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--build")
    args = parser.parse_args()
    compare_only(args.script, os.path.join(args.work, "compare-only"))
    if args.build:
        one_tree_twice(args.script, os.path.join(args.work, "one-tree-twice"), args.build)
    print(f"{len(failures)} check(s) failed" if failures else "compare-outputs: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
