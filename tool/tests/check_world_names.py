#!/usr/bin/env python3
"""The main job over an SQLite table of names that code page 936 cannot hold.

Builds a small customers/orders database whose names mix Latin letters with
marks, Vietnamese, an emoji and Chinese, runs vessa-run with the bundled
customer-orders template over it, and checks that every name comes back
unchanged: in the text export and the CSV read as GB18030, and as the same
GB18030 bytes in the prepared pages.

    check_world_names.py VESSA-RUN TEMPLATE WORK-FOLDER
"""
import os
import shutil
import sqlite3
import subprocess
import sys

CUSTOMERS = [
    # name, contact, city
    ("São Paulo Comércio", "João Müller", "São Paulo"),
    ("Müller GmbH", "Jürgen Weiß", "München"),
    ("Ørsted A/S", "Søren Ærø", "Fredericia"),
    ("Đặng Văn Lâm", "Nguyễn Thị Đào", "Hà Nội"),
    ("😀 Smile Co", "Anna 😀 Lee", "深圳"),
    ("华兴贸易有限公司", "张伟", "北京"),
]
PRODUCTS = ["Café crème", "签字笔 (黑)", "Ølkasse", "Bánh mì", "😀 sticker"]


def make_database(path):
    db = sqlite3.connect(path)
    db.executescript(
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(60), contact VARCHAR(30), city VARCHAR(30));"
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, order_date DATE, note VARCHAR(80));"
        "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, product VARCHAR(60), unit VARCHAR(10),"
        " qty INTEGER, price NUMERIC(10,2));")
    line = 0
    for i, (name, contact, city) in enumerate(CUSTOMERS, start=1):
        db.execute("INSERT INTO customers VALUES (?, ?, ?, ?)", (i, name, contact, city))
        db.execute("INSERT INTO orders VALUES (?, ?, '2026-12-01', '')", (i, i))
        for k, product in enumerate(PRODUCTS[: 1 + i % len(PRODUCTS)]):
            line += 1
            db.execute("INSERT INTO order_lines VALUES (?, ?, ?, 'pcs', ?, 9.50)", (line, i, product, k + 1))
    db.commit()
    db.close()


def main():
    run, template, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    db = os.path.join(work, "world.db")
    make_database(db)
    out = os.path.join(work, "out")
    result = subprocess.run(
        [run, "--format", "lhp,txt,csv", template, "Driver=SQLite3;Database=" + db, out,
         "Customers=SELECT id, name, contact, city FROM customers ORDER BY id",
         "Lines=SELECT l.order_id, l.product, l.unit, l.qty, CAST(l.price AS REAL) AS price FROM order_lines l"
         " JOIN orders o ON o.id = l.order_id WHERE o.customer_id = :id ORDER BY l.order_id, l.id"],
        capture_output=True)
    if result.returncode != 0:
        sys.exit("vessa-run failed (%d):\n%s%s" % (result.returncode, result.stdout.decode(errors="replace"),
                                                   result.stderr.decode(errors="replace")))
    base = os.path.join(out, os.path.splitext(os.path.basename(template))[0])
    texts = {}
    for ext in ("txt", "csv"):
        with open(base + "." + ext, "rb") as f:
            texts[ext] = f.read().decode("gb18030")  # strict: every byte sequence must be a character
    with open(base + ".lhp", "rb") as f:
        pages = f.read()
    failures = []
    words = [w for c in CUSTOMERS for w in c] + PRODUCTS
    for word in words:
        for ext, text in texts.items():
            if word not in text:
                failures.append("%r is not in the %s export" % (word, ext))
        if word.encode("gb18030") not in pages:
            failures.append("%r is not in the prepared pages" % word)
    for ext, text in texts.items():
        if "S?o" in text or "\ufffd" in text:
            failures.append("the %s export holds replaced characters" % ext)
    if failures:
        sys.exit("\n".join(failures))
    print("every name came back unchanged in the text export, the CSV and the prepared pages")


if __name__ == "__main__":
    main()
