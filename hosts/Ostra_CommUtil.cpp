// The run-time data-set classes.
#include "hosts/Ostra_CommUtil.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrParser.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"

namespace vr {

bool TOstraXmlDataSet::TryLoadFromStream(TStream& stream, AnsiString* reason) {
  return TryLoading([&] { LoadFromStream(stream); }, reason);
}

bool TOstraXmlDataSet::TryLoadFromBytes(std::string_view bytes, AnsiString* reason) {
  return TryLoading(
      [&] {
        // The packet is read in full into a local before SetData takes it by move, so bytes that
        // do not parse raise before any new fields or rows reach the data set.
        TDataPacket packet = ReadDataPacket(bytes);
        SetData(std::move(packet.Fields), std::move(packet.Rows));
      },
      reason);
}

// Every load goes through here, so the promise of false with an emptied data set is kept in one
// place for both the stream and the bytes.
bool TOstraXmlDataSet::TryLoading(const std::function<void()>& load, AnsiString* reason) {
  try {
    load();
    return true;
  } catch (...) {
    // The rethrow sorts the exception by type and runs only when the caller wants a reason.
    // std::bad_alloc derives from std::exception, so its handler must stay first or its own text
    // would never be used.
    if (reason) {
      try {
        throw;
      } catch (const std::bad_alloc&) {
        *reason = "there is not memory enough for the data packet";
      } catch (const std::exception& e) {
        *reason = e.what();
      } catch (...) {
        *reason = "the data packet does not load";
      }
    }
    // A load may fail halfway, so whatever it left is dropped. This has its own try because an
    // exception raised inside the handler would otherwise escape to the caller.
    try {
      ForgetData();
    } catch (...) {
    }
    return false;
  }
}

bool TOstraXmlDataSet::LoadFromEncodedText(const AnsiString& text, AnsiString* reason) {
  try {
    TMemoryStream stream;
    const std::string packet = DecodeBase64(text);
    stream.WriteBuffer(packet.data(), packet.size());
    // Writing leaves the position at the end; without the rewind the load would find nothing to
    // read.
    stream.SetPosition(0);
    return TryLoadFromStream(stream, reason);
  } catch (const std::exception& e) {
    if (reason) *reason = e.what();
  } catch (...) {
    if (reason) *reason = "the data packet does not load";
  }
  return false;
}

void TOstraXmlDataSet::OpenCursor() {
  try {
    TClientDataSet::OpenCursor();
  } catch (...) {
  }
}

void TOstraXmlDataSet::CloseCursor() {
  try {
    TClientDataSet::CloseCursor();
  } catch (...) {
  }
}

TOstraClientDataSet::TOstraClientDataSet(TComponent* owner)
    : TOstraXmlDataSet(owner), provider_(new TDataSetProvider(owner)), dataSource_(new TDataSource(owner)) {
  // The owner frees its components last created first, the provider and
  // the data source before this data set: hear of it so as not to free them
  // again.
  provider_->FreeNotification(this);
  dataSource_->FreeNotification(this);
}

TOstraClientDataSet::~TOstraClientDataSet() {
  ProviderName.clear();
  // The member is null if the owner freed the provider first. Emptying it before the delete means
  // a removal notice arriving during the delete matches nothing.
  if (TDataSetProvider* p = std::exchange(provider_, nullptr)) {
    p->DataSet = nullptr;
    delete p;
  }
  if (TDataSource* d = std::exchange(dataSource_, nullptr)) {
    d->SetDataSet(nullptr);
    delete d;
  }
}

// Forgets a helper that is being freed elsewhere, which is what keeps the destructor from deleting
// it a second time.
void TOstraClientDataSet::Notification(TComponent* c, TOperation op) {
  TOstraXmlDataSet::Notification(c, op);
  if (op != TOperation::opRemove) return;
  if (c == provider_) provider_ = nullptr;
  if (c == dataSource_) dataSource_ = nullptr;
}

// For "Items" the provider becomes "OstraHidden__Provider_Items". ProviderName is copied from the
// provider, so the provider has to be renamed first.
void TOstraClientDataSet::SetDataSetName(const AnsiString& name) {
  SetName(name);
  provider_->SetName(kHiddenProviderPrefix + name);
  dataSource_->SetName(kHiddenDataSourcePrefix + name);
  ProviderName = provider_->Name();
  dataSource_->SetDataSet(this);
}

AnsiString TOstraxQueryUtil::GetEncodedSql() const { return EncodeBase64(SQL, 0); }

// Keeps the given text beside the decoded SQL. GetEncodedSql encodes the current SQL instead, so
// the two can differ once SQL is changed directly.
void TOstraxQueryUtil::SetEncodedSql(const AnsiString& value) {
  EncodedSql = value;
  SQL = DecodeBase64(value);
}

AnsiString TOstraQueryUtil::GetEncodedSql() const { return EncodeBase64(SQLText(), 0); }

void TOstraQueryUtil::SetEncodedSql(const AnsiString& value) {
  EncodedSql = value;
  SetSQL(DecodeBase64(value));
}

TParameters TOstraQueryUtil::GetQueryParams() const {
  TParameters copy;
  // The parameters are reached through a non-const accessor, hence the cast; they are only read
  // here, and changes to the returned copy do not reach the query.
  auto& own = const_cast<TOstraQueryUtil*>(this)->Parameters();
  for (int i = 0; i < own.Count(); ++i) copy.AddParameter() = own.Items(i);
  return copy;
}

AnsiString TOstraStoredProcUtil::DecodeBase64Text(const AnsiString& value) { return DecodeBase64(value); }

namespace {

// The first library (in registration order) with the name, and its number.
TvrFunctionLibrary* FindLibraryFunction(const AnsiString& name, int& index) {
  for (auto& lib : Registries().FunctionLibraries) {
    for (int i = 0; i < lib->List.Count(); ++i)
      if (SameText(lib->List[i], name)) {
        index = i;
        return lib.get();
      }
  }
  // index is left unset here, so callers must test the result before using it.
  return nullptr;
}

}  // namespace

TOstraxQueryBase::TOstraxQueryBase(TComponent* owner) : TOstraxQueryUtil(owner) {
  OnUDFCheck = [](const AnsiString& identifier, bool& accept) {
    int index;
    accept = FindLibraryFunction(identifier, index) != nullptr;
  };
  OnUDFSolve = [](const AnsiString& identifier, const std::vector<AnsiString>& params, Variant& value) {
    int index;
    TvrFunctionLibrary* lib = FindLibraryFunction(identifier, index);
    // An unknown name leaves value as the caller passed it.
    if (!lib) return;
    // The values SQL hands over go in as the texts they are: the engine's
    // parser gives each argument's own text while the function reads it,
    // and evaluates again afterwards, also when the function raises.
    Variant p[3];
    // Arguments past the third are dropped and missing ones stay default Variants: with two
    // arguments, p[2] is untouched.
    for (size_t i = 0; i < params.size() && i < 3; ++i) p[i] = Variant(params[i]);
    TvrParserPassThrough passThrough(Engine().GlobalParser, true);
    lib->DoFunction(index, p[0], p[1], p[2], value);
  };
}

TOstraxQueryBase::~TOstraxQueryBase() {
  OnUDFCheck = nullptr;
  OnUDFSolve = nullptr;
}

void ParseDetailIndex(const AnsiString& text, AnsiString& fields, AnsiString& descFields) {
  fields.clear();
  descFields.clear();
  size_t start = 0;
  // With <= an empty text still makes one pass, whose empty entry is skipped. For "a;b" start goes
  // 0, 2, 4 and the loop ends, as 4 is past the size of 3.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == AnsiString::npos) end = text.size();
    AnsiString entry = Trim(text.substr(start, end - start));
    start = end + 1;
    bool desc = false;
    // Only the last word can be a direction. "First Last" stays whole because "Last" is neither
    // ASC nor DESC, and a lone "DESC" has no blank and so counts as a field name.
    const size_t blank = entry.find_last_of(" \t");
    if (blank != AnsiString::npos) {
      const AnsiString direction = entry.substr(blank + 1);
      desc = SameText(direction, "DESC");
      if (desc || SameText(direction, "ASC")) entry = Trim(entry.substr(0, blank));
    }
    if (entry.empty()) continue;
    fields += (fields.empty() ? "" : ";") + entry;
    // A descending field is in both lists, so descFields is always a subset of fields in the same
    // order.
    if (desc) descFields += (descFields.empty() ? "" : ";") + entry;
  }
}

}  // namespace vr
