// TvrWinControl.
#include "objects/TvrWinControl.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

namespace {

// Trims blanks and control characters at both ends.
AnsiString TrimControls(const AnsiString& s) {
  // The cast to unsigned char keeps bytes from 128 up out of the trim; as signed chars they would
  // be negative and count as blanks. A string of blanks alone leaves b equal to e and gives an
  // empty result.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

TvrWinControl::TvrWinControl(TvrControlKind kind) : Kind(kind) {
  if (kind == TvrControlKind::Edit || kind == TvrControlKind::Memo || kind == TvrControlKind::ListBox ||
      kind == TvrControlKind::ComboBox || kind == TvrControlKind::DateEdit || kind == TvrControlKind::DBLookup)
    Color = clWindow;
  Font.Name = "MS Sans Serif";
  Font.Size = 8;
  if (kind == TvrControlKind::DateEdit) Date = vr::Date();
}

bool TvrWinControl::KeyDown(int key) {
  if (Kind != TvrControlKind::ComboBox || Style != csDropDownList) return false;
  if (key != kKeyDelete && key != kKeyBack) return false;
  // Selection and text are cleared before Changed, so a peer that reads the control when notified
  // finds both already empty.
  ItemIndex = -1;
  Text.clear();
  Changed();
  return true;
}

AnsiString TvrWinControl::ItemDisplayText(int index) const {
  if (index < 0 || index >= Items.Count()) return {};
  const AnsiString& item = Items[index];
  if (Style != csLookup) return item;
  const size_t p = item.find(';');
  return p == AnsiString::npos ? item : item.substr(0, p);
}

AnsiString TvrWinControl::ComboValue() const {
  // A valid index takes the whole item, else the typed text counts. In the lookup style "Red;7"
  // gives "7".
  AnsiString text = ItemIndex >= 0 && ItemIndex < Items.Count() ? Items[ItemIndex] : Text;
  if (Style != csLookup) return text;
  const size_t p = text.find(';');
  if (p == AnsiString::npos) return text;
  return TrimControls(text.substr(p + 1, 255));
}

std::vector<std::pair<Variant, AnsiString>> TvrWinControl::LookupRows() const {
  std::vector<std::pair<Variant, AnsiString>> rows;
  TDataSet* ds = ListSource ? ListSource->DataSet() : nullptr;
  if (!ds || KeyField.empty()) return rows;
  try {
    if (!ds->Active()) ds->Open();
    TField* key = ds->FindField(KeyField);
    TField* shown = ds->FindField(ListField.empty() ? KeyField : ListField);
    if (!key || !shown) return rows;
    // The walk moves the source's own cursor, so its place is kept first and taken up again
    // afterwards if the bookmark still holds.
    const TBookmark here = ds->GetBookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) rows.emplace_back(key->Value(), shown->AsString());
    if (here.Valid() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
    ds->EnableControls();
  } catch (const Exception&) {
    // a list source that cannot open offers no rows
  }
  return rows;
}

void TvrWinControl::SelectKey(const Variant& value) {
  // Starting from null leaves no key when nothing matches. Keys are compared as strings, so
  // variants of different types match when their texts are equal; the first match wins and the
  // row's own key is stored.
  KeyValue = Variant::Null();
  for (const auto& [key, shown] : LookupRows())
    if (!key.IsNullOrEmpty() && !value.IsNullOrEmpty() && key.AsString() == value.AsString()) {
      KeyValue = key;
      Text = shown;
      break;
    }
  Changed();
}

}  // namespace vr
