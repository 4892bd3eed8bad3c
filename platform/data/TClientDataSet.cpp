// The in-memory data set.
#include "platform/data/TClientDataSet.h"

namespace vr {

void TClientDataSet::InternalOpen() {
  if (!hasData_) DatabaseError("Missing data provider or data packet");
  for (auto& row : pending_) AddRecord(std::move(row));
  pending_.clear();
}

void TClientDataSet::CreateDataSet() {
  SetData(FieldDefs(), {});
}

void TClientDataSet::SetData(std::vector<TFieldDef> defs, std::vector<std::vector<Variant>> rows) {
  if (defs.empty()) DatabaseError("Field definitions are missing");
  for (size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].Name.empty()) DatabaseError("A field definition has no name");
    for (size_t j = 0; j < i; ++j)
      if (SameText(defs[i].Name, defs[j].Name)) DatabaseError("Duplicate field name '" + defs[i].Name + "'");
  }
  Close();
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
  for (size_t r = 0; r < Records().Count(); ++r) Records().SetDeleted(r, true);
  Refilter();
}

void TClientDataSet::CopyDataSet(TDataSet& source) {
  if (&source == this) return;
  bool wasActive = source.Active();
  if (!wasActive) source.Open();
  std::vector<TFieldDef> defs = source.FieldDefs();
  std::vector<std::vector<Variant>> rows;
  TBookmark keep = source.GetBookmark();
  source.DisableControls();
  try {
    for (source.First(); !source.Eof(); source.Next()) {
      std::vector<Variant> row;
      row.reserve(defs.size());
      for (int i = 0; i < source.FieldCount(); ++i) row.push_back(source.Fields(i)->Value());
      rows.push_back(std::move(row));
    }
    if (keep.Valid() && source.BookmarkValid(keep)) source.GotoBookmark(keep);
  } catch (...) {
    source.EnableControls();
    throw;
  }
  source.EnableControls();
  SetData(std::move(defs), std::move(rows));
}

}  // namespace vr
