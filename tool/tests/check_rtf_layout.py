"""The RTF export of every sample, in both modes, as a word processor lays it out.

    check_rtf_layout.py VESSA-RUN WORK-FOLDER SAMPLE-OUTPUTS

A bad --rtf option is refused (status 2) before anything is written.

Reads the samples' runs that sample_outputs.py made (SAMPLE-OUTPUTS):
--format pdf,rtf (each text a frame at its place) and --format rtf --rtf
ConvertToTable=1 (each row a table row). LibreOffice converts every RTF
document of both to PDF in one call (a private profile). For each sample
and mode:
- the converted document has as many pages as the report (the report's own
  PDF), each of the paper's size;
- every word of the report's own PDF (pdftotext -bbox) is a word of the same
  page of the converted document, whole (not run together with a neighbour)
  and at its place: its left end, right end or middle within 2 mm, and its
  middle height within 2 mm, measured from the paper's edge;
- LibreOffice's reading of the frames document shows text, and those of the
  totals report, the two-pass list and the letters their grand total, "Page
  17 of 17" and the letters' text.
Positions on the report's PDF are turned into millimetres on the paper
through its page size, so the check holds whatever scale that PDF is drawn
at. When LibreOffice is not installed the check says so and is skipped
(exit status 77).
"""
import html
import os
import re
import shutil
import subprocess
import sys

import sample_outputs

run, work, samples = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
# A bad --rtf option is refused before anything runs.
for bad in ("Frames=1", "ConvertToTable=maybe", "ConvertToTable"):
    refused = subprocess.run([run, "--rtf", bad], cwd=work, capture_output=True, text=True)
    assert refused.returncode == 2 and "--rtf" in refused.stderr, (bad, refused.returncode, refused.stderr)
    assert not os.path.exists(os.path.join(work, "vessa-output")), "a refused run wrote its output folder"

if not shutil.which("soffice"):
    print("LibreOffice is not installed (scripts/install-deps installs it): the RTF layout is not checked")
    sys.exit(77)

reports = sample_outputs.REPORTS
modes = sample_outputs.RTF_MODES
MM = 72 / 25.4  # points per millimetre
TOLERANCE = 2 * MM

# One LibreOffice call for every document of both modes.
docs = os.path.join(work, "documents")
os.makedirs(docs)
for mode, (name, _) in modes.items():
    for r in reports:
        shutil.copy(os.path.join(sample_outputs.output(samples, name), r + ".rtf"), os.path.join(docs, f"{r}.{mode}.rtf"))
converted = os.path.join(work, "converted")
print("LibreOffice converts the RTF documents of both modes", flush=True)
lo = subprocess.run(["timeout", "900", "soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                     "--headless", "--norestore", "--convert-to", "pdf", "--outdir", converted]
                    + sorted(os.path.join(docs, n) for n in os.listdir(docs)), capture_output=True, text=True)
assert lo.returncode != 124, "LibreOffice did not convert the documents within 900 s"
assert lo.returncode == 0 and "Error" not in lo.stdout + lo.stderr, (lo.returncode, lo.stdout, lo.stderr)

PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', re.S)
WORD = re.compile(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>')


def pages(pdf):
    """Each page: its size in points and its words (text, xMin, yMin, xMax, yMax)."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return [((float(w), float(h)), [(html.unescape(t), float(a), float(b), float(c), float(d))
                                    for a, b, c, d, t in WORD.findall(body)])
            for w, h, body in PAGE.findall(out)]


failures = []
# What LibreOffice reads of a few documents (each text a frame).
shows = {"orders-by-customer": "619,243.80", "order-lines": "Page 17 of 17", "customer-letters": "Thank you for your"}
for r in reports:
    text = subprocess.run(["pdftotext", "-layout", os.path.join(converted, r + ".frames.pdf"), "-"],
                          capture_output=True, text=True, check=True).stdout
    if not text.strip():
        failures.append(f"{r}.rtf: LibreOffice shows no text")
    if r in shows and shows[r] not in text:
        failures.append(f"{r}.rtf: {shows[r]!r} is not in LibreOffice's reading")
for r in reports:
    ours = pages(os.path.join(sample_outputs.output(samples, "rtf-frames"), r + ".pdf"))
    for mode in modes:
        theirs = pages(os.path.join(converted, f"{r}.{mode}.pdf"))
        what = f"{r}.rtf ({mode})"
        if len(theirs) != len(ours):
            failures.append(f"{what}: {len(theirs)} pages, the report has {len(ours)}")
            continue
        words = found = 0
        misses = []
        for n, ((ow, oh), owords), ((tw, th), twords) in zip(range(1, len(ours) + 1), ours, theirs):
            # The converted page is the paper: the report's PDF page is the
            # same paper at its own scale.
            sx, sy = tw / ow, th / oh
            if abs(sx - sy) > 0.002 or not 0.97 < sx < 1.03:
                failures.append(f"{what} page {n}: {tw:.1f} x {th:.1f} pt, not the report's paper ({ow} x {oh} pt)")
                break
            # The words of the converted page, and runs of words that touch
            # (no space between them: a reader may cut a word where its
            # script changes, as from Chinese to Latin letters).
            candidates = [(w, {k}) for k, w in enumerate(twords)]
            for k in range(len(twords)):
                run = twords[k]
                for j in range(k + 1, min(k + 6, len(twords))):
                    t, a, b, c, d = twords[j]
                    if abs(b - run[2]) > 0.5 or not 0 <= a - run[3] < 1.5:
                        break
                    run = (run[0] + t, run[1], min(run[2], b), c, max(run[4], d))
                    candidates.append((run, set(range(k, j + 1))))
            used = set()
            for text, x0, y0, x1, y1 in owords:
                words += 1
                x0, x1, ym = x0 * sx, x1 * sx, (y0 + y1) / 2 * sy
                best = None
                for (t, a, b, c, d), parts in candidates:
                    if t != text or parts & used:
                        continue
                    dx = min(abs(a - x0), abs(c - x1), abs((a + c) - (x0 + x1)) / 2)
                    dy = abs((b + d) / 2 - ym)
                    if best is None or max(dx, dy) < best[0]:
                        best = (max(dx, dy), parts)
                if best is not None and best[0] <= TOLERANCE:
                    found += 1
                    used |= best[1]
                else:
                    free = [w for k, w in enumerate(twords) if k not in used]
                    near = [t for t, a, b, c, d in free if abs((b + d) / 2 - ym) < TOLERANCE and a < x1 and c > x0]
                    misses.append(f"page {n}: {text!r} at {x0 / MM:.1f}, {ym / MM:.1f} mm"
                                  + (f" (off by {best[0] / MM:.1f} mm)" if best else "")
                                  + (f"; there: {near}" if near else ""))
        print(f"{what}: {len(theirs)} pages, {found} of {words} words at their place", flush=True)
        if misses:
            failures.append(f"{what}: {len(misses)} words not whole at their place:\n    "
                            + "\n    ".join(misses[:15]))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("every sample's RTF, in both modes, is laid out as the report")
