// SQL over in-memory data sets: a join with a condition, an order, a
// parameter and a function the caller provides; what the engine refuses.
#include <gtest/gtest.h>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/data/TxQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

// Two packets, written out by hand in the server's form.
const char kOrders[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"id\" fieldtype=\"i4\"  displayname=\"\"/>"
    "<FIELD attrname=\"customer\" fieldtype=\"string\"  width=\"20\"  displayname=\"\"/>"
    "<FIELD attrname=\"placed\" fieldtype=\"datetime\"  displayname=\"\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW id=\"1\" customer=\"\xB1\xB1\xBE\xA9\" placed=\"2004-05-11T10:20:30\"></ROW>\r\n"
    "<ROW id=\"2\" customer=\"O&apos;Neil\" placed=\"2004-05-12T00:00:00\"></ROW>\r\n"
    "<ROW id=\"3\" customer=\"Zed\" placed=\"\"></ROW>\r\n"
    "</ROWDATA></DATAPACKET>";
// Order 1 has two lines that are not next to each other, so a sum by order has to gather them.
// Order 3 has a line too, so only the query's condition can keep it out of a joined result.
const char kLines[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"order_id\" fieldtype=\"i4\"  displayname=\"\"/>"
    "<FIELD attrname=\"qty\" fieldtype=\"i4\"  displayname=\"\"/>"
    "<FIELD attrname=\"price\" fieldtype=\"r8\"  displayname=\"\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW order_id=\"1\" qty=\"3\" price=\"1.5\"></ROW>\r\n"
    "<ROW order_id=\"2\" qty=\"1\" price=\"10\"></ROW>\r\n"
    "<ROW order_id=\"1\" qty=\"7\" price=\"0.5\"></ROW>\r\n"
    "<ROW order_id=\"3\" qty=\"2\" price=\"4\"></ROW>\r\n"
    "</ROWDATA></DATAPACKET>";

// The owner stands first because the initialisers of both data sets take its address, and members
// are built in the order they are declared.
struct Packets {
  TComponent owner;
  TClientDataSet* orders = new TClientDataSet(&owner);
  TClientDataSet* lines = new TClientDataSet(&owner);
  Packets() {
    TMemoryStream a{std::string(kOrders)}, b{std::string(kLines)};
    orders->LoadFromStream(a);
    lines->LoadFromStream(b);
  }
};

// Flattens a result to one string, "|" between fields and ";" after each row, so one comparison
// checks values, row order and row count. It moves the cursor and leaves it at the end.
std::string Rows(TDataSet& ds) {
  std::string out;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    for (int i = 0; i < ds.FieldCount(); ++i) out += (i ? "|" : "") + ds.Fields(i)->AsString();
    out += ";";
  }
  return out;
}

TEST(SqlOverDataSets, JoinConditionOrderParameterAndFunction) {
  Packets p;
  TxQuery q;
  q.AddDataSet(p.orders, "Orders");
  q.AddDataSet(p.lines, "Lines");
  std::vector<std::vector<AnsiString>> calls;
  // The SQL writes the function in lower case but only "TWICE" is accepted, so the name has to
  // reach the check in upper case.
  q.OnUDFCheck = [](const AnsiString& name, bool& accept) { accept = name == "TWICE"; };
  q.OnUDFSolve = [&](const AnsiString& name, const std::vector<AnsiString>& args, Variant& v) {
    calls.push_back(args);
    // Arguments arrive as text, hence the conversion before doubling.
    v = Variant(StrToFloat(args.at(0)) * 2);
  };
  // The quoted 'x?:y' holds both parameter marks and must stay plain text: limit is the only
  // parameter supplied.
  q.SQL =
      "SELECT o.customer, SUM(l.qty) AS n, twice(SUM(l.qty * l.price)) AS doubled, MAX(o.placed) AS placed "
      "FROM Orders o JOIN Lines l ON l.order_id = o.id "
      "WHERE o.id < :limit AND o.customer <> 'x?:y' GROUP BY o.id ORDER BY n DESC";
  q.Params.CreateParameter("limit", ftInteger, pdInput, 0, Variant(3));
  q.Open();
  // Order 1 gives 3 + 7 = 10 and twice (3 * 1.5 + 7 * 0.5 = 8) = 16; order 2 gives 1 and twice 10
  // = 20. Order 3 fails id < 3.
  EXPECT_EQ(Rows(q), "\xB1\xB1\xBE\xA9|10|16|2004-05-11 10:20:30;O'Neil|1|20|2004-05-12 00:00:00;");
  // MAX over a date column is computed: it comes back as the date text.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(q.FieldByName("n")->DataType(), ftLargeint);
  EXPECT_EQ(q.FieldByName("doubled")->DataType(), ftFloat);

  // A value is bound, never spliced: a quote in it is just a character.
  TxQuery byName;
  byName.AddDataSet(p.orders, "Orders");
  byName.SQL = "SELECT id FROM Orders WHERE customer = :who";
  byName.Params.CreateParameter("who", ftString, pdInput, 0, Variant("O'Neil' OR '1'='1"));
  byName.Open();
  EXPECT_TRUE(byName.IsEmpty());
  byName.Close();
  // The same query is opened again with a new value, which now equals the customer of order 2.
  byName.Params.ParamByName("who").Value = Variant("O'Neil");
  byName.Open();
  EXPECT_EQ(Rows(byName), "2;");

  // A date column reads back as a date, Null stays Null.
  TxQuery dates;
  dates.AddDataSet(p.orders, "Orders");
  dates.SQL = "SELECT placed FROM Orders ORDER BY id";
  dates.Open();
  EXPECT_EQ(dates.Fields(0)->DataType(), ftDateTime);
  // Ordered by id, the last row is order 3, whose placed attribute is empty in the packet.
  dates.Last();
  EXPECT_TRUE(dates.Fields(0)->IsNull());
}

TEST(SqlOverDataSets, ErrorsRaiseAndLeaveTheQueryClosed) {
  Packets p;
  // In turn: an unknown column, an unknown table, a syntax error, a function no handler accepts, a
  // statement that is not a query, and a parameter never created.
  struct Case {
    const char* sql;
  } cases[] = {{"SELECT nosuch FROM Orders"}, {"SELECT * FROM Missing"}, {"SELEKT 1"},
               {"SELECT undefined_fn(id) FROM Orders"}, {"DELETE FROM Orders"}, {"SELECT id FROM Orders WHERE id = :nope"}};
  for (const auto& c : cases) {
    TxQuery q;
    q.AddDataSet(p.orders, "Orders");
    q.SQL = c.sql;
    EXPECT_THROW(q.Open(), EDatabaseError) << c.sql;
    EXPECT_FALSE(q.Active());
  }
  // With the DELETE among the cases, three rows left shows it removed nothing.
  EXPECT_EQ(p.orders->RecordCount(), 3);  // the sources are only read
}

}  // namespace
}  // namespace vr
