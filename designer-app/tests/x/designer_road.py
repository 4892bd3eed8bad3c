#!/usr/bin/env python3
"""The report developer's road through the real VessaDesigner program, driven
from outside as a person drives it: the program's own binary started as a
process of its own on an X server of the test's (Xvfb with the openbox window
manager), the mouse and keys of xdotool, windows found by title and stacking
(xdotool search, xprop), the controls inside them from the program's screen
map (VESSA_SCREEN_MAP, platform/ui/QtScreenMap.h), and a picture of the screen
at each stage in <build>/designer-app/shots/road/.

- From nothing: a new project; a SQLite connection made in the connection
  editor (a mistyped database file first: the test says so and makes no
  file); a data source typed as SQL and one drawn in the visual builder over
  two tables with a join; a new report; a title band, a data band bound in
  the band editor, three fields dragged from the field list, a group header
  and a group footer with a sum; a font size changed in the font dialog, a
  frame width of 2.5 px in the inspector; preview; save; quit; the project
  opened again from the recent list; then the main job
  (vessa-run PROJECT.ldr REPORT OUT/) writes a PDF whose text holds every row
  and the group sums, in the faces chosen.
- The sample project: every report opens in the designer (an automatic table
  report in the preview, which is all it has) and previews with rows (the
  font dialog on a 宋体 title starts on that face's stand-in); closed and
  saved with no edit, no template's bytes change; the hand-written SQL of a
  sample source opened in the builder and closed untouched asks nothing.

  designer_road.py --build BUILD_DIR [--shuffle] [unittest arguments]
"""
import argparse
import base64
import glob
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402
from xdrive import DriveError, wait_until  # noqa: E402

BUILD = None
STEP = 60      # seconds for one step of the road on a loaded 2-core machine
OPENING = 120  # seconds for the program to start, or a report to be built

# What the typed data source selects: per customer, the orders and the
# quantity ordered, in city order; the report groups it by city.
TYPED_SQL = ("SELECT c.city, c.name, COUNT(DISTINCT o.id) AS orders, SUM(l.qty) AS qty FROM customers c "
             "JOIN orders o ON o.customer_id = c.id JOIN order_lines l ON l.order_id = o.id "
             "GROUP BY c.city, c.name ORDER BY c.city, c.name")


def decode_project(path):
    """The XML of a project or connection list file (base64 of the text
    XOR-ed with one key byte that depends on its length), as a tree."""
    data = base64.b64decode(b"".join(open(path, "rb").read().split()))
    key = (len(data) + 0x5A) & 0xFF
    text = bytes(b ^ key for b in data).decode("gb18030")
    return ET.fromstring(re.sub(r"^<\?xml[^>]*\?>", "", text.strip()))


class Designer:
    """One run of VessaDesigner on the test's X server."""

    def __init__(self, case, x, home, args=(), name="designer"):
        self.case, self.x = case, x
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "LANG": "C.UTF-8"}
        self.program = xdrive.Program(x, [os.path.join(BUILD, "designer-app", "VessaDesigner"), *args], env=env,
                                      log=os.path.join(case.work, name + ".log"))
        case.designers.append(self)  # ended, and its map kept, by the case even when starting fails
        self.main = self.window("fOstraReportProForm", OPENING)
        # The window manager has framed it: the title is the one X knows.
        try:
            x.wait_window(re.escape("Vessa Reports"))
        except xdrive.DriveError as e:
            raise xdrive.DriveError(f"{e}; the program shows {self.main!r}; {x.describe_windows()}") from None

    # ---- looking
    def map(self):
        return self.program.map()

    def window(self, name, bound=STEP):
        return self.program.wait(lambda m: m.window(name=name), bound, f"the window {name}")

    def gone(self, name, bound=STEP):
        self.program.wait(lambda m: not m.window(name=name), bound, f"the window {name} closing")

    def find(self, what, bound=STEP, **kw):
        """The first entry of the current map that fits kw; waits for it."""
        def look(m):
            window = kw.pop("window_name", None)
            if window is not None:
                w = m.window(name=window)
                if not w:
                    return None
                kw["window"] = w
            e = m.find(**kw)
            kw.pop("window", None)
            if window is not None:
                kw["window_name"] = window
            return e
        return self.program.wait(look, bound, what)

    def item(self, widget_name, text, window_name=None, bound=STEP):
        return self.find(f"the row {text!r} of {widget_name}", bound, kind="item", name=widget_name, text=text,
                         window_name=window_name)

    def stacking(self):
        out = self.x.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).decode()
        return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]

    def above(self, upper, lower):
        order = self.stacking()
        return upper.winid in order and lower.winid in order and order.index(upper.winid) > order.index(lower.winid)

    def shot(self, name):
        self.case.shot(name)

    # ---- doing
    def click(self, e, button=1, double=False, dx=None, dy=None):
        x = e.x + (e.w // 2 if dx is None else dx)
        y = e.y + (e.h // 2 if dy is None else dy)
        self.x.click(x, y, button=button, double=double)

    def type_into(self, e, text):
        """Clicks a line edit, replaces its text by typing, and waits until it
        shows the text."""
        self.click(e)
        self.x.key("ctrl+a")
        self.x.type(text)
        self.program.wait(lambda m: any(w.text == text for w in m.find_all(kind="widget", cls=e.cls)
                                        if (w.x, w.y) == (e.x, e.y)), STEP, f"{text!r} typed")

    def press(self, window_name, text, cls=None):
        """Clicks the button (or tool button) of that text in that window."""
        b = self.find(f"the button {text!r} of {window_name}", kind="widget", text=text, cls=cls,
                      window_name=window_name)
        self.click(b)

    def close_with(self, window_name, text):
        """Clicks the button of that text and waits for the window to go."""
        self.press(window_name, text)
        self.gone(window_name)

    def context_menu(self, widget, menu_name, command):
        self.click(widget, button=3)
        entry = self.find(f"{command!r} in the menu {menu_name}", kind="item", name=menu_name, text=command)
        self.case.assertIn("enabled", entry.state, command)
        self.click(entry)
        self.gone(menu_name)

    def choose_in_combo(self, combo, text):
        self.click(combo, dx=combo.w - 8)
        entry = self.find(f"{text!r} in the list of {combo.name or combo.cls}", kind="item",
                          cls="QComboBoxListView", text=text)
        self.click(entry)
        self.program.wait(lambda m: m.find(kind="widget", name=combo.name, text=text) if combo.name else
                          not m.find(cls="QComboBoxPrivateContainer"), STEP, f"{text!r} chosen")

    def main_menu(self, window_name, menu_text, command, submenu_item=None):
        w = self.window(window_name)
        header = self.find(f"the menu {menu_text}", kind="item", cls="QMenuBar", text=menu_text, window=w)
        self.click(header)
        entry = self.find(f"{command!r} in {menu_text}", kind="item", cls="QMenu", text=command)
        if submenu_item is None:
            self.click(entry)
            return
        self.x.move(*entry.center)
        sub = self.find(f"{submenu_item} in {command}", kind="item", cls="QMenu", text=submenu_item)
        self.click(sub)

    def quit(self):
        self.click(self.find("the close button", kind="widget", name="CloseSystemButton"))
        status = self.program.end(OPENING)
        self.case.assertEqual(status, 0, "VessaDesigner's exit status")


class Case(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vessa-road-")
        self.shots = os.path.join(BUILD, "designer-app", "shots", "road", self.id().split(".")[-1])
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.count = 0
        self.x = xdrive.XServer().__enter__()
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.designers = []
        self.met = []  # faults of the road met on the way, said at the end

    def tearDown(self):
        # A failed road leaves the screen and the last map it saw beside the
        # pictures.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result and any(t is self for t, _ in result.failures + result.errors):
            try:
                self.shot("failed")
                for d in self.designers:
                    if d.program.alive() and os.path.exists(d.program.map_file):
                        shutil.copy(d.program.map_file, os.path.join(self.shots, "failed-map.txt"))
                for log in glob.glob(os.path.join(self.work, "*.log")):
                    shutil.copy(log, self.shots)
            except Exception as e:  # the failure itself is what counts
                print(f"no picture of the failure: {e}", file=sys.stderr)
        for d in self.designers:
            d.program.kill()
        self.x.__exit__(None, None, None)
        if self.met:
            print("\n".join(f"{self.id()}: met: {m}" for m in self.met), file=sys.stderr)
        # What the designer saved stays beside the pictures, for comparing two builds' saves.
        for saved in ("projects", "Sales"):
            if os.path.isdir(os.path.join(self.work, saved)):
                shutil.copytree(os.path.join(self.work, saved), os.path.join(self.shots, "saved", saved),
                                ignore=shutil.ignore_patterns("*.db", "*.localdb"), dirs_exist_ok=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def shot(self, name):
        self.count += 1
        path = os.path.join(self.shots, f"{self.count:02d}-{name}.png")
        self.x.screenshot(os.path.join(BUILD, "designer-app", "vessa-x-screenshot"), path)

    def start(self, args=(), name="designer"):
        return Designer(self, self.x, self.home, args, name)

    # ---- the designer window's tool windows
    def tool_window_up(self, d, name, menu_item):
        """The inspector or the field list on screen above the designer: when
        the window manager has it below (a fault of its own, noted), it is
        switched off and on again from the tool bars menu as a person would."""
        for attempt in range(3):
            m = d.map()
            designer, tool = m.window(name="DesignerForm"), m.window(name=name)
            if tool and designer and d.above(tool, designer):
                return tool
            note = f"{name} not on screen at design start (switched off and on from the menu)"
            if note not in self.met:
                self.met.append(note)
            d.main_menu("DesignerForm", "工具(&T)", "工具栏(&T)", menu_item)
        self.fail(f"{name} never came above the designer window")

    def page(self, d):
        return d.find("the page surface", kind="widget", name="PageView", window_name="DesignerForm")

    def page_object(self, d, name):
        return d.find(f"the object {name} on the page", kind="item", name="PageView", text=name)

    def objects_on_page(self, d):
        return {e.text: e for e in d.map().find_all(kind="item", name="PageView")}

    def insert_band(self, d, kind, page_y):
        """A band of that kind (its radio button's text) from the band tool,
        clicked at page_y of the page; its name."""
        before = set(self.objects_on_page(d))
        d.click(d.find("the band tool", kind="widget", name="OB3", window_name="DesignerForm"))
        page = self.page(d)
        d.x.click(page.x + 300, page.y + page_y)
        d.window("TvrBandTypesForm")
        d.click(d.find(f"the band kind {kind}", kind="widget", cls="QRadioButton", text=kind,
                       window_name="TvrBandTypesForm"))
        d.close_with("TvrBandTypesForm", "确认")
        new = d.program.wait(lambda m: set(e.text for e in m.find_all(kind="item", name="PageView")) - before,
                             STEP, f"the {kind} band on the page")
        return new.pop()

    def insert_text(self, d, band, x1, x2, text):
        """A text object drawn over a band from page x1 to x2, its text typed
        into the editor that opens; the object's name."""
        before = set(self.objects_on_page(d))
        d.click(d.find("the text object tool", kind="widget", name="OB2", window_name="DesignerForm"))
        page = self.page(d)
        self.x.drag(page.x + x1, band.y + 2, page.x + x2, band.y + band.h - 2)
        d.window("TvrEditorForm")
        d.click(d.find("the text box", kind="widget", name="M1", window_name="TvrEditorForm"))
        self.x.type(text)
        d.program.wait(lambda m: m.find(kind="widget", name="M1", text=text), STEP, "the text typed")
        d.click(d.find("OK", kind="widget", name="OkBtn", window_name="TvrEditorForm"))
        d.gone("TvrEditorForm")
        new = d.program.wait(lambda m: set(e.text for e in m.find_all(kind="item", name="PageView")) - before,
                             STEP, "the text object on the page")
        return new.pop()

    def inspector_row(self, d, prop):
        """Makes the inspector's row of that property current (a click on a
        row shown, then the arrow keys), and returns it."""
        row = lambda m: m.find(kind="item", name="PaintBox1", text=lambda t: t.startswith(prop + "="))
        m = d.map()
        if not row(m):
            rows = m.find_all(kind="item", name="PaintBox1")
            self.assertTrue(rows, "the inspector shows no row")
            d.click(rows[0], dx=20)
            names = [r.text.split("=")[0] for r in rows]
            for _ in range(80):
                m = d.map()
                current = m.find(kind="item", name="PaintBox1", state="current")
                if current and current.text.startswith(prop + "="):
                    break
                self.x.key("Down" if not current or current.text.split("=")[0].lower() < prop.lower() else "Up")
        d.click(d.program.wait(row, STEP, f"the inspector's {prop} row"), dx=90)
        return d.program.wait(lambda m: m.find(kind="item", name="PaintBox1", state="current",
                                               text=lambda t: t.startswith(prop + "=")), STEP, f"{prop} current")


class FromNothing(Case):
    def test_a_project_from_nothing_to_the_main_jobs_pdf(self):
        db = os.path.join(self.work, "sales.db")
        shutil.copy(os.path.join(BUILD, "samples", "sales.db"), db)
        projects = os.path.join(self.work, "projects")
        os.makedirs(projects)
        d = self.start()
        self.shot("main-window")

        # ---- a new project
        d.click(d.find("the new-project button", kind="widget", cls="QToolButton", text="新建项目"))
        d.window("fNewProject")
        d.type_into(d.find("the project name", kind="widget", name="Edit1", window_name="fNewProject"), "Road")
        d.click(d.find("the folder button", kind="widget", name="Button1", window_name="fNewProject"))
        d.window("QFileDialog")
        d.type_into(d.find("the folder box", kind="widget", name="fileNameEdit", window_name="QFileDialog"), projects)
        # The completer's list, when it came, goes first.
        if d.map().find(kind="window", cls="QListView"):
            self.x.key("Escape")
        def choose_folder(m):
            if not m.window(name="QFileDialog"):
                return True
            b = m.find(kind="widget", cls="QPushButton", text="&Choose")
            if b:
                d.click(b)
            return False
        d.program.wait(choose_folder, STEP, "the folder chosen")
        d.type_into(d.find("the description", kind="widget", name="Edit3", window_name="fNewProject"), "Road test")
        self.shot("new-project")
        d.close_with("fNewProject", "确定")
        project = os.path.join(projects, "Road", "Road.ldr")
        wait_until(lambda: os.path.isfile(project), STEP, f"{project} made")

        # ---- the connection: a mistyped file first, then the database
        d.click(d.item("TreeView", "数据库集合"))
        lst = d.find("the connection list", kind="widget", name="DataBaseListView")
        d.context_menu(lst, "ListDataBaseMenu", "新增数据库连接")
        d.window("ConnEditForm")
        d.type_into(d.find("the name", kind="widget", name="NameEdit", window_name="ConnEditForm"), "sales")
        d.type_into(d.find("the display name", kind="widget", name="DisplayEdit", window_name="ConnEditForm"), "Sales")
        string_edit = d.find("the string box", kind="widget", name="StringEdit", window_name="ConnEditForm")
        builders = [b for b in d.map().find_all(kind="widget", cls="QPushButton", text="设置...")
                    if abs(b.y - string_edit.y) < 6]
        d.click(builders[0])
        d.window("ConnStringBuilder")
        m = d.map()
        label = m.find(kind="widget", cls="QLabel", text="数据库(&B)")
        database_edit = [e for e in m.find_all(kind="widget", cls="QLineEdit", window=m.window(name="ConnStringBuilder"))
                         if abs(e.y - label.y) < 4][0]
        d.choose_in_combo(d.find("the driver box", kind="widget", name="DriverCB"), "SQLite3")
        missing = os.path.join(self.work, "mistyped.db")
        d.type_into(database_edit, missing)
        d.press("ConnStringBuilder", "测试连接(&T)")
        box = d.find("the test's answer", kind="widget", name="qt_msgbox_label")
        self.shot("connection-test-mistyped")
        self.assertIn("测试连接失败", box.text)
        self.assertFalse(os.path.exists(missing), "the test made the mistyped database file")
        self.x.key("Return")
        d.program.wait(lambda m: not m.find(name="qt_msgbox_label"), STEP, "the answer closing")
        d.type_into(database_edit, db)
        d.press("ConnStringBuilder", "测试连接(&T)")
        box = d.find("the test's answer", kind="widget", name="qt_msgbox_label")
        self.shot("connection-test")
        self.assertIn("测试连接成功", box.text)
        self.x.key("Return")
        d.program.wait(lambda m: not m.find(name="qt_msgbox_label"), STEP, "the answer closing")
        d.close_with("ConnStringBuilder", "确定")
        self.shot("connection-editor")
        d.close_with("ConnEditForm", "确定")
        d.item("DataBaseListView", "sales")

        # ---- a data source typed as SQL
        def new_source(name, display, visual):
            d.click(d.item("TreeView", "数据源集合"))
            lst = d.find("the data source list", kind="widget", name="DatsSourceListView")
            d.context_menu(lst, "ListDataMenu", "新建数据源")
            d.window("fNewDataSource")
            d.choose_in_combo(d.find("the kind", kind="widget", name="DataSourceTypeBox"), "SQL语句")
            d.type_into(d.find("the name", kind="widget", name="SourceNameEdit"), name)
            d.type_into(d.find("the remark", kind="widget", name="DisplayNameEdit"), display)
            d.choose_in_combo(d.find("the connection", kind="widget", name="ConnectionBox"), "Sales")
            if visual:
                d.click(d.find("the visual box", kind="widget", name="VisibleSQLBox"), dx=8)
                d.find("the visual box checked", kind="widget", name="VisibleSQLBox", state="checked")
            self.shot(f"new-source-{name}")
            d.close_with("fNewDataSource", "确定")
            return d.window("QueryDesignerForm")

        new_source("CustomerQty", "Customer quantities", False)
        memo = d.find("the SQL text", kind="widget", name="EditSQLMemo")
        d.click(memo, dx=4, dy=4)
        self.x.type(TYPED_SQL)
        self.shot("sql-typed")
        d.press("QueryDesignerForm", "保存")
        d.close_with("QueryDesignerForm", "关闭")

        # ---- a data source drawn in the visual builder: two tables, a join
        new_source("CustOrders", "Customer orders", True)
        area = d.find("the design area", kind="widget", cls="TOstraQBArea")
        for table, dx in (("customers", 10), ("orders", 230)):
            row = d.item("lsbTables", table)
            self.x.drag(*row.center, area.x + dx + 60, area.y + 20)
            d.find(f"the {table} window", kind="widget", name="TableWindow", text=table)
        def column(table, name):
            m = d.map()
            w = m.find(kind="widget", name="TableWindow", text=table)
            return m.find(kind="item", cls="TOstraQBLbx", text=name, within=w)
        self.x.drag(*column("orders", "customer_id").center, *column("customers", "id").center)
        for table, name in (("customers", "city"), ("customers", "name"), ("orders", "id"), ("orders", "order_date")):
            c = column(table, name)
            d.click(c, dx=8)
        d.program.wait(lambda m: len(m.find_all(kind="item", cls="QTreeWidget", text="orders.order_date")) > 0 or
                       len(m.find_all(kind="item", text="orders.order_date")) > 0, STEP, "the chosen fields listed")
        self.shot("visual-builder")
        d.press("QueryDesignerForm", "查看SQL语句")
        d.window("fShowSQLForm")
        self.shot("visual-builder-sql")
        d.close_with("fShowSQLForm", "确定")
        d.press("QueryDesignerForm", "保存")
        d.close_with("QueryDesignerForm", "关闭")

        # ---- a new report over both sources, to the designer
        d.click(d.item("TreeView", "报表集合"))
        d.context_menu(d.find("the report list", kind="widget", name="RepListView"), "ListRepMenu", "新增报表")
        d.window("fNewReport")
        d.type_into(d.find("the report name", kind="widget", name="reportname"), "CityTotals")
        d.type_into(d.find("the remark", kind="widget", name="reportdesc"), "City totals")
        d.press("fNewReport", "指定数据源")
        d.window("fSelDataSource")
        for source in ("Customer quantities", "Customer orders"):
            d.click(d.item("CheckListBox1", source), dx=9)
            d.find(f"{source} checked", kind="item", name="CheckListBox1", text=source, state="checked")
        d.close_with("fSelDataSource", "确定")
        self.shot("new-report")
        d.close_with("fNewReport", "确定")
        d.window("DesignerForm", OPENING)
        self.shot("designer")
        self.design(d)

        # ---- save the project, quit, open it again from the recent list
        d.click(d.find("the save button", kind="widget", cls="QToolButton", text="保存项目", window_name="fOstraReportProForm"))
        d.find("the save button disabled", kind="widget", cls="QToolButton", text="保存项目", state="disabled")
        d.quit()
        sources = {s.get("SourceName"): s for s in decode_project(project).iter("DataSource")}
        visual_sql = base64.b64decode(sources["CustOrders"].find("SourceDesc").text).decode("gb18030")
        self.assertEqual(sources["CustOrders"].get("VisibleSQL"), "True")
        self.assertRegex(visual_sql, r"(?s)customers.*orders.*orders\.customer_id\s*=\s*customers\.id")

        d = self.start(name="designer-again")
        d.main_menu("fOstraReportProForm", "项目管理", "最近打开项目", lambda t: t.endswith(project))
        d.program.wait(lambda m: project.rsplit(".", 1)[0] in m.window(name="fOstraReportProForm").text, STEP,
                       "the project opened from the recent list")
        d.click(d.item("TreeView", "报表集合"))
        d.click(d.item("RepListView", "CityTotals"))
        self.shot("reopened")
        # Previewed from the list, over the connection the project keeps.
        d.click(d.find("the preview button", kind="widget", cls="QToolButton", text="报表输出预览"))
        d.program.wait(lambda m: m.window(cls="TQtPreviewForm"), OPENING, "the preview after reopening")
        self.shot("reopened-preview")
        self.x.key("Escape")
        d.program.wait(lambda m: not m.window(cls="TQtPreviewForm"), STEP, "the preview closing")
        # Designed again: the field list comes back where it was left.
        d.click(d.item("RepListView", "CityTotals"), double=True)
        d.window("DesignerForm", OPENING)
        fields = self.tool_window_up(d, "InsFieldsForm", "插入数据字段")
        self.shot("reopened-designer")
        self.assertLessEqual(abs(fields.x - self.field_list_at[0]) + abs(fields.y - self.field_list_at[1]), 40,
                             f"the field list at {fields.x},{fields.y}, left at {self.field_list_at}")
        d.click(d.find("the close button", kind="widget", name="ExitB", window_name="DesignerForm"))
        d.gone("DesignerForm")
        d.main_menu("fOstraReportProForm", "项目管理", "保存项目")
        d.find("the save button disabled", kind="widget", cls="QToolButton", text="保存项目", state="disabled")
        d.quit()

        # ---- the main job on the saved project
        out = os.path.join(self.work, "out")
        run = subprocess.run([os.path.join(BUILD, "tool", "vessa-run"), project, "CityTotals", out],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=OPENING)
        self.assertEqual(run.returncode, 0, run.stdout.decode(errors="replace"))
        pdf = os.path.join(out, "CityTotals.pdf")
        self.assertTrue(os.path.isfile(pdf), os.listdir(out))
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True).stdout.decode()
        lines = text.splitlines()
        with sqlite3.connect(db) as c:
            rows = c.execute(TYPED_SQL).fetchall()
        self.assertEqual(len(rows), 12)
        for city, name, orders, qty in rows:
            self.assertTrue(any(name in line and re.search(rf"\b{orders}\b.*\b{qty}\b", line) for line in lines),
                            f"no line holds {name} {orders} {qty}:\n{text}")
        for city in sorted({r[0] for r in rows}):
            total = sum(r[3] for r in rows if r[0] == city)
            self.assertTrue(any(city in line for line in lines), f"no group header {city}")
            self.assertIn(f"Total {total}", text, f"the sum of {city}")
        fonts = subprocess.run(["pdffonts", pdf], stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()[2:]
        faces = {f.split()[0].split("+")[-1] for f in fonts if f.strip()}
        self.assertIn("LiberationSans-Bold", faces, "the title's Arial, bold")
        self.assertIn("LiberationSans", faces, "the fields' Arial")
        others = faces - {"LiberationSans", "LiberationSans-Bold"}
        self.assertTrue(all(re.search("UMing|ZenHei|WenQuanYi", f) for f in others),
                        f"faces beyond Arial's and the Chinese stand-in: {others}")
        shutil.copy(pdf, self.shots)
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-l", "2", pdf, os.path.join(self.shots, "zz-pdf")], check=True)

    def design(self, d):
        """The report's page in the designer, to a saved template."""
        inspector = self.tool_window_up(d, "InspForm", "对象查看器(&I)")
        fields = self.tool_window_up(d, "InsFieldsForm", "插入数据字段")
        # The field list clear of the tool bars and the page, by its caption.
        strip = d.find("the field list's caption", kind="widget", name="CaptionStrip", window_name="InsFieldsForm")
        page = self.page(d)
        if fields.x < page.x + page.w:
            self.x.drag(strip.x + 30, strip.y + strip.h // 2, 1000, 560)
            d.program.wait(lambda m: m.window(name="InsFieldsForm").x > page.x + page.w - 40, STEP,
                           "the field list moved")
        fields = d.window("InsFieldsForm")
        self.field_list_at = (fields.x, fields.y)
        self.shot("designer-tool-windows")

        title = self.insert_band(d, "报表标题", 20)
        # Tall enough for a large title: its height in the inspector.
        d.click(self.page_object(d, title), dx=700)
        self.inspector_row(d, "Height")
        self.x.key("ctrl+a")
        self.x.type("44")
        self.x.key("Return")
        d.find("the title band's height", kind="item", name="PaintBox1", text="Height=44")
        d.program.wait(lambda m: m.find(kind="item", name="PageView", text=title, where=lambda e: e.h >= 40), STEP,
                       "the title band taller on the page")
        header = self.insert_band(d, "分组头", 80)
        d.window("TvrGroupEditorForm")
        d.click(d.find("the condition", kind="widget", name="Edit1", window_name="TvrGroupEditorForm"))
        self.x.type('[CustomerData.vessa_CustomerQty."city"]')
        self.shot("group-editor")
        d.close_with("TvrGroupEditorForm", "确认")
        data = self.insert_band(d, "主项数据", 130)
        d.window("TvrBandEditorForm")
        d.click(d.item("LB1", "CustomerData.vessa_CustomerQty"))
        self.shot("band-editor")
        d.close_with("TvrBandEditorForm", "确认")
        footer = self.insert_band(d, "分组脚", 180)

        # The band editor opened again on the bound band shows its source.
        d.click(self.page_object(d, data), double=True, dx=700)
        d.window("TvrBandEditorForm")
        d.find("the band's own source chosen", kind="item", name="LB1", text="CustomerData.vessa_CustomerQty",
               state="current")
        d.close_with("TvrBandEditorForm", "取消")
        # A double click on the group header then opens the group editor.
        d.click(self.page_object(d, header), double=True, dx=700)
        d.window("TvrGroupEditorForm")
        d.close_with("TvrGroupEditorForm", "取消")

        # Fields dragged from the field list: the city into the group
        # header, three into the data band.
        d.click(d.item("DatasetsLB", "CustomerData.vessa_CustomerQty"))
        d.item("FieldsLB", "qty")
        objects = self.objects_on_page(d)
        for field, band, x in (("city", header, 20), ("name", data, 20), ("orders", data, 300), ("qty", data, 500)):
            before = set(self.objects_on_page(d))
            source = d.item("FieldsLB", field)
            b = self.page_object(d, band)
            self.x.drag(*source.center, page.x + x + 10, b.y + 4)
            made = d.program.wait(lambda m: set(e.text for e in m.find_all(kind="item", name="PageView")) - before,
                                  STEP, f"the field {field} dropped").pop()
            if field == "name":
                # Wide enough for the longest name: its right edge dragged.
                o = self.page_object(d, made)
                self.x.drag(o.x + o.w - 1, o.y + o.h // 2, o.x + o.w + 150, o.y + o.h // 2)
                d.program.wait(lambda m: m.find(kind="item", name="PageView", text=made, where=lambda e: e.w >= o.w + 140),
                               STEP, "the name field widened")
        self.shot("fields-dropped")

        # The title, in a larger bold face from the font dialog.
        self.insert_text(d, self.page_object(d, title), 20, 500, "Orders by city")
        self.inspector_row(d, "Font")
        d.click(d.find("the font editor button", kind="widget", name="EditBtn", window_name="InspForm"))
        d.window("FontDialog1")
        m = d.map()
        dialog = m.window(name="FontDialog1")
        face = m.find_all(kind="widget", cls="QLineEdit", window=dialog)[0]
        self.assertEqual(face.text, "Liberation Sans", "the dialog starts on Arial's face")
        for text in ("16", "Bold"):
            d.click(d.find(f"{text} in the font dialog", kind="item", cls="QFontListView", text=text,
                           window_name="FontDialog1"))
        d.program.wait(lambda m: m.find(kind="widget", cls="QLineEdit", text="16", window=m.window(name="FontDialog1")),
                       STEP, "16 chosen")
        self.shot("font-dialog")
        d.close_with("FontDialog1", "OK")

        # The group footer's sum, framed 2.5 pixels wide.
        self.insert_text(d, self.page_object(d, footer), 300, 700,
                         'Total [SUM([CustomerData.vessa_CustomerQty."qty"])]')
        d.click(d.find("all frame lines", kind="widget", name="OstraB5", window_name="DesignerForm"))
        self.inspector_row(d, "FrameWidth")
        self.x.key("ctrl+a")
        self.x.type("2.5")
        self.x.key("Return")
        d.find("FrameWidth 2.50", kind="item", name="PaintBox1", text="FrameWidth=2.50")
        self.shot("frame-width")

        # Preview, then save and close.
        d.click(d.find("the preview button", kind="widget", name="FileBtn4", window_name="DesignerForm"))
        preview = d.program.wait(lambda m: m.window(cls="TQtPreviewForm"), OPENING, "the preview")
        self.shot("preview")
        self.x.key("Escape")
        d.program.wait(lambda m: not m.window(cls="TQtPreviewForm"), STEP, "the preview closing")
        template = os.path.join(self.work, "projects", "Road", "reports", "CityTotals.lrf")
        before = os.stat(template).st_mtime_ns
        d.click(d.find("the save button", kind="widget", name="FileBtn3", window_name="DesignerForm"))
        d.find("the save button disabled", kind="widget", name="FileBtn3", state="disabled")
        self.assertNotEqual(os.stat(template).st_mtime_ns, before, "the template written")
        d.click(d.find("the close button", kind="widget", name="ExitB", window_name="DesignerForm"))
        d.gone("DesignerForm")


class SampleProject(Case):
    def test_every_sample_report_opens_previews_and_keeps_its_bytes(self):
        sample = os.path.join(BUILD, "samples", "server")
        project_dir = os.path.join(self.work, "Sales")
        shutil.copytree(sample, project_dir)
        project = os.path.join(project_dir, "Sales.ldr")
        before = {f: open(os.path.join(project_dir, "reports", f), "rb").read()
                  for f in os.listdir(os.path.join(project_dir, "reports"))}
        d = self.start([project], name="designer-sample")
        self.shot("sample-project")
        reports = [(r.get("Name"), r.get("Type")) for r in decode_project(project).iter("Report")]
        self.assertEqual(len(reports), 3)
        d.click(d.item("TreeView", "报表集合"))
        for name, kind in reports:
            d.click(d.item("RepListView", name))
            if kind == "0":
                d.click(d.item("RepListView", name), double=True)
                d.window("DesignerForm", OPENING)
                self.shot(f"design-{name}")
                if name == "OrdersByCustomer":
                    self.font_dialog_on_the_title(d)
                d.click(d.find("the preview button", kind="widget", name="FileBtn4", window_name="DesignerForm"))
            else:
                # An automatic table report has no page to design: its
                # preview from the main window is all of it.
                d.click(d.find("the preview button", kind="widget", cls="QToolButton", text="报表输出预览"))
                # Its parameter is asked once, with the project's value.
                asked = 0
                while True:
                    m = d.program.wait(lambda m: (m.window(cls="TQtPreviewForm") or m.window(name="fWriteParamValue"))
                                       and m, OPENING, f"the preview of {name}")
                    if m.window(cls="TQtPreviewForm"):
                        break
                    asked += 1
                    self.assertLessEqual(asked, 1, f"the parameter of {name} asked again")
                    self.shot(f"parameters-{name}")
                    d.close_with("fWriteParamValue", "确定")
                self.assertEqual(asked, 1, f"the parameter of {name}")
            preview = d.program.wait(lambda m: m.window(cls="TQtPreviewForm"), OPENING, f"the preview of {name}")
            status = d.program.wait(lambda m: m.find(kind="widget", within=m.window(cls="TQtPreviewForm"),
                                                     cls="QLabel", text=lambda t: re.match(r"页 \d+/\d+", t)),
                                    OPENING, f"the page count of {name}")
            pages = int(status.text.split("/")[1])
            self.assertGreaterEqual(pages, 1, name)
            self.shot(f"preview-{name}")
            self.x.key("Escape")
            d.program.wait(lambda m: not m.window(cls="TQtPreviewForm"), STEP, "the preview closing")
            if kind == "0":
                d.click(d.find("the close button", kind="widget", name="ExitB", window_name="DesignerForm"))
                # Nothing was changed: the designer closes without a question.
                d.gone("DesignerForm")
        # The hand-written SQL of a sample source, opened in the builder and
        # closed untouched, asks nothing and stays as it was.
        d.click(d.item("TreeView", "数据源集合"))
        d.click(d.item("DatsSourceListView", "Orders"))
        d.click(d.item("DatsSourceListView", "Orders"), double=True)
        d.window("QueryDesignerForm")
        self.shot("sample-source-sql")
        d.close_with("QueryDesignerForm", "关闭")
        self.assertFalse(d.map().find(name="qt_msgbox_label"), "a question after closing an untouched source")
        d.main_menu("fOstraReportProForm", "项目管理", "保存项目")
        d.quit()
        for f, data in before.items():
            self.assertEqual(open(os.path.join(project_dir, "reports", f), "rb").read(), data, f"{f} changed")
        sources = {s.get("SourceName"): s for s in decode_project(project).iter("DataSource")}
        original = {s.get("SourceName"): s for s in decode_project(os.path.join(sample, "Sales.ldr")).iter("DataSource")}
        for name, s in original.items():
            self.assertEqual(sources[name].find("SourceDesc").text, s.find("SourceDesc").text, f"the SQL of {name}")


    def font_dialog_on_the_title(self, d):
        """The font dialog on the report's title (宋体) starts on that face's
        stand-in, at its size; cancelled, it changes nothing."""
        self.tool_window_up(d, "InspForm", "对象查看器(&I)")
        title = min((e for e in self.objects_on_page(d).values() if "object" in e.state), key=lambda e: (e.y, e.x))
        d.click(title)
        d.find("the title selected", kind="item", name="PageView", text=title.text, state="selected")
        self.inspector_row(d, "Font")
        d.click(d.find("the font editor button", kind="widget", name="EditBtn", window_name="InspForm"))
        d.window("FontDialog1")
        m = d.map()
        dialog = m.window(name="FontDialog1")
        face, _, size = m.find_all(kind="widget", cls="QLineEdit", window=dialog)[:3]
        self.shot("font-dialog-songti")
        self.assertNotIn(face.text, ("", "Sans Serif"), "the dialog's face for 宋体")
        self.assertEqual(size.text, "10")
        d.close_with("FontDialog1", "Cancel")


def main():
    global BUILD
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build", required=True)
    parser.add_argument("--shuffle", action="store_true")
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    suite = unittest.TestLoader().loadTestsFromModule(sys.modules[__name__])
    tests = [t for group in suite for t in group]
    if args.shuffle:
        seed = random.randrange(1 << 30)
        print(f"tests shuffled with seed {seed}", file=sys.stderr)
        random.Random(seed).shuffle(tests)
    if rest:
        tests = [t for t in tests if any(r in t.id() for r in rest)]
    result = unittest.TextTestRunner(verbosity=2).run(unittest.TestSuite(tests))
    sys.exit(0 if result.wasSuccessful() and result.testsRun else 1)


if __name__ == "__main__":
    main()
