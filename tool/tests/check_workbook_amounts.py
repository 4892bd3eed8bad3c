"""Amounts in the main job's sample workbooks are numbers, dates are dates.

    check_workbook_amounts.py WORK-FOLDER SAMPLE-OUTPUTS

Reads the workbooks, CSV and text exports of the bundled samples' run with
every output that sample_outputs.py made (SAMPLE-OUTPUTS), every workbook
back with openpyxl. Every amount the report shows
(a text such as 1,639.00 in the CSV or text export of the same report) is a
number cell of the workbook whose format, #,##0.00, shows it the same way:
the amounts of each workbook, formatted by that format, are exactly the
amounts of its report. No cell of any workbook holds a number as text.
Likewise every date the report shows (a CSV cell that is one date, such as
2026-12-16) is a date cell of the workbook whose number format shows it the
same way, and no cell holds a date as text.

Where LibreOffice is installed, it converts orders-by-customer.xlsx to CSV
with the cells' values rather than their shown texts; the numbers of column
D (the amounts) add up to the report's grand total. Without LibreOffice the
test says so and skips that part.
"""
import collections
import datetime
import os
import re
import shutil
import subprocess
import sys

import openpyxl

import sample_outputs

work, samples = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
reports = sample_outputs.REPORTS
out = sample_outputs.output(samples, "all")

AMOUNT = re.compile(r"-?\d{1,3}(?:,\d{3})*\.\d{2}")
# An amount standing on its own in a line of the text export: not a part of
# a longer number, and not a total after its label ("Total: 619,243.80").
AMOUNT_IN_LINE = re.compile(r"(?<![\w:.,\-])(-?\d{1,3}(?:,\d{3})*\.\d{2})(?![\w.,])")
NUMBER_TEXT = re.compile(r"-?\d[\d,]*(?:\.\d+)?")


def shown_amounts(report):
    """The amounts the report shows: each cell of its CSV export that is one,
    and each one standing alone in its text export (one of the two may run
    two neighbouring texts together); a text counted in both counts once."""
    csv = open(os.path.join(out, report + ".csv"), "rb").read().decode("gb18030")
    cells = collections.Counter(f.strip() for line in csv.splitlines() for f in line.split(";")
                                if AMOUNT.fullmatch(f.strip()))
    txt = open(os.path.join(out, report + ".txt"), "rb").read().decode("gb18030")
    alone = collections.Counter(m.group(1) for line in txt.splitlines() for m in AMOUNT_IN_LINE.finditer(line)
                                if not line[:m.start()].rstrip().endswith(":"))
    return cells | alone


DATE = re.compile(r"\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}:\d{2})?")
# The workbook's date formats our export writes, as Python writes them.
DATE_FORMATS = {"yyyy-mm-dd": "%Y-%m-%d", "yyyy-mm-dd hh:mm:ss": "%Y-%m-%d %H:%M:%S"}


def shown_dates(report):
    """The dates the report shows: each cell of its CSV export that is one."""
    csv = open(os.path.join(out, report + ".csv"), "rb").read().decode("gb18030")
    return collections.Counter(f.strip() for line in csv.splitlines() for f in line.split(";")
                               if DATE.fullmatch(f.strip()))


total_amounts = total_dates = 0
for r in reports:
    ws = openpyxl.load_workbook(os.path.join(out, r + ".xlsx")).active
    cells = [c for row in ws.iter_rows() for c in row if c.value is not None]
    as_text = [c.coordinate + "=" + repr(c.value) for c in cells
               if isinstance(c.value, str) and NUMBER_TEXT.fullmatch(c.value.strip())]
    assert not as_text, (r + ".xlsx holds numbers as text", as_text[:10])
    amounts = collections.Counter(f"{c.value:,.2f}" for c in cells
                                  if isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
                                  and c.number_format == "#,##0.00")
    wanted = shown_amounts(r)
    assert amounts == wanted, (r, "missing:", sorted((wanted - amounts).elements())[:10],
                               "extra:", sorted((amounts - wanted).elements())[:10])
    total_amounts += sum(amounts.values())
    print(f"{r}.xlsx: {sum(amounts.values())} amounts, all numbers in the format #,##0.00")
    dates_as_text = [c.coordinate + "=" + repr(c.value) for c in cells
                     if isinstance(c.value, str) and DATE.fullmatch(c.value.strip())]
    assert not dates_as_text, (r + ".xlsx holds dates as text", dates_as_text[:10])
    date_cells = [c for c in cells if isinstance(c.value, datetime.datetime)]
    unformatted = [c.coordinate + " " + c.number_format for c in date_cells if c.number_format not in DATE_FORMATS]
    assert not unformatted, (r + ".xlsx has dates without a date format", unformatted[:10])
    dates = collections.Counter(c.value.strftime(DATE_FORMATS[c.number_format]) for c in date_cells)
    wanted = shown_dates(r)
    assert dates == wanted, (r, "missing:", sorted((wanted - dates).elements())[:10],
                             "extra:", sorted((dates - wanted).elements())[:10])
    total_dates += sum(dates.values())
    if dates:
        print(f"{r}.xlsx: {sum(dates.values())} dates, all date cells in their formats")
assert total_amounts > 2000, total_amounts
assert total_dates > 300, total_dates

# The report's grand total, as the report shows it.
txt = open(os.path.join(out, "orders-by-customer.txt"), "rb").read().decode("gb18030")
totals = re.findall(r"Total: (\d{1,3}(?:,\d{3})*\.\d{2})", txt)
assert totals, "the grand total is not in the text export"
grand_total = float(totals[-1].replace(",", ""))

if shutil.which("soffice"):
    print("LibreOffice converts orders-by-customer.xlsx to CSV", flush=True)
    converted = os.path.join(work, "converted")
    profile = "file://" + os.path.join(work, "office-profile")
    # Comma-separated UTF-8, the cells' values rather than their shown text:
    # a number comes out plain (1639), a text as it is (1,639.00).
    lo = subprocess.run(["timeout", "600", "soffice", "-env:UserInstallation=" + profile, "--headless",
                         "--norestore", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false",
                         "--outdir", converted, os.path.join(out, "orders-by-customer.xlsx")],
                        capture_output=True, text=True)
    assert lo.returncode == 0 and "Error" not in lo.stdout + lo.stderr, (lo.returncode, lo.stdout, lo.stderr)
    import csv as csvmodule
    with open(os.path.join(converted, "orders-by-customer.csv"), encoding="utf-8", newline="") as f:
        column_d = [row[3] for row in csvmodule.reader(f) if len(row) > 3 and row[3] != ""]
    numbers = []
    for v in column_d:
        try:
            numbers.append(float(v))
        except ValueError:
            assert not re.search(r"\d", v), ("column D holds a number LibreOffice reads as text", v)
    assert len(numbers) == 300, len(numbers)
    assert round(sum(numbers), 2) == grand_total, (round(sum(numbers), 2), grand_total)
    print(f"LibreOffice: column D of orders-by-customer.xlsx sums to {sum(numbers):,.2f}, the report's total")
else:
    print("LibreOffice is not installed: the sum of the workbook's amounts is not checked")

print("the sample workbooks hold their amounts as numbers and their dates as dates")
