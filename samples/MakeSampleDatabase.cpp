// make-sample-db: writes the bundled sample database, an SQLite file of
// customers, orders and order lines with Chinese and Latin text. The data is
// the same on every run (a fixed pseudo-random sequence), so reports over it
// give the same pages everywhere.
//
//   make-sample-db <file.db>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A small linear congruential sequence: deterministic across platforms.
struct Sequence {
  // The fixed start makes the same calls in the same order give the same numbers, so adding,
  // dropping or moving a Next call changes the rows written after it.
  unsigned long long state = 20261215;
  unsigned Next(unsigned bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Unsigned overflow wraps, which the sequence relies on. The shift drops the low bits, which
    // repeat soonest in such a sequence. The result is 0 to bound - 1, and bound must not be zero.
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  // One string may hold several statements; they run in order up to the first that fails. SQLite
  // allocates the message, so sqlite3_free releases it.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "make-sample-db: %s\n", err ? err : "error");
    sqlite3_free(err);
    return false;
  }
  return true;
}

const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "Singapore", "Hong Kong", "London"};
const char* const kCompanies[] = {"华兴贸易有限公司", "东方电子", "长江物流", "Northwind Traders", "蓝天科技",
                                  "Acme Supplies", "金龙食品", "Pacific Imports", "红星机械厂", "Blue Harbor Ltd",
                                  "新世纪文具", "Golden Gate Foods"};
const char* const kContacts[] = {"张伟", "王芳", "李娜", "刘强", "陈静", "John Smith", "Mary Chen", "赵磊",
                                 "Peter Wong", "孙丽", "周杰", "Anna Lee"};
struct Product {
  const char* name;
  const char* unit;
  double price;
};
// Next(12) picks the entry, so the count and that bound change together. The texts go between
// single quotes in the SQL as they stand, so an apostrophe would have to be doubled.
const Product kProducts[] = {
    {"打印纸 A4", "箱", 128.00}, {"签字笔 (黑)", "盒", 24.50},  {"订书机", "个", 35.00},
    {"Laptop stand", "pcs", 219.90}, {"USB-C cable, 2 m", "pcs", 39.00}, {"文件夹", "包", 18.80},
    {"墨盒 HP 803", "个", 169.00}, {"Desk lamp", "pcs", 149.00},   {"笔记本 (B5)", "本", 6.50},
    {"Whiteboard marker", "box", 45.00}, {"计算器", "台", 88.00},  {"Stapler pins", "box", 4.20},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-db <file.db>\n");
    return 2;
  }
  // An existing file would be opened with its tables, and CREATE TABLE would then fail.
  std::remove(argv[1]);
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
    std::fprintf(stderr, "make-sample-db: cannot create %s\n", argv[1]);
    return 1;
  }
  // The closing BEGIN holds all the inserts in one transaction, sparing a commit per row.
  bool ok = Exec(db,
                 "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(60), contact VARCHAR(30), "
                 "city VARCHAR(30));"
                 "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), "
                 "order_date DATE, note VARCHAR(80), paid BOOLEAN);"
                 "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders(id), "
                 "product VARCHAR(60), unit VARCHAR(10), qty INTEGER, price NUMERIC(10,2));"
                 "BEGIN;");
  Sequence seq;
  std::vector<std::string> sql;
  for (int c = 0; ok && c < 12; ++c) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "INSERT INTO customers VALUES (%d, '%s', '%s', '%s');", c + 1, kCompanies[c],
                  kContacts[c], kCities[c % 8]);
    ok = Exec(db, buf);
  }
  int lineId = 1;
  for (int o = 1; ok && o <= 300; ++o) {
    int customer = static_cast<int>(seq.Next(12)) + 1;
    int day = static_cast<int>(seq.Next(365));
    // Dates of 2026, day by day.
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Day 45 loses January's 31 and becomes 14 in month 1, printed as 2026-02-15. The lengths add
    // up to 365 and day is at most 364, so month stays below 12.
    int month = 0;
    while (day >= kMonthDays[month]) day -= kMonthDays[month++];
    char buf[512];
    // The first match wins: order 77 divides by both 7 and 11 and takes the first note.
    const char* note = (o % 7 == 0) ? "加急" : (o % 11 == 0) ? "Deliver before noon" : "";
    // Paid: most orders; every fourth not yet; every 25th not known.
    const char* paid = (o % 25 == 0) ? "NULL" : (o % 4 == 0) ? "0" : "1";
    std::snprintf(buf, sizeof buf, "INSERT INTO orders VALUES (%d, %d, '2026-%02d-%02d', '%s', %s);", o, customer,
                  month + 1, day + 1, note, paid);
    ok = Exec(db, buf);
    int lines = static_cast<int>(seq.Next(4)) + 1;
    for (int l = 0; ok && l < lines; ++l) {
      const Product& p = kProducts[seq.Next(12)];
      int qty = static_cast<int>(seq.Next(20)) + 1;
      std::snprintf(buf, sizeof buf, "INSERT INTO order_lines VALUES (%d, %d, '%s', '%s', %d, %.2f);", lineId++, o,
                    p.name, p.unit, qty, p.price);
      ok = Exec(db, buf);
    }
  }
  // After a failure nothing is committed, and closing the connection rolls the inserts back.
  ok = ok && Exec(db, "COMMIT;");
  sqlite3_close(db);
  if (!ok) return 1;
  // lineId is the next free id, hence the minus one.
  std::printf("wrote %s: 12 customers, 300 orders, %d order lines\n", argv[1], lineId - 1);
  return 0;
}
