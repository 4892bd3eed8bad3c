// The data-set classes out of which the run-time data sources of a project
// are assembled: a client data set over an XML data packet that never lets
// an error escape when it opens or closes, a client data set with its own
// provider and data source found by name among its owner's components, and
// queries over in-memory data sets that keep their SQL in Base64 and may call
// every function the engine's function libraries provide. The designer's
// data sets add a query and a stored procedure over a database connection
// that keep their SQL (or procedure name) the same way.
#pragma once

#include <functional>
#include <string_view>

#include "engine/TvrDBDataSet.h"
#include "foundation/ProjectRecords.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TADOStoredProc.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TxQuery.h"

namespace vr {

class TStream;

// Name prefixes of the components of one data source (owned by the data
// module that holds the project's run-time data); the others are in
// foundation/ProjectRecords.h.
inline constexpr const char* kHiddenProviderPrefix = "OstraHidden__Provider_";
inline constexpr const char* kHiddenQueryPrefix = kHiddenXQueryPrefix;

class TOstraXmlDataSet : public TClientDataSet {
 public:
  VR_CLASS_NAME(TOstraXmlDataSet)
  using TClientDataSet::TClientDataSet;
  // Loads a packet; false, with the data set closed and empty, when the
  // packet does not load, and then *reason (when given) says why. Nothing
  // escapes.
  bool TryLoadFromStream(TStream& stream, AnsiString* reason = nullptr);
  // The same over the packet's bytes as they are, without copying them
  // first (a packet may be as large as the budget).
  bool TryLoadFromBytes(std::string_view bytes, AnsiString* reason = nullptr);
  // Text is the Base64 form of a data packet (the form of the custom
  // data-structure files); it is decoded and loaded as TryLoadFromStream
  // does. False when the packet does not load (the data set is then closed
  // and empty); nothing escapes.
  bool LoadFromEncodedText(const AnsiString& text, AnsiString* reason = nullptr);

 protected:
  // Opening and closing never raise: a data set that cannot open stays
  // closed.
  void OpenCursor() override;
  void CloseCursor() override;

 private:
  // Runs a load, turning what it raises into false and the reason.
  bool TryLoading(const std::function<void()>& load, AnsiString* reason);
};

class TOstraClientDataSet : public TOstraXmlDataSet {
 public:
  VR_CLASS_NAME(TOstraClientDataSet)
  // Creates the provider and the data source with the same owner as the
  // data set, so that they are found by name among its components.
  explicit TOstraClientDataSet(TComponent* owner);
  ~TOstraClientDataSet() override;
  // Names the data set, its provider and its data source, points the
  // provider name at the provider and the data source at the data set.
  void SetDataSetName(const AnsiString& name);
  TDataSetProvider* Provider() const { return provider_; }
  // Closes and drops the records fetched, so that the next open reads the
  // provider's data set again.
  void ReleaseData() { ForgetData(); }
  TDataSource* DataSource() const { return dataSource_; }

 protected:
  void Notification(TComponent* c, TOperation op) override;

 private:
  TDataSetProvider* provider_;  // owned by Owner(), freed here
  TDataSource* dataSource_;     // owned by Owner(), freed here
};

class TOstraxQueryUtil : public TxQuery {
 public:
  VR_CLASS_NAME(TOstraxQueryUtil)
  using TxQuery::TxQuery;
  AnsiString EncodedSql;  // the Base64 form last stored
  // The SQL text Base64-encoded without line breaks.
  AnsiString GetEncodedSql() const;
  void SetEncodedSql(const AnsiString& value);
  AnsiString GetSqlText() const { return SQL; }
};

// A query over a database connection that keeps its SQL in Base64 as
// TOstraxQueryUtil does, and the data source it belongs to.
class TOstraQueryUtil : public TADOQuery {
 public:
  VR_CLASS_NAME(TOstraQueryUtil)
  using TADOQuery::TADOQuery;
  AnsiString SourceName;  // the data source's name
  AnsiString EncodedSql;  // the Base64 form last stored
  // The SQL lines joined as one text, Base64-encoded without line breaks.
  AnsiString GetEncodedSql() const;
  void SetEncodedSql(const AnsiString& value);
  AnsiString GetSqlText() const { return SQLText(); }
  // A copy of the query's parameters, made each time it is asked for.
  TParameters GetQueryParams() const;
};

// A stored procedure over a database connection whose name is stored in
// Base64, and the data source it belongs to.
class TOstraStoredProcUtil : public TADOStoredProc {
 public:
  VR_CLASS_NAME(TOstraStoredProcUtil)
  using TADOStoredProc::TADOStoredProc;
  AnsiString SourceName;  // the data source's name
  AnsiString EncodedSql;  // empty when created; not used by this class
  void SetEncodedProcName(const AnsiString& value) { ProcedureName = DecodeBase64Text(value); }

 private:
  static AnsiString DecodeBase64Text(const AnsiString& value);
};

// A query whose SQL may call every function of the engine's function
// libraries (the project's functions included), with up to three arguments.
class TOstraxQueryBase : public TOstraxQueryUtil {
 public:
  VR_CLASS_NAME(TOstraxQueryBase)
  explicit TOstraxQueryBase(TComponent* owner = nullptr);
  ~TOstraxQueryBase() override;
};

// The engine data set over a data source's client data set: its class tells
// the adapters the project made from the report's own.
class TOstrafrDBDataSet : public TvrDBDataSet {
 public:
  VR_CLASS_NAME(TOstrafrDBDataSet)
  using TvrDBDataSet::TvrDBDataSet;
};

// The fields and descending fields, each joined by ";", of a detail's index
// text: entries separated by ";", each a field name (which may hold blanks)
// optionally followed by a blank or tab and the direction ASC or DESC (any
// case). "a;b DESC;c desc" gives the fields a;b;c and the descending b;c;
// "First Last\tDESC" gives the field First Last, descending.
void ParseDetailIndex(const AnsiString& text, AnsiString& fields, AnsiString& descFields);

}  // namespace vr
