#!/usr/bin/env python3
# Writes two XML data packets the way the report server does, independently
# of our own writer: orders.xml (master) and lines.xml (detail), in GB2312.
# Usage: make_packets.py FOLDER
import sys

def esc(v):
    return (v.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
             .replace(">", "&gt;").replace("'", "&apos;"))

def field(name, kind, width=None):
    if kind == "string":
        return '<FIELD attrname="%s" fieldtype="string"  width="%d"  displayname=""/>' % (name, width)
    return '<FIELD attrname="%s" fieldtype="%s"  displayname=""/>' % (name, kind)

def packet(fields, rows):
    out = '<?xml version="1.0" encoding="GB2312" standalone="yes"?><DATAPACKET Version="2.0">'
    out += "<METADATA><FIELDS>" + "".join(fields) + "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    for r in rows:
        out += "<ROW" + "".join(' %s="%s"' % (k, esc(v)) for k, v in r) + "></ROW>\r\n"
    return (out + "</ROWDATA></DATAPACKET>").encode("gb2312")

folder = sys.argv[1]
with open(folder + "/orders.xml", "wb") as f:
    f.write(packet(
        [field("id", "i4"), field("customer", "string", 20), field("total", "r8"),
         field("placed", "datetime"), field("due", "date")],
        [[("id", "1"), ("customer", "北京公司"), ("total", "12.5"), ("placed", "2004-05-11T10:20:30"),
          ("due", "2004-06-01T00:00:00")],
         [("id", "2"), ("customer", 'A & "B" <x>'), ("total", ""), ("placed", "")],  # due missing: Null
         [("id", "3"), ("customer", ""), ("total", "-0.25"), ("placed", "2004-05-12T00:00:00"),
          ("due", "2004-07-01T00:00:00")]]))
with open(folder + "/lines.xml", "wb") as f:
    f.write(packet(
        [field("order_id", "i4"), field("product", "string", 10), field("qty", "i4")],
        [[("order_id", "1"), ("product", "笔"), ("qty", "3")],
         [("order_id", "2"), ("product", "纸"), ("qty", "1")],
         [("order_id", "1"), ("product", "墨"), ("qty", "7")],
         [("order_id", "3"), ("product", "it's"), ("qty", "2")]]))
