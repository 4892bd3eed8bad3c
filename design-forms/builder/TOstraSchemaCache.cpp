// The schema cache of a connection over the data layer's catalogue lists.
#include "design-forms/builder/TOstraSchemaCache.h"

#include "design-forms/DesignFormsLibrary.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

// Reads lists of tables, procedures and columns through the replaceable SchemaOpener and turns the
// first two into records kept on the connection. The two loaders refill their cache when it is
// empty or RefreshSchema is set, sort the result set and pass each row to AddSchemaRecord, which
// shortens the texts and stores the qualified names ready made. ListNames and FindSchemaRecord
// then work from those records without a query, so a loader has to run first. Column lists are not
// cached: each request queries the catalogue.
AnsiString Cut(const AnsiString& s) { return s.substr(0, CharBoundaryLength(s, kSchemaTextLimit)); }

// The catalogue restriction of a listing: the connection's current default
// database, when there is one.
std::vector<Variant> CatalogRestriction(const TOstraDataBase& c) {
  const AnsiString& catalog = c.CurrentDefaultDatabase();
  // No default database gives an empty list, not a list holding an empty catalogue name.
  if (catalog.empty()) return {};
  return {Variant(catalog)};
}

AnsiString FieldText(TClientDataSet& ds, const char* name) {
  // A column that the result set lacks and a null value both read as empty text, so callers need
  // no check of their own.
  TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsString() : AnsiString();
}

void DefaultOpener(TOstraDataBase& c, int schema, const std::vector<Variant>& r, TClientDataSet& into) {
  c.OpenSchema(static_cast<TSchemaInfo>(schema), r, into);
}

}  // namespace

// The opener is created on the first call and returned by reference, so an assignment to the
// result changes the opener for all later listings.
TSchemaOpener& SchemaOpener() {
  static TSchemaOpener opener = DefaultOpener;
  return opener;
}

bool NoneDataBaseNameOption() {
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  return g && g->DesignerOptions && g->DesignerOptions->SQL_NoneDataBaseName;
}

AnsiString TOstraTableInfo::QualifiedName(bool withoutCatalog, bool noneDataBaseName) const {
  AnsiString s = Name;
  if (noneDataBaseName) return s;
  if (!Schema.empty()) s = Schema + "." + s;
  // Catalog "Shop", Schema "dbo" and Name "Orders" give "Shop.dbo.Orders"; with the catalogue
  // "C:\data\shop" the result stays "dbo.Orders".
  if (!withoutCatalog && !Catalog.empty() && Catalog.find('\\') == AnsiString::npos) s = Catalog + "." + s;
  return s;
}

void TOstraTableInfo::Clear() { Type = Name = Catalog = Schema = NameWithoutCatalog = FullName = AnsiString(); }

void AddSchemaRecord(TOstraTableObject& list, const AnsiString& catalog, const AnsiString& schema,
                     const AnsiString& type, const AnsiString& name) {
  auto r = std::make_unique<TOstraTableInfo>();
  r->Type = Cut(type);
  r->Name = Cut(name);
  r->Catalog = Cut(catalog);
  r->Schema = Cut(schema);
  // The option is read once per record and its effect is stored in both names. Changing it later
  // leaves existing records as they are until the cache is filled again.
  const bool none = NoneDataBaseNameOption();
  // The parts are already cut, but joined they can exceed the limit again, so the result is cut
  // once more.
  r->NameWithoutCatalog = Cut(r->QualifiedName(true, none));
  r->FullName = Cut(r->QualifiedName(false, none));
  list.push_back(std::move(r));
}

void ListNames(const TOstraTableObject& list, TStringList& names) {
  for (const auto& o : list)
    if (auto* r = dynamic_cast<const TOstraTableInfo*>(o.get())) names.Add(r->NameWithoutCatalog);
}

int CountNames(const TOstraTableObject& list) { return static_cast<int>(list.size()); }

bool FindSchemaRecord(const TOstraTableObject& list, const Variant& key, TOstraTableInfo& record) {
  // Cleared before any test, so each return of false leaves an empty record.
  record.Clear();
  if (key.Type() == VarType::Integer) {
    long long i = key.RawInt();
    // The range is checked in the wide signed type before the cast to size_t; a negative index
    // would otherwise become a huge one.
    if (i < 0 || i >= static_cast<long long>(list.size())) return false;
    if (auto* r = dynamic_cast<const TOstraTableInfo*>(list[static_cast<size_t>(i)].get())) {
      record = *r;
      return true;
    }
    return false;
  }
  if (!key.IsString()) return false;
  AnsiString text = key.AsString();
  if (NoneDataBaseNameOption()) {
    // The last part: after the second dot, or after the only one.
    size_t first = text.find('.');
    if (first != AnsiString::npos) {
      size_t second = text.find('.', first + 1);
      // "shop.dbo.orders" and "dbo.orders" both become "orders", while "a.b.c.d" becomes "c.d",
      // since only the first two dots separate parts.
      text = text.substr((second != AnsiString::npos ? second : first) + 1);
    }
  }
  for (const auto& o : list) {
    auto* r = dynamic_cast<const TOstraTableInfo*>(o.get());
    // All three names of one record are tried before the next record, so the cache order decides
    // between records that match in different ways.
    if (r && (SameText(r->FullName, text) || SameText(r->NameWithoutCatalog, text) || SameText(r->Name, text))) {
      record = *r;
      return true;
    }
  }
  return false;
}

void LoadTableNames(TOstraDataBase& connection, TStringList& names, bool includeSystem) {
  TOstraTableObject& cache = connection.TableCache;
  if (connection.RefreshSchema || cache.empty()) {
    // Emptied before the query: when the opener throws, the cache stays empty and the next call
    // asks again.
    cache.clear();
    TClientDataSet ds;
    SchemaOpener()(connection, siTables, CatalogRestriction(connection), ds);
    // The sort order becomes the cache order, and with it the meaning of an integer key in
    // FindSchemaRecord.
    ds.SetIndexFieldNames("TABLE_CATALOG;TABLE_SCHEMA;TABLE_NAME");
    for (ds.First(); !ds.Eof(); ds.Next()) {
      AnsiString type = UpperCase(FieldText(ds, "TABLE_TYPE"));
      if (type == "TABLE" || type == "VIEW" || (includeSystem && type == "SYSTEM TABLE"))
        AddSchemaRecord(cache, FieldText(ds, "TABLE_CATALOG"), FieldText(ds, "TABLE_SCHEMA"), type,
                        FieldText(ds, "TABLE_NAME"));
    }
  }
  ListNames(cache, names);
}

void LoadProcedureNames(TOstraDataBase& connection) {
  TOstraTableObject& cache = connection.ProcedureCache;
  // An empty cache counts as not loaded, so a database without procedures is queried on each call.
  if (!connection.RefreshSchema && !cache.empty()) return;
  cache.clear();
  TClientDataSet ds;
  SchemaOpener()(connection, siProcedures, CatalogRestriction(connection), ds);
  ds.SetIndexFieldNames("PROCEDURE_CATALOG;PROCEDURE_SCHEMA;PROCEDURE_NAME");
  for (ds.First(); !ds.Eof(); ds.Next())
    AddSchemaRecord(cache, FieldText(ds, "PROCEDURE_CATALOG"), FieldText(ds, "PROCEDURE_SCHEMA"), "",
                    FieldText(ds, "PROCEDURE_NAME"));
}

void LoadColumnNames(TOstraDataBase& connection, const AnsiString& tableKey, TStringList& names) {
  AnsiString catalog, schema, name = tableKey;
  size_t first = tableKey.find('.');
  if (first != AnsiString::npos) {
    size_t second = tableKey.find('.', first + 1);
    if (second != AnsiString::npos) {
      catalog = tableKey.substr(0, first);
      // For "shop.dbo.order.items" the dots are at 4 and 8: the schema is the 3 characters from 5,
      // and the name is all after 8, "order.items".
      schema = tableKey.substr(first + 1, second - first - 1);
      name = tableKey.substr(second + 1);
    } else {
      schema = tableKey.substr(0, first);
      name = tableKey.substr(first + 1);
    }
  }
  TClientDataSet ds;
  if (!catalog.empty() || !schema.empty()) {
    try {
      SchemaOpener()(connection, siColumns, {Variant(catalog), Variant(schema), Variant(name)}, ds);
    } catch (const std::exception&) {
      // This second query is outside the try block, so its own failure reaches the caller.
      SchemaOpener()(connection, siColumns, {Variant(), Variant(), Variant(name)}, ds);
    }
  } else {
    SchemaOpener()(connection, siColumns, {Variant(), Variant(), Variant(name)}, ds);
  }
  for (ds.First(); !ds.Eof(); ds.Next()) names.Add(FieldText(ds, "COLUMN_NAME"));
}

}  // namespace vr
