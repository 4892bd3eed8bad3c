// make-sample-templates: writes the bundled sample report templates with our
// own template writer, and beside each a ".queries" file of the named queries
// (NAME=SELECT ...) that the main job runs over the sample database:
//   orders-by-customer  a list with a group per customer and totals
//   customer-orders     customers with their order lines (master and detail)
//   order-lines         every order line, two passes, "page N of M"
//   order-status        orders with check boxes of their Boolean "paid" field,
//                       rounded rectangles and shapes
//   order-receipts      every order with its number as a barcode and its
//                       amount in a money grid under the place names
//   sales-by-month      a cross-tab of the sales by city and customer (rows,
//                       with a subtotal per city) and month (columns)
//   customer-period     a dialog page (a date range and a customer picked
//                       from a lookup list) whose own query takes the chosen
//                       values as bound parameters
//   amounts-by-customer the amounts of every customer, and two charts of the
//                       five largest with the rest summed as "other"
//   customer-letters    a letter of formatted text to every customer, with
//                       the customer's fields in it, and an OLE object
//
//   make-sample-templates <folder>
#include <cstdio>
#include <fstream>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TvrCrossView.h"
#include "engine/EngineState.h"
#include "engine/ValueFormatting.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrDBLookupControl.h"
#include "objects/TvrDialogControls.h"
#include "objects/TvrChartView.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ModalResult.h"
#include "samples/SampleObjects.h"

using namespace vr;
using namespace vr::samples;

namespace {

// Saves `r` as <stem>.lrf in `folder` and writes its queries beside it.
void Save(TvrReport& r, const AnsiString& folder, const char* stem, std::initializer_list<const char*> queries) {
  r.SaveToFile(folder + stem + ".lrf");
  std::ofstream out(DiskPathForCreate(folder + stem + ".queries"), std::ios::binary);
  for (const char* l : queries) out << l << "\n";
}

void OrdersByCustomer(const AnsiString& folder) {
  TvrReport r(nullptr);
  OrdersByCustomerPage(r, "Orders");
  Save(r, folder, "orders-by-customer",
       {"Orders=SELECT o.id, c.name AS customer, o.order_date, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
        "FROM orders o JOIN customers c ON c.id = o.customer_id JOIN order_lines l ON l.order_id = o.id "
        "GROUP BY o.id, c.name, o.order_date ORDER BY c.name, o.id"});
}

void CustomerOrders(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户订单明细");
  TvrPage& p = TitledPage(r, 40, "客户订单明细 Customer order lines");
  Band(p, btMasterData, 80, 24, "Customers");
  Text(p, 0, 82, 420, 20, "[Customers.\"name\"] ([Customers.\"city\"])", true, 2);
  Text(p, 420, 82, 298, 20, "联系人 [Customers.\"contact\"]", false, 2);
  Band(p, btDetailData, 120, 20, "Lines");
  Text(p, 20, 120, 80, 20, "[Lines.\"order_id\"]");
  Text(p, 100, 120, 300, 20, "[Lines.\"product\"]");
  Text(p, 400, 120, 120, 20, "[Lines.\"qty\"] [Lines.\"unit\"]");
  auto* price = Text(p, 520, 120, 198, 20, "[Lines.\"price\" #N#,##0.00]");
  price->Alignment = 1;
  EndPage(p);
  Save(r, folder, "customer-orders",
       {"Customers=SELECT id, name, contact, city FROM customers ORDER BY id",
        "Lines=SELECT l.order_id, l.product, l.unit, l.qty, CAST(l.price AS REAL) AS price FROM order_lines l "
        "JOIN orders o ON o.id = l.order_id WHERE o.customer_id = :id ORDER BY l.order_id, l.id"});
}

void OrderLines(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("订单行");
  r.DoublePassReport = 0xFFFF;
  TvrPage& p = TitledPage(r, 30, "全部订单行 All order lines");
  Band(p, btMasterData, 60, 20, "Lines");
  Text(p, 0, 60, 80, 20, "[Lines.\"id\"]");
  Text(p, 80, 60, 80, 20, "[Lines.\"order_id\"]");
  Text(p, 160, 60, 320, 20, "[Lines.\"product\"]");
  auto* amount = Text(p, 520, 60, 198, 20, "[Lines.\"amount\" #N#,##0.00]");
  amount->Alignment = 1;
  EndPage(p, "第 [PAGE#] 页，共 [TOTALPAGES] 页 / Page [PAGE#] of [TOTALPAGES]");
  Save(r, folder, "order-lines",
       {"Lines=SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines ORDER BY id"});
}

TvrShapeView* Shape(TvrPage& page, int left, int top, int width, int height, uint8_t shape, TColor fill) {
  auto* s = Place<TvrShapeView>(page, "Shape", left, top, width, height);
  s->ShapeType = shape;
  s->FillColor = fill;
  s->FrameColor = clNavy;
  s->FrameWidth = 2;
  return s;
}

TvrRoundRectView* RoundRect(TvrPage& page, int left, int top, int width, int height, const char* utf8) {
  auto* r = Place<TvrRoundRectView>(page, "RoundRect", left, top, width, height);
  r->Memo.Add(Utf8ToCp936(utf8));
  r->Font.Name = Utf8ToCp936("宋体");
  r->Font.Size = 10;
  r->Font.Style = fsBold;
  return r;
}

TvrCheckBoxView* CheckBox(TvrPage& page, int left, int top, const char* field, uint8_t style, TColor color) {
  auto* c = Place<TvrCheckBoxView>(page, "Check", left, top, 18, 18);
  c->Memo.Add(field);
  c->CheckStyle = style;
  c->CheckColor = color;
  c->FrameWidth = 1;
  return c;
}

void OrderStatus(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("订单付款状态");
  TvrPage& p = r.Pages.Add();
  Band(p, btPageHeader, 20, 90);
  // A title on a gradient, with a small emblem of shapes beside it.
  auto* title = RoundRect(p, 0, 24, 600, 40, "订单付款状态 Order payment status");
  title->SetPropertyValue("Gradient", Variant(true));
  title->SetPropertyValue("Style", Variant(gsHorizontal));
  title->FillColor = 0xFFF0E0;
  title->ShadowColor = 0xC08040;
  title->Alignment = alMiddle;
  Shape(p, 620, 24, 40, 40, skEllipse, clYellow);
  Shape(p, 670, 24, 44, 40, skTriangle, 0xC0C0FF);
  Shape(p, 0, 70, 718, 2, skDiagonal2, clNone);
  Text(p, 0, 80, 100, 20, "订单号 Order", true);
  Text(p, 100, 80, 260, 20, "客户 Customer", true);
  Text(p, 360, 80, 120, 20, "日期 Date", true);
  Text(p, 480, 80, 140, 20, "金额 Amount", true)->Alignment = 1;
  Text(p, 630, 80, 88, 20, "已付 Paid", true);
  Band(p, btMasterData, 120, 22, "Orders");
  Text(p, 0, 121, 100, 20, "[Orders.\"id\"]");
  Text(p, 100, 121, 260, 20, "[Orders.\"customer\"]");
  Text(p, 360, 121, 120, 20, "[Orders.\"order_date\"]");
  Text(p, 480, 121, 140, 20, "[Orders.\"amount\" #N#,##0.00]")->Alignment = 1;
  CheckBox(p, 650, 122, "[Orders.\"paid\"]", csCheck, clGreen);
  Band(p, btReportSummary, 160, 50);
  auto* total = RoundRect(p, 320, 164, 398, 36, "合计 Total: [SUM([Orders.\"amount\"]) #N#,##0.00]");
  total->Alignment = alRight | alMiddle;
  total->FillColor = 0xE0FFFF;
  total->GapX = 8;
  Shape(p, 0, 170, 300, 24, skRoundRectangle, 0xF0F0F0);
  Text(p, 8, 172, 290, 20, "未付款的订单没有勾 / unpaid orders: no tick");
  EndPage(p);
  Save(r, folder, "order-status",
       {"Orders=SELECT o.id, c.name AS customer, o.order_date, o.paid, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
        "FROM orders o JOIN customers c ON c.id = o.customer_id JOIN order_lines l ON l.order_id = o.id "
        "WHERE o.id <= 60 GROUP BY o.id, c.name, o.order_date, o.paid ORDER BY o.id"});
}

// A money grid of the default twelve cells; `title` shows the place names.
TOstraMoneyView* MoneyGrid(TvrPage& page, int left, int top, int width, int height, const char* text, bool title) {
  auto* m = Place<TOstraMoneyView>(page, "MoneyMemo", left, top, width, height);
  if (*text) m->Memo.Add(text);
  m->Font.Name = Utf8ToCp936("宋体");
  m->Font.Size = 10;
  m->FrameTyp = frAll;
  m->IsTitle = title;
  return m;
}

void OrderReceipts(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("订单回执");
  TvrPage& p = TitledPage(r, 56, "订单回执 Order receipts");
  Text(p, 0, 54, 110, 20, "订单号 Order", true);
  Text(p, 110, 54, 150, 20, "客户 Customer", true);
  Text(p, 260, 54, 270, 20, "条码 Barcode", true);
  MoneyGrid(p, 568, 52, 150, 22, "", true);
  Band(p, btMasterData, 100, 72, "Orders");
  Text(p, 0, 104, 110, 20, "[Orders.\"order_no\"]");
  Text(p, 110, 104, 150, 20, "[Orders.\"customer\"]");
  // The symbol's own length sets the barcode's width (about 270 pixels):
  // it ends before the money grid.
  auto* bar = Place<TvrBarCodeView>(p, "Bar", 260, 104, 200, 62);
  bar->Memo.Clear();
  bar->Memo.Add("[Orders.\"order_no\"]");
  bar->BarType = bcCode128B;
  bar->CalcCheckSum = false;
  bar->Zoom = 2;
  MoneyGrid(p, 568, 104, 150, 22, "[Orders.\"amount\"]", false);
  EndPage(p);
  Save(r, folder, "order-receipts",
       {"Orders=SELECT o.id, 'ORD-' || printf('%05d', o.id) AS order_no, c.name AS customer, "
        "CAST(SUM(l.qty * l.price) AS REAL) AS amount FROM orders o JOIN customers c ON c.id = o.customer_id "
        "JOIN order_lines l ON l.order_id = o.id GROUP BY o.id, c.name ORDER BY o.id"});
}

void SalesByMonth(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户月销售");
  TvrPage& p = r.Pages.Add();
  Band(p, btReportTitle, 20, 40);
  Text(p, 0, 24, 718, 24, "客户月销售额 Sales by customer and month", true);
  Engine().CurReport = &r;
  auto* view = Place<TvrCrossView>(p, "Cross", 20, 100, 348, 94);
  view->Memo.SetText("Sales\ncity+;customer;\nmonth;\namount+;");
  view->RepeatCaptions = true;
  view->Dictionary.SetText(Utf8ToCp936("city=城市 City\r\ncustomer=客户 Customer\r\nmonth=月份 Month\r\namount+=金额 Amount"));
  view->CreateStyleTemplates();
  // Amounts and their totals with two decimals and thousands separators.
  for (const char* style : {"CellMemo", "ColumnTotalMemo", "GrandColumnTotalMemo", "RowTotalMemo", "GrandRowTotalMemo"})
    if (auto* m = view->StyleTemplate(style)) m->FormatCode = MakeFormatCode(kFormatCategoryNumber, kNumberSeparated, 2, '.');
  EndPage(p);
  Save(r, folder, "sales-by-month",
       {"Sales=SELECT c.city, c.name AS customer, strftime('%Y-%m', o.order_date) AS month, "
        "CAST(SUM(l.qty * l.price) AS REAL) AS amount FROM orders o JOIN customers c ON c.id = o.customer_id "
        "JOIN order_lines l ON l.order_id = o.id GROUP BY c.city, c.name, month"});
  Engine().CurReport = nullptr;
}

// A control of a dialog page at its place.
template <class T>
T* Control(TvrPage& page, const char* base, int left, int top) {
  auto c = std::make_unique<T>();
  c->Name = NextName(base);
  c->SetBounds(left, top, c->Width, c->Height);
  return page.AddObject(std::move(c));
}

// The report's own query over the run's connection ("ReportData.Connection"
// in the main job).
TvrADOQuery* OwnQuery(TvrPage& page, const char* name, int left, const char* sql) {
  auto q = std::make_unique<TvrADOQuery>();
  q->SetPropertyValue("Name", Variant(name));
  q->SetBounds(left, 230, q->Width, q->Height);
  q->SetPropertyValue("Database", Variant("ReportData.Connection"));
  q->SetPropertyValue("SQL", Variant(sql));
  return page.AddObject(std::move(q));
}

void CustomerPeriod(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户期间订单");
  TvrPage& d = r.Pages.Add();
  d.PageType = ptDialogPage;
  d.Caption = Utf8ToCp936("选择 Choose");
  d.DialogWidth = 320;
  d.DialogHeight = 200;
  Control<TvrLabelControl>(d, "Label", 12, 16)->SetPropertyValue("Caption", Variant(Utf8ToCp936("从 From")));
  auto* from = Control<TvrDateEditControl>(d, "DateEdit", 100, 12);
  Control<TvrLabelControl>(d, "Label", 12, 48)->SetPropertyValue("Caption", Variant(Utf8ToCp936("到 To")));
  auto* to = Control<TvrDateEditControl>(d, "DateEdit", 100, 44);
  Control<TvrLabelControl>(d, "Label", 12, 80)->SetPropertyValue("Caption", Variant(Utf8ToCp936("客户 Customer")));
  auto* customer = Control<TvrDBLookupControl>(d, "DBLookupComboBox", 100, 76);
  auto* ok = Control<TvrButtonControl>(d, "Button", 80, 130);
  ok->SetPropertyValue("Caption", Variant("OK"));
  ok->SetPropertyValue("ModalResult", Variant(mrOk));
  auto* cancel = Control<TvrButtonControl>(d, "Button", 170, 130);
  cancel->SetPropertyValue("Caption", Variant(Utf8ToCp936("取消 Cancel")));
  cancel->SetPropertyValue("ModalResult", Variant(mrCancel));
  OwnQuery(d, "Customers", 12, "SELECT id, name FROM customers ORDER BY name");
  customer->SetPropertyValue("ListSource", Variant("Customers"));
  customer->SetPropertyValue("KeyField", Variant("id"));
  customer->SetPropertyValue("ListField", Variant("name"));
  // The chosen values reach the query as bound parameters, never as text.
  auto* orders = OwnQuery(d, "Orders", 48,
                          "SELECT o.id, o.customer_id, o.order_date, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
                          "FROM orders o JOIN order_lines l ON l.order_id = o.id "
                          "WHERE o.customer_id = :customer AND o.order_date BETWEEN :date_from AND :date_to "
                          "GROUP BY o.id, o.customer_id, o.order_date ORDER BY o.id");
  const std::pair<TFieldType, AnsiString> params[] = {{ftInteger, customer->Name + ".Text"},
                                                      {ftDate, from->Name + ".Date"},
                                                      {ftDate, to->Name + ".Date"}};
  for (int i = 0; i < 3; ++i) {
    orders->Query().Parameters().Items(i).DataType = params[i].first;
    orders->SetParamExpression(i, true);
    orders->SetParamExpressionText(i, params[i].second);
  }
  // Each order's customer name, looked up in the customer list.
  orders->Shape.Fields = {DataField(ftInteger, "id"), DataField(ftDate, "order_date"), DataField(ftFloat, "amount"),
                          LookupField(ftString, "customer", 60, "customer_id", "Customers", "id", "name")};
  // The stored defaults: the first quarter of 2026 and customer 3 (the
  // dates as day numbers: 46023 is 2026-01-01).
  d.Script.Add("begin");
  d.Script.Add("  " + from->Name + ".Date := 46023;");
  d.Script.Add("  " + to->Name + ".Date := 46112;");
  d.Script.Add("  " + customer->Name + ".Text := 3");
  d.Script.Add("end");

  TvrPage& p = TitledPage(r, 60, "客户期间订单 Orders of a customer in a period");
  const std::string period = "[" + std::string(from->Name) + ".Date] - [" + std::string(to->Name) + ".Date]";
  Text(p, 0, 52, 718, 20, ("期间 Period " + period).c_str());
  Band(p, btMasterData, 100, 20, "_Orders");
  Text(p, 0, 100, 100, 20, "[Orders.\"id\"]");
  Text(p, 100, 100, 260, 20, "[Orders.\"customer\"]");
  Text(p, 360, 100, 140, 20, "[Orders.\"order_date\"]");
  Text(p, 500, 100, 218, 20, "[Orders.\"amount\" #N#,##0.00]")->Alignment = 1;
  Band(p, btReportSummary, 140, 30);
  Text(p, 300, 144, 418, 22, "合计 Total: [SUM([Orders.\"amount\"]) #N#,##0.00]", true, 8)->Alignment = 1;
  EndPage(p);
  Save(r, folder, "customer-period", {});
}

// A batch chart over the printed customer and amount texts: the five largest
// amounts and the rest summed under "other".
TvrChartView* TopFiveChart(TvrPage& page, int left, int top, int width, int height, uint8_t type) {
  auto* c = Place<TvrChartView>(page, "Chart", left, top, width, height);
  c->FrameTyp = frAll;
  c->LegendObjectName = "Customer";
  c->ValueObjectName = "Amount";
  c->OthersCaption = Utf8ToCp936("其他");
  c->Options.ChartType = type;
  c->Options.TopCount = 5;
  return c;
}

void AmountsByCustomer(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户金额");
  TvrPage& p = TitledPage(r, 56, "客户金额 Amounts by customer");
  Text(p, 0, 54, 400, 20, "客户 Customer", true, 2);
  Text(p, 400, 54, 120, 20, "订单 Orders", true, 2);
  Text(p, 520, 54, 198, 20, "金额 Amount", true, 2);
  Band(p, btMasterData, 100, 20, "Customers");
  // The charts read these two by name, with the thousands separators the
  // format writes.
  Text(p, 0, 100, 400, 20, "[Customers.\"customer\"]")->Name = "Customer";
  Text(p, 400, 100, 120, 20, "[Customers.\"orders\"]")->Alignment = 1;
  auto* amount = Text(p, 520, 100, 198, 20, "[Customers.\"amount\" #N#,##0.00]");
  amount->Name = "Amount";
  amount->Alignment = 1;
  Band(p, btReportSummary, 140, 560);
  Text(p, 0, 144, 718, 22, "前五名客户与其他 The five largest customers and the rest", true);
  auto* bars = TopFiveChart(p, 0, 172, 718, 280, cstBar);
  bars->Options.ShowAxes = true;
  bars->Options.ShowLegend = false;
  auto* pie = TopFiveChart(p, 0, 460, 718, 236, cstPie);
  pie->Options.MarksStyle = smsLabelPercent;
  EndPage(p);
  Save(r, folder, "amounts-by-customer",
       {"Customers=SELECT c.name AS customer, COUNT(DISTINCT o.id) AS orders, "
        "CAST(SUM(l.qty * l.price) AS REAL) AS amount FROM customers c "
        "JOIN orders o ON o.customer_id = c.id JOIN order_lines l ON l.order_id = o.id "
        "GROUP BY c.id, c.name ORDER BY c.id"});
}

void CustomerLetters(const AnsiString& folder) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户信函");
  TvrPage& p = TitledPage(r, 40, "客户信函 Customer letters");
  auto* band = Band(p, btMasterData, 80, 150, "Customers");
  band->Flags |= bfStretched;
  // The letter: formatted text whose bracketed fields take the format of
  // their opening bracket.
  TFont song;
  song.Name = Utf8ToCp936("宋体");
  song.Charset = GB2312_CHARSET;
  song.Size = 11;
  TRichDocument doc = TRichDocument::FromText(
      Utf8ToCp936("尊敬的 [Customers.\"contact\"]：\r\n"
                  "感谢 [Customers.\"name\"]（[Customers.\"city\"]）一直以来的订购。Thank you for your orders; "
                  "this letter is formatted text laid out by the report's own layout.\r\n此致 敬礼"),
      song);
  TRichCharFormat bold = doc.FormatAt(0);
  bold.Style = fsBold;
  bold.SizeHalfPoints = 28;
  bold.ColorIndex = doc.ColorIndexOf(clNavy);
  doc.Paragraphs[0].Runs[0].Format = bold;
  TRichCharFormat red = doc.FormatAt(0);
  red.ColorIndex = doc.ColorIndexOf(clMaroon);
  red.Style = fsItalic | fsUnderline;
  doc.Paragraphs[1].Runs[0].Format = red;
  doc.Paragraphs[1].FirstIndent = 420;
  doc.Paragraphs[2].Alignment = raRight;
  auto* rich = Place<TvrRichView>(p, "Rich", 0, 86, 560, 60);
  rich->Flags |= flStretched;
  rich->Rich = doc;
  Text(p, 578, 150, 140, 20, "[Customers.\"id\"]");
  // An OLE object without data: its placeholder.
  Place<TvrOLEView>(p, "Ole", 578, 86, 140, 60)->FrameTyp = frAll;
  EndPage(p);
  Save(r, folder, "customer-letters",
       {"Customers=SELECT id, name, contact, city FROM customers ORDER BY id"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-templates <folder>\n");
    return 2;
  }
  InstallObjectKinds();
  StartEngine();
  AnsiString folder = IncludeTrailingPathDelimiter(FromDiskPath(argv[1]));
  ForceDirectories(folder);
  OrdersByCustomer(folder);
  CustomerOrders(folder);
  OrderLines(folder);
  OrderStatus(folder);
  OrderReceipts(folder);
  SalesByMonth(folder);
  CustomerPeriod(folder);
  AmountsByCustomer(folder);
  CustomerLetters(folder);
  std::printf("wrote 9 sample templates to %s\n", argv[1]);
  return 0;
}
