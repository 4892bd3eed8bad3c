// The in-memory data set.
#include "platform/data/TClientDataSet.h"

#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// The definitions and the view's records of an open data set, its position
// kept.
void CollectData(TDataSet& source, std::vector<TFieldDef>& defs, std::vector<std::vector<Variant>>& rows) {
  defs = source.FieldDefs();
  TBookmark keep = source.GetBookmark();
  // The walk moves the source, so its listeners are held back until its position is restored.
  source.DisableControls();
  try {
    // First and Next raise when the source is being edited or inserted into.
    for (source.First(); !source.Eof(); source.Next()) {
      std::vector<Variant> row;
      row.reserve(defs.size());
      for (int i = 0; i < source.FieldCount(); ++i) row.push_back(source.Fields(i)->Value());
      rows.push_back(std::move(row));
    }
    if (keep.Valid() && source.BookmarkValid(keep)) source.GotoBookmark(keep);
  } catch (...) {
    // The disabling is counted, so a failed walk has to undo it too.
    source.EnableControls();
    throw;
  }
  source.EnableControls();
}

}  // namespace

// Fills the records, and is reached only when there are no field objects yet, since records
// outlive a close. Data of its own comes before a provider.
void TClientDataSet::InternalOpen() {
  if (!hasData_ && !ProviderName.empty()) {
    TDataSetProvider* provider = nullptr;
    // Only components of the same owner are searched, so a data set without an owner finds no
    // provider.
    if (TComponent* owner = Owner())
      for (int i = 0; i < owner->ComponentCount() && !provider; ++i)
        if (SameText(owner->Components(i)->Name(), ProviderName))
          provider = dynamic_cast<TDataSetProvider*>(owner->Components(i));
    if (!provider) DatabaseError("Provider '" + ProviderName + "' not found");
    if (!provider->DataSet) DatabaseError("Provider '" + ProviderName + "' has no data set");
    TDataSet& source = *provider->DataSet;
    if (!source.Active()) source.Open();
    std::vector<TFieldDef> defs;
    std::vector<std::vector<Variant>> rows;
    CollectData(source, defs, rows);
    FieldDefs() = std::move(defs);
    for (auto& row : rows) AddRecord(std::move(row));
    // From here on the copied records count as own data, and reopening does not ask the provider
    // again.
    hasData_ = true;
    return;
  }
  if (!hasData_) DatabaseError("Missing data provider or data packet");
  // The rows had to wait in pending_ because opening resets the record store just before this
  // call.
  for (auto& row : pending_) AddRecord(std::move(row));
  pending_.clear();
}

void TClientDataSet::CreateDataSet() {
  SetData(FieldDefs(), {});
}

void TClientDataSet::SetData(std::vector<TFieldDef> defs, std::vector<std::vector<Variant>> rows) {
  if (defs.empty()) DatabaseError("Field definitions are missing");
  // The definitions are checked before anything is closed, so bad ones leave the data set as it
  // was. Names that differ only in case clash, because fields are found without regard to case.
  for (size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].Name.empty()) DatabaseError("A field definition has no name");
    for (size_t j = 0; j < i; ++j)
      if (SameText(defs[i].Name, defs[j].Name)) DatabaseError("Duplicate field name '" + defs[i].Name + "'");
  }
  Close();
  // DropData does nothing on an open data set, so Close goes first. Dropping the fields is what
  // makes Open call InternalOpen and take the pending rows.
  DropData();
  FieldDefs() = std::move(defs);
  for (auto& row : rows)
    for (size_t i = 0; i < row.size() && i < FieldDefs().size(); ++i)
      row[i] = CoerceToFieldType(row[i], FieldDefs()[i].DataType);
  pending_ = std::move(rows);
  hasData_ = true;
  Open();
}

void TClientDataSet::EmptyDataSet() {
  if (!Active()) return;
  if (State() != TDataSetState::dsBrowse) Cancel();
  // This marks every stored record, including those a filter or master range hides.
  for (size_t r = 0; r < Records().Count(); ++r) Records().SetDeleted(r, true);
  Refilter();
}

void TClientDataSet::CopyDataSet(TDataSet& source) {
  // Copying onto itself would only replace the records by the current view.
  if (&source == this) return;
  if (!source.Active()) source.Open();
  std::vector<TFieldDef> defs;
  std::vector<std::vector<Variant>> rows;
  CollectData(source, defs, rows);
  SetData(std::move(defs), std::move(rows));
}

void TClientDataSet::LoadFromStream(TStream& stream) {
  const int64_t left = stream.GetSize() - stream.Position();
  CheckDataPacketSize(static_cast<uint64_t>(std::max<int64_t>(left, 0)));
  std::string bytes = stream.ReadBytes(static_cast<size_t>(left));
  TDataPacket packet = ReadDataPacket(bytes);
  SetData(std::move(packet.Fields), std::move(packet.Rows));
}

void TClientDataSet::LoadFromFile(const AnsiString& fileName) {
  TMemoryStream s;
  s.LoadFromFile(fileName);
  LoadFromStream(s);
}

void TClientDataSet::SaveToStream(TStream& stream) {
  if (!Active()) DatabaseError("Cannot save a closed data set");
  stream.WriteBytes(WriteDataPacket(*this));
}

void TClientDataSet::SaveToFile(const AnsiString& fileName) {
  // The packet is completed in memory first, so a failure in building it does not touch the file.
  TMemoryStream s;
  SaveToStream(s);
  s.SaveToFile(fileName);
}

}  // namespace vr
