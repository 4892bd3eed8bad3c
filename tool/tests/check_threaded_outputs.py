"""The exports beside the build write what one thread writes.

Runs vessa-run on every bundled sample with every output (--format all)
with --threads 1 (the report built and every output written on one
thread), and compares it with the run as it goes by default (the PDF, text
and CSV exports on a thread of their own beside the build, each page
handed over once finished; the RTF's pages made on every core after the
build), the samples' run with every output that
sample_outputs.py made (SAMPLE-OUTPUTS); the runs of each step go at once.
With six cores or more the default run reads the pages on threads of their
own for the export, which plays what they read in page order; with fewer
the export reads each page itself: on six cores or more the default run
goes once more on two cores, so both ways are checked on any machine of two
cores or more (with fewer, the default run is already the two-core way).
Then once more each way on a list of 100,000 rows (the sample order lines
repeated, through the sample's two-pass template with "page N of M", so the
first pass's pages are built and thrown away while the export waits for the
final pass). Every output must be the same bytes: the prepared pages, the
text, the CSV, the RTF documents (also as tables with their pictures, and
of the 100,000 rows, its pages made on every core), the RTF tables of the
layout grid (of the samples and of the 100,000 rows, the grid's pages laid
out on every core), the HTML (of the
100,000 rows too, its pages read ahead on every core) documents and their pictures, the
JPEG pages; the PDF but for its creation date and file identifier; the
workbook's parts but for the one that carries its creation time (and the
zip's own entry times).

usage: check_threaded_outputs.py VESSA-RUN SAMPLES-FOLDER WORK-FOLDER SAMPLE-OUTPUTS
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

run, samples, work, sample_outputs = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

# Whatever the machine, the default run must use threads: with a single
# core the exports would stay on the build's thread, and the check would
# compare one thread with itself.
cores = len(os.sched_getaffinity(0))
if cores < 2:
    print("only one core may be used here: the default run would write on one thread too; skipped")
    sys.exit(77)


# Two of the cores this process may use. Below six cores the default run
# already reads each page in the export, as a run on two cores does: the
# run on two cores is made only where it is another way.
two_cores = set(sorted(os.sched_getaffinity(0))[:2])
modes = ("one", "threaded", "two-cores") if cores >= 6 else ("one", "threaded")
if cores < 6:
    print("%d cores: the default run reads each page in the export, as on two cores" % cores)


def vessa(runs):
    """vessa-run with each of RUNS ((args, folder, cores or None)...), all at once."""
    started = []
    for args, cwd, cores in runs:
        limit = (lambda cores=cores: os.sched_setaffinity(0, cores)) if cores else None
        started.append((args, subprocess.Popen([run] + args, cwd=cwd, stdout=subprocess.PIPE,
                                               stderr=subprocess.STDOUT, preexec_fn=limit)))
    for args, p in started:
        said = p.communicate()[0]
        if p.returncode != 0:
            sys.exit("vessa-run %s failed (%d):\n%s" % (" ".join(args), p.returncode, said.decode(errors="replace")))


def comparable(path):
    data = open(path, "rb").read()
    if path.endswith(".pdf"):
        return re.sub(rb"/CreationDate \([^)]*\)|/ModDate \([^)]*\)|/ID \[[^]]*\]", b"", data)
    if path.endswith(".xlsx"):
        with zipfile.ZipFile(path) as z:
            return sorted((n, z.read(n)) for n in z.namelist() if n != "docProps/core.xml")
    return data


def same_folders(one, threaded):
    names = sorted(os.path.relpath(os.path.join(r, f), one) for r, _, fs in os.walk(one) for f in fs)
    other = sorted(os.path.relpath(os.path.join(r, f), threaded) for r, _, fs in os.walk(threaded) for f in fs)
    assert names == other, ("the runs wrote different files", sorted(set(names) ^ set(other)))
    differ = [n for n in names if comparable(os.path.join(one, n)) != comparable(os.path.join(threaded, n))]
    assert not differ, ("the threaded run wrote other bytes", differ)
    return names


# The default run of the samples is the one the other checks read too.
for mode in modes:
    if mode != "threaded":
        os.makedirs(os.path.join(work, mode))
vessa([((["--threads", "1"] if mode == "one" else []) + ["--format", "all"], os.path.join(work, mode),
        two_cores if mode == "two-cores" else None) for mode in modes if mode != "threaded"])
names = same_folders(os.path.join(work, "one", "vessa-output"), os.path.join(sample_outputs, "all", "vessa-output"))
if "two-cores" in modes:
    assert same_folders(os.path.join(work, "one", "vessa-output"), os.path.join(work, "two-cores", "vessa-output")) == names
kinds = sorted({os.path.splitext(n)[1] for n in names})
for kind in (".lhp", ".pdf", ".txt", ".csv", ".rtf", ".xlsx", ".html", ".mht"):
    assert kind in kinds, kind + " was not written"
print("samples: %d files the same on one thread and beside the build (%s)" % (len(names), " ".join(kinds)))

# The RTF as tables with its pictures: its pages made on every core, each
# with the breaks, fonts, colours and shapes the pages before it settle;
# and the RTF table of the layout grid, its pages laid out on every core.
table = ["--format", "rtf,rtftable", "--rtf", "ConvertToTable=1", "--rtf", "ExportBitmaps=1"]
for mode in modes:
    os.makedirs(os.path.join(work, "rtf-" + mode))
vessa([((["--threads", "1"] if mode == "one" else []) + table, os.path.join(work, "rtf-" + mode),
        two_cores if mode == "two-cores" else None) for mode in modes])
for mode in modes[1:]:
    rtf = same_folders(os.path.join(work, "rtf-one", "vessa-output"), os.path.join(work, "rtf-" + mode, "vessa-output"))
assert any(n.endswith("_table.rtf") for n in rtf), "no RTF table of the layout grid was written"
print("samples: %d RTF tables the same on one thread and on every core" % len(rtf))

# 100,000 rows: the 780 order lines of the sample database, 129 times over,
# cut at 100,000.
rows = ("Lines=WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 129) "
        "SELECT l.id, l.order_id, l.product, CAST(l.qty * l.price AS REAL) AS amount FROM order_lines l, n "
        "ORDER BY n.k, l.id LIMIT 100000")
template = os.path.join(samples, "reports", "order-lines.lrf")
connection = "Driver=SQLite3;Database=" + os.path.join(samples, "sales.db")
vessa([((["--threads", "1"] if mode == "one" else []) +
        ["--format", "lhp,pdf,txt,csv,rtf,rtftable,html", template, connection, os.path.join(work, "list-" + mode), rows],
        work,
        two_cores if mode == "two-cores" else None) for mode in modes])
names = same_folders(os.path.join(work, "list-one"), os.path.join(work, "list-threaded"))
if "two-cores" in modes:
    assert same_folders(os.path.join(work, "list-one"), os.path.join(work, "list-two-cores")) == names
lines = open(os.path.join(work, "list-one", "order-lines.csv"), "rb").read().count(b"\n")
assert lines >= 100000, lines
print("100,000 rows: %s the same on one thread and beside the build" % ", ".join(names))
shutil.rmtree(work, ignore_errors=True)
