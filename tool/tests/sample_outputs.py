"""The outputs of the bundled samples that several checks read, made once.

    sample_outputs.py all VESSA-RUN FOLDER
        vessa-run on the bundled samples with every output (--format all,
        as the sample run does) in FOLDER/all.
    sample_outputs.py rtf VESSA-RUN FOLDER
        vessa-run on the bundled samples with their PDF and RTF documents,
        each text a frame at its place (--format pdf,rtf), in
        FOLDER/rtf-frames, and with each row a table row (--format rtf
        --rtf ConvertToTable=1) in FOLDER/rtf-table; the two at once.

Each run writes into a fresh folder. The checks that read these folders
(CTest fixtures of tool/CMakeLists.txt) write nothing into them.
"""
import os
import shutil
import subprocess
import sys

# The bundled samples, in the order the sample run writes them.
REPORTS = ["orders-by-customer", "customer-orders", "order-lines", "order-status", "order-receipts",
           "sales-by-month", "customer-period", "amounts-by-customer", "customer-letters"]
# The run with every output: its folder below FOLDER and its arguments.
ALL = ("all", ["--format", "all"])
# The run of each RTF mode: its folder below FOLDER and its arguments.
RTF_MODES = {"frames": ("rtf-frames", ["--format", "pdf,rtf"]),
             "table": ("rtf-table", ["--format", "rtf", "--rtf", "ConvertToTable=1"])}


def output(folder, run_name):
    """The output folder of one of the runs ("all", "rtf-frames" or "rtf-table")."""
    return os.path.join(folder, run_name, "vessa-output")


def runs(run, folder, which):
    """vessa-run in fresh folders below FOLDER, the runs WHICH ((name, args)...) at once."""
    started = []
    for name, args in which:
        work = os.path.join(folder, name)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        started.append((args, subprocess.Popen([run] + args, cwd=work, stdout=subprocess.PIPE,
                                                stderr=subprocess.STDOUT, text=True)))
    failed = []
    for args, p in started:
        said = p.communicate()[0]
        if p.returncode != 0:
            failed.append("vessa-run %s failed (%d):\n%s" % (" ".join(args), p.returncode, said))
    if failed:
        sys.exit("\n".join(failed))
    print("the samples' outputs are in", ", ".join(os.path.join(folder, name) for name, _ in which))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "all":
        runs(sys.argv[2], sys.argv[3], [ALL])
    elif len(sys.argv) == 4 and sys.argv[1] == "rtf":
        runs(sys.argv[2], sys.argv[3], RTF_MODES.values())
    else:
        sys.exit(__doc__)
