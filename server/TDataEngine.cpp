// Data engines: running a data source on the server and writing what it gave
// as an XML data packet and as the package's description of the source.
#include "server/TDataEngine.h"

#include <cctype>

#include "foundation/ProjectRecords.h"
#include "foundation/SqlParamNames.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TADOStoredProc.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "server/TOstraParams.h"
#include "hosts/TReportsBase.h"

namespace vr {

namespace {

// Procedure parameter directions of the stored design ("kind_type_result").
constexpr int kProcKindInput = 1;
constexpr int kProcKindInputOutput = 2;
constexpr int kProcKindReturnValue = 4;

// A decimal number as a page writes one: an optional sign, digits and at
// most one decimal point, with at least one digit.
bool IsDecimalNumber(std::string_view v) {
  size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < v.size(); ++i) {
    if (v[i] >= '0' && v[i] <= '9') digit = true;
    else if (v[i] == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

// An optional minus and digits only (or nothing, for Null).
bool IsWholeNumberText(std::string_view v) {
  size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
  for (; i < v.size(); ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  return true;
}

AnsiString QuotedLiteral(std::string_view v) {
  AnsiString out = "'";
  for (char c : v) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Whether a reference's value goes as text: declared strings, values that
// are no number, empty values.
bool ValueIsText(const TOstraParams& params, const AnsiString& name, const AnsiString& value) {
  return params.DeclaredType(name) == kParamTypeString || !IsDecimalNumber(value);
}

// The packet kind and first width of a field by its data kind. Decimal
// columns with a fraction go as floats: an i4 field cannot hold 12.25, and a
// reader would refuse the packet.
void FieldKind(const TFieldDef& d, AnsiString& word, int32_t& width) {
  width = -1;
  switch (d.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
      word = kFieldTypeInteger;
      return;
    case ftBCD:
    case ftFMTBcd:
      // Whole numbers unless the scale says otherwise; CollectFields turns
      // the field to float when a value holds a fraction after all.
      word = d.Size > 0 ? kFieldTypeFloat : kFieldTypeInteger;
      return;
    case ftFloat:
      word = kFieldTypeFloat;
      return;
    case ftDate:
    case ftTime:
    case ftDateTime:
      word = kFieldTypeDateTime;
      return;
    default:
      break;
  }
  word = kFieldTypeString;
  if (IsBlobFieldType(d.DataType) || d.DataType == ftWideString)
    width = d.Size > 0 ? d.Size : kBlobFieldMinWidth;
  else
    width = kTextFieldWidth;
}

TPacketFieldKind PacketKind(const AnsiString& word) {
  if (SameText(word, kFieldTypeInteger)) return TPacketFieldKind::Integer;
  if (SameText(word, kFieldTypeFloat)) return TPacketFieldKind::Float;
  if (SameText(word, kFieldTypeDateTime)) return TPacketFieldKind::DateTime;
  if (SameText(word, kFieldTypeDate)) return TPacketFieldKind::Date;
  return TPacketFieldKind::String;
}

// The direction code of a stored procedure parameter's Type text: the
// number before the first "_", -1 when that is none.
int ProcParamKind(const AnsiString& type) {
  AnsiString head = type.substr(0, type.find('_'));
  int kind = 0;
  return TryStrToInt(head, kind) ? kind : -1;
}

AnsiString Attr(const char* name, std::string_view value) {
  return AnsiString(" ") + name + "=\"" + EscapeDataPacketValue(value) + "\"";
}

}  // namespace

TDataEngine::TDataEngine() : query_(std::make_unique<TADOQuery>()), storedProc_(std::make_unique<TADOStoredProc>()) {
  // The references are found here, with the foundation's scanner, and bound
  // by position.
  query_->ParamCheck = false;
}

TDataEngine::~TDataEngine() = default;

int32_t TDataEngine::CreateNewDataEngine(const AnsiString& ConnectioinName, const AnsiString& SQLString,
                                         const AnsiString& DataSourceName, int32_t DataSourceType,
                                         const AnsiString& ParentSourceName, const AnsiString& MastSourceName,
                                         const AnsiString& MastIndexName, const AnsiString& MastDetailName) {
  connectionName_ = ConnectioinName;
  sql_ = SQLString;
  dataSourceName_ = DataSourceName;
  dataSourceType_ = DataSourceType;
  parentSourceName_ = ParentSourceName;
  mastSourceName_ = MastSourceName;
  mastIndexName_ = MastIndexName;
  detailIndexName_ = MastDetailName;
  substitutedSql_.clear();
  hasRun_ = false;
  fields_.clear();
  rows_.clear();
  return 0;
}

void TDataEngine::RunDataSource(TOstraParams& Params) {
  if (Trim(sql_).empty()) return;
  fields_.clear();
  rows_.clear();
  hasRun_ = true;
  if (dataSourceType_ == dstOverSources) {
    substitutedSql_ = SubstituteSqlParams(sql_, Params);
    return;
  }
  if (!connection_) throw EDatabaseError("Data source " + dataSourceName_ + ": no connection");
  auto closeAll = [this](bool failed) {
    try {
      storedProc_->Close();
      query_->Close();
      if (failed || !keepOpen_) connection_->Close();
    } catch (...) {
    }
  };
  try {
    connection_->Open();
    if (dataSourceType_ == dstStoredProc) RunStoredProc(Params);
    else RunQuery(Params);
  } catch (...) {
    // A run that failed has not run: the next package tries again and
    // reports the error again, rather than an empty packet as if all went well.
    closeAll(true);
    hasRun_ = false;
    fields_.clear();
    rows_.clear();
    throw;
  }
  closeAll(false);
}

void TDataEngine::RunQuery(TOstraParams& params) {
  // Each reference becomes a "?" with its value bound: a text for strings
  // and for what is no number, the number otherwise.
  AnsiString rest = sql_, before, name, text;
  query_->Parameters().Clear();
  for (;;) {
    NextSqlParamName(rest, before, name);
    text += before;
    if (name.empty()) break;
    text += '?';
    const AnsiString value = params.Value(name);
    TParameter& p = query_->Parameters().AddParameter();
    p.Name = name;
    p.Direction = pdInput;
    if (ValueIsText(params, name, value)) {
      p.DataType = ftWideString;
      p.Value = Variant(value);
    } else {
      double d = 0;
      long long n = 0;
      bool whole = value.find('.') == AnsiString::npos;
      try {
        n = StrToInt64(value);
      } catch (const Exception&) {
        whole = false;
      }
      if (whole) {
        p.DataType = ftLargeint;
        p.Value = Variant(n);
      } else if (TryStrToFloat(value, d)) {
        p.DataType = ftFloat;
        p.Value = Variant(d);
      } else {
        p.DataType = ftWideString;
        p.Value = Variant(value);
      }
    }
  }
  substitutedSql_ = text;
  query_->SetConnection(connection_);
  query_->SetSQL(text);
  query_->Open();
  CollectFields(*query_);
}

void TDataEngine::RunStoredProc(TOstraParams& params) {
  storedProc_->SetConnection(connection_);
  storedProc_->ProcedureName = Trim(sql_);
  storedProc_->Parameters().Clear();
  TXmlDataSourceRecord rec;
  if (const TReportsBase* project = params.Project()) {
    if (TOstraXMLNode2* node = project->FindDataSourceNode(dataSourceName_)) ReadDataSourceNode(node, rec);
  }
  for (const TXmlDataParams& entry : rec.DataParams) {
    const int kind = ProcParamKind(entry.Type);
    if (kind == kProcKindInput || kind == kProcKindInputOutput) {
      const bool fixed = SameText(entry.Name.substr(0, std::string_view(kProcFixedValuePrefix).size()),
                                  kProcFixedValuePrefix);
      storedProc_->Parameters().CreateParameter({}, ftString, pdInput, kProcInputSize,
                                                Variant(fixed ? entry.Value : params.Value(entry.Name)));
    } else if (kind == kProcKindReturnValue) {
      storedProc_->Parameters().CreateParameter({}, ftVarBytes, pdReturnValue, kProcReturnValueSize, Variant::Null());
    }
  }
  substitutedSql_ = sql_;
  storedProc_->Open();
  CollectFields(*storedProc_);
}

void TDataEngine::CollectFields(TDataSet& ds) {
  fields_.clear();
  rows_.clear();
  std::vector<AnsiString> names;
  for (int i = 0; i < ds.FieldCount(); ++i) names.push_back(LowerCase(ds.FieldDefs()[static_cast<size_t>(i)].Name));
  CheckDataPacketFieldNames(names);
  std::vector<TFieldType> types;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const TFieldDef& d = ds.FieldDefs()[static_cast<size_t>(i)];
    TDataSourceField f;
    f.Name = names[static_cast<size_t>(i)];
    FieldKind(d, f.Type, f.Width);
    fields_.push_back(std::move(f));
    types.push_back(d.DataType);
  }
  // Decimal fields written as whole numbers so far.
  std::vector<bool> decimals(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i)
    decimals[i] = (types[i] == ftBCD || types[i] == ftFMTBcd) && fields_[i].Type == kFieldTypeInteger;
  // A value that cannot be read ends the rows; what came before stays.
  try {
    for (; !ds.Eof(); ds.Next()) {
      TDataSourceRecord row;
      row.Values.reserve(fields_.size());
      for (size_t i = 0; i < fields_.size(); ++i) {
        AnsiString v =
            EscapeDataPacketValue(DataPacketValueText(ds.FieldValue(static_cast<int>(i)), types[i]));
        if (fields_[i].Width >= 0 && static_cast<long long>(v.size()) > fields_[i].Width)
          fields_[i].Width = static_cast<int32_t>(std::min<size_t>(v.size(), INT32_MAX));
        if (decimals[i] && !IsWholeNumberText(v)) {
          fields_[i].Type = kFieldTypeFloat;
          decimals[i] = false;
        }
        row.Values.push_back(std::move(v));
      }
      rows_.push_back(std::move(row));
    }
  } catch (const std::exception&) {
  }
}

AnsiString TDataEngine::PacketText() const {
  if (dataSourceType_ == dstOverSources) return {};
  AnsiString out;
  std::vector<AnsiString> names;
  for (const auto& f : fields_) names.push_back(f.Name);
  AppendDataPacketHead(out);
  for (const auto& f : fields_) AppendDataPacketField(out, f.Name, PacketKind(f.Type), f.Width, f.DisplayName);
  AppendDataPacketFieldsEnd(out);
  for (const auto& r : rows_) AppendDataPacketRow(out, names, r.Values);
  AppendDataPacketTail(out);
  return out;
}

void TDataEngine::WritePacket(TStream& Target) const {
  if (dataSourceType_ == dstOverSources) return;
  Target.WriteBytes(PacketText());
}

AnsiString TDataEngine::DescribeDataSource() const {
  const AnsiString& text = dataSourceType_ == dstOverSources ? substitutedSql_ : sql_;
  AnsiString out = "<DataSource";
  out += Attr("SourceName", LowerCase(dataSourceName_));
  out += Attr("SourceInstanceName", dataSourceName_);
  out += Attr("Type", IntToStr(dataSourceType_));
  out += Attr("ParentSourceName", parentSourceName_);
  out += " ><SourceDesc>";
  out += EncodeBase64(text);
  out += "</SourceDesc><MastSource";
  out += Attr("MastSourceName", mastSourceName_);
  out += Attr("MastIndexName", mastIndexName_);
  out += Attr("DetailIndexName", detailIndexName_);
  out += " /></DataSource>";
  return out;
}

AnsiString SubstituteSqlParams(const AnsiString& sql, const TOstraParams& params) {
  AnsiString rest = sql, before, name, out;
  for (;;) {
    NextSqlParamName(rest, before, name);
    out += before;
    if (name.empty()) break;
    const AnsiString value = params.Value(name);
    if (ValueIsText(params, name, value)) out += QuotedLiteral(value);
    // A sign right after "-" or "/" would start a comment.
    else if (value[0] == '-' || value[0] == '+') out += "(" + value + ")";
    else out += value;
  }
  return out;
}

}  // namespace vr
