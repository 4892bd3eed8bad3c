// The data-set base: records, the view over them, walking, bookmarks,
// filters, index order, master/detail ranges, editing and notifications.
#include "platform/data/TDataSet.h"

#include <algorithm>
#include <cassert>

#include "platform/data/TDataSource.h"
#include "platform/data/TFilterExpression.h"
#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

// Splits a ';'-separated list of names, trimming blanks and dropping empties.
std::vector<AnsiString> SplitNames(std::string_view text) {
  std::vector<AnsiString> out;
  size_t start = 0;
  // The last name ends at the text's size, which puts start one past it and ends the loop. A; ;B;
  // gives A and B.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    AnsiString item = Trim(text.substr(start, end - start));
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// Links are undone on both sides: the sources forget this data set and the master source drops it
// as a detail, or a later notification would reach a dead object.
TDataSet::~TDataSet() {
  for (TDataSource* s : sources_) s->dataSet_ = nullptr;
  sources_.clear();
  if (masterSource_) masterSource_->RemoveDetail(this);
  masterSource_ = nullptr;
}

// The prefix of every DatabaseError message. Derived classes look for it to avoid adding it twice.
AnsiString TDataSet::ErrorName() const { return Name().empty() ? AnsiString(ClassName()) : Name(); }

void TDataSet::DatabaseError(const AnsiString& message) const { throw EDatabaseError(ErrorName() + ": " + message); }

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

// Moving away during an edit would leave the half-written record behind, so walking and deleting
// go through this check.
void TDataSet::CheckBrowse() const {
  CheckActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
    DatabaseError("Dataset not in browse mode; post or cancel the edit first");
}

// ---- opening and closing ----------------------------------------------------

void TDataSet::Open() {
  if (Active()) return;
  if (BeforeOpen) BeforeOpen(*this);
  OpenCursor();
  if (!Active()) return;  // a kind that swallows its errors stays closed
  First();
  // The loop runs over a copy, since a notified source may attach or detach while it runs.
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->StateChanged();
  DataEvent();
  if (AfterOpen) AfterOpen(*this);
}

// Loads records, makes the fields and builds the view, in that order. A kind that keeps its
// records skips the load when its fields are still there; on failure it keeps them too, while
// other kinds drop everything.
void TDataSet::OpenCursor() {
  try {
    rowsToCome_ = false;
    if (!KeepRecordsOnClose() || fields_.empty()) {
      records_.Reset(0);
      InternalOpen();
    }
    CreateFields();
    state_ = TDataSetState::dsBrowse;
    pos_ = 0;
    Refilter();
  } catch (...) {
    state_ = TDataSetState::dsInactive;
    view_.clear();
    if (!KeepRecordsOnClose()) {
      records_.Reset(0);
      fields_.clear();
    }
    throw;
  }
}

void TDataSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(*this);
  // An unfinished edit is cancelled on closing, not posted.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Cancel();
  CloseCursor();
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->StateChanged();
  DataEvent();
  if (AfterClose) AfterClose(*this);
}

void TDataSet::CloseCursor() {
  state_ = TDataSetState::dsInactive;
  // Lowered before InternalClose, which may end the fetch, so that nothing asks for rows from it
  // afterwards.
  rowsToCome_ = false;
  std::vector<size_t>().swap(view_);  // a closed data set holds no room for its rows
  pos_ = 0;
  eof_ = bof_ = true;
  InternalClose();
  if (!KeepRecordsOnClose()) {
    records_.Reset(0);
    fields_.clear();
  }
}

void TDataSet::CreateFields() {
  // Existing field objects are kept, so pointers to them survive a reopen. Only the counts are
  // compared: whoever replaces the definitions has to clear the fields first, as DropData does.
  if (!fields_.empty() && fields_.size() == fieldDefs_.size()) return;
  fields_.clear();
  for (size_t i = 0; i < fieldDefs_.size(); ++i)
    fields_.push_back(std::make_unique<TField>(this, static_cast<int>(i), fieldDefs_[i]));
}

// Adds to the store only. The record shows once Refilter or TakeMoreRows puts it into the view.
void TDataSet::AddRecord(const std::vector<Variant>& values) {
  // The first record of these definitions sets up their columns.
  if (records_.Columns() != fieldDefs_.size()) records_.Reset(fieldDefs_.size());
  records_.Append(values);
}

void TDataSet::DropData() {
  if (Active()) return;
  records_.Reset(0);
  fields_.clear();
}

// True when the view is simply the undeleted records in stored order. Only then can rows still
// arriving be added at its end without filtering or sorting.
bool TDataSet::PlainView() const {
  return !(masterSource_ && !masterFields_.empty()) && !filtered_ && IndexFieldList().empty();
}

// Takes one more portion of rows. False means that none came and none will, so callers can loop on
// it; a portion may also be empty with more to follow.
bool TDataSet::TakeMoreRows() {
  if (!rowsToCome_) return false;
  const size_t before = records_.Count();
  try {
    if (!FetchMore()) rowsToCome_ = false;
  } catch (...) {
    // Without this, a loop that fetches every row would ask a failed fetch again.
    rowsToCome_ = false;
    throw;
  }
  // New records have the numbers from the old count on: with 1 before and 513 after, the view
  // gains records 1 to 512.
  for (size_t r = before; r < records_.Count(); ++r)
    if (!records_.Deleted(r)) view_.push_back(r);
  return records_.Count() > before || rowsToCome_;
}

// Const because counting and bookmark checks are. The view grows at its end, and the current
// position stays; an error of the fetch is raised here.
void TDataSet::FetchAllRows() const {
  auto* self = const_cast<TDataSet*>(this);
  while (self->rowsToCome_) self->TakeMoreRows();
}

void TDataSet::ClearRecords() {
  // Rows still to come are taken first, or they would turn up in the emptied store later.
  FetchAllRows();
  records_.Reset(fieldDefs_.size());
  view_.clear();
  pos_ = 0;
  eof_ = bof_ = true;
}

// ---- walking ----------------------------------------------------------------

void TDataSet::First() {
  CheckBrowse();
  pos_ = 0;
  bof_ = true;
  eof_ = view_.empty();
  ScrollEvent();
}

void TDataSet::Last() {
  CheckBrowse();
  // The last record is known only when all rows are in.
  FetchAllRows();
  pos_ = view_.empty() ? 0 : static_cast<long long>(view_.size()) - 1;
  // The end flag is set while the last record is current, so a loop that tests Eof stops here at
  // once.
  eof_ = true;
  bof_ = view_.empty();
  ScrollEvent();
}

void TDataSet::Next() {
  CheckBrowse();
  // At the last known row more are asked for, again and again while a portion brings nothing to
  // show.
  while (pos_ + 1 >= static_cast<long long>(view_.size()) && TakeMoreRows()) {
  }
  if (pos_ + 1 < static_cast<long long>(view_.size())) {
    ++pos_;
    bof_ = eof_ = false;
    ScrollEvent();
  } else {
    // The position stays on the last record and only the flag changes. With three rows, a
    // First/Next loop visits positions 0, 1 and 2, and the third Next ends it.
    eof_ = true;
  }
}

void TDataSet::Prior() {
  CheckBrowse();
  if (pos_ > 0 && !view_.empty()) {
    --pos_;
    bof_ = eof_ = false;
    ScrollEvent();
  } else {
    bof_ = true;
  }
}

// Returns the steps really made, negative for backward ones. From the first of three rows,
// MoveBy(5) gives 2: the third Next only sets the end flag.
int TDataSet::MoveBy(int distance) {
  int moved = 0;
  while (distance > 0 && !Eof()) {
    long long before = pos_;
    Next();
    if (pos_ != before) ++moved;
    --distance;
  }
  while (distance < 0 && !Bof()) {
    long long before = pos_;
    Prior();
    if (pos_ != before) --moved;
    ++distance;
  }
  return moved;
}

// Counts the view, not the store, so records that are deleted or filtered out do not count.
int TDataSet::RecordCount() const {
  FetchAllRows();
  return Active() ? static_cast<int>(view_.size()) : 0;
}

int TDataSet::RecNo() const { return HasCurrentRecord() ? static_cast<int>(pos_) + 1 : 0; }

void TDataSet::SetRecNo(int recNo) {
  CheckBrowse();
  FetchAllRows();
  // Numbers start at 1, and one out of range is ignored without an error.
  if (recNo < 1 || recNo > static_cast<int>(view_.size())) return;
  pos_ = recNo - 1;
  bof_ = eof_ = false;
  ScrollEvent();
}

// ---- bookmarks --------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
  if (!HasCurrentRecord()) return TBookmark{};
  // The mark is the record's number in the store, not its place in the view. It holds through
  // sorting and filtering, and deleting only flags records, so numbers do not shift.
  return TBookmark{static_cast<long long>(CurrentRecord())};
}

// A stored record that the filter or master range hides is not valid either, because GotoBookmark
// could not reach it.
bool TDataSet::BookmarkValid(const TBookmark& b) const {
  FetchAllRows();
  if (!Active() || !b.Valid() || static_cast<size_t>(b.Id) >= records_.Count()) return false;
  return !records_.Deleted(static_cast<size_t>(b.Id)) &&
         std::find(view_.begin(), view_.end(), static_cast<size_t>(b.Id)) != view_.end();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckBrowse();
  FetchAllRows();
  auto it = b.Valid() ? std::find(view_.begin(), view_.end(), static_cast<size_t>(b.Id)) : view_.end();
  if (it == view_.end()) DatabaseError("Record not found");
  pos_ = it - view_.begin();
  bof_ = eof_ = false;
  ScrollEvent();
}

// Orders by place in the view, not by record number. A record outside the view counts as after one
// inside it.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  if (a.Id == b.Id) return 0;
  FetchAllRows();
  auto pa = std::find(view_.begin(), view_.end(), static_cast<size_t>(a.Id));
  auto pb = std::find(view_.begin(), view_.end(), static_cast<size_t>(b.Id));
  return pa < pb ? -1 : 1;
}

// ---- fields -----------------------------------------------------------------

TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Field '" + AnsiString(name) + "' not found");
  return f;
}

void TDataSet::GetFieldNames(TStringList& list) const {
  list.Clear();
  // A data set without field objects, such as one not opened yet, answers from its definitions.
  if (!fields_.empty()) {
    for (const auto& f : fields_) list.Add(f->FieldName());
  } else {
    for (const auto& d : fieldDefs_) list.Add(d.Name);
  }
}

// Lenient reading: no current record or an index out of range gives Null, not an error.
Variant TDataSet::FieldValue(int field) const {
  if (!HasCurrentRecord() || field < 0 || field >= FieldCount()) return Variant::Null();
  return fields_[static_cast<size_t>(field)]->Value();
}

Variant TDataSet::StoredValue(int field) const {
  assert(HasCurrentRecord());
  return records_.Get(CurrentRecord(), static_cast<size_t>(field));
}

// Values go straight into the stored record. Cancel can undo them only because Edit copied the row
// first or Append marked it as inserted.
void TDataSet::StoreValue(int field, const Variant& v) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    DatabaseError("Dataset not in edit or insert mode");
  records_.Set(CurrentRecord(), static_cast<size_t>(field), v);
}

// ---- notifications ----------------------------------------------------------

void TDataSet::AttachSource(TDataSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void TDataSet::DetachSource(TDataSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

// Calls nest, and only the one that brings the count to zero sends a single event for everything
// held back. A surplus call does nothing.
void TDataSet::EnableControls() {
  if (disableCount_ > 0 && --disableCount_ == 0 && changedWhileDisabled_) {
    changedWhileDisabled_ = false;
    DataEvent();
  }
}

void TDataSet::DataEvent() {
  if (disableCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  // A change made by a listener during the notification starts no second round, which could go on
  // forever.
  if (inDataEvent_) return;
  inDataEvent_ = true;
  try {
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataChanged();
  } catch (...) {
    // Left set, the flag would silence every later event.
    inDataEvent_ = false;
    throw;
  }
  inDataEvent_ = false;
}

void TDataSet::ScrollEvent() {
  // A scroll event suppressed while controls are disabled is dropped, whereas the data event is
  // made up for later.
  if (AfterScroll && disableCount_ == 0) AfterScroll(*this);
  DataEvent();
}

// ---- filters, index order, master range ------------------------------------

void TDataSet::SetFilter(const AnsiString& text) {
  // The text is parsed before anything is stored, so a bad one leaves the old filter working.
  std::unique_ptr<TFilterExpression> expr;
  if (!Trim(text).empty()) expr = std::make_unique<TFilterExpression>(text);  // raises on bad text
  filter_ = text;
  filterExpr_ = std::move(expr);
  if (Active() && filtered_) Refilter();
}

void TDataSet::SetFiltered(bool v) {
  if (filtered_ == v) return;
  filtered_ = v;
  if (Active()) Refilter();
}

// An index name and a list of index fields exclude each other: setting one clears the other, but
// setting an empty one leaves the other alone.
void TDataSet::SetIndexName(const AnsiString& name) {
  indexName_ = name;
  if (!name.empty()) indexFieldNames_.clear();
  if (Active()) Refilter();
}

void TDataSet::SetIndexFieldNames(const AnsiString& names) {
  indexFieldNames_ = names;
  if (!names.empty()) indexName_.clear();
  if (Active()) Refilter();
}

// The field list comes before the index name. A name without a definition gives an empty list,
// which means stored order.
std::vector<AnsiString> TDataSet::IndexFieldList() const {
  if (!indexFieldNames_.empty()) return SplitNames(indexFieldNames_);
  if (!indexName_.empty()) {
    for (const TIndexDef& d : indexDefs_)
      if (SameText(d.Name, indexName_)) return SplitNames(d.Fields);
  }
  return {};
}

void TDataSet::SetMasterSource(TDataSource* source) {
  if (source == masterSource_) return;
  if (masterSource_) masterSource_->RemoveDetail(this);
  masterSource_ = source;
  if (masterSource_) masterSource_->AddDetail(this);
  if (Active()) Refilter();
}

void TDataSet::SetMasterFields(const AnsiString& names) {
  masterFields_ = names;
  if (Active()) Refilter();
}

void TDataSet::MasterChanged() {
  // During an edit the master's move is ignored, so the record being edited stays current.
  if (!Active() || state_ != TDataSetState::dsBrowse) return;
  Refilter();
  First();
}

bool TDataSet::RecordPasses(size_t record) {
  // Evaluated with the record made current for the filter's and the
  // handler's field reads.
  if (filtered_ && (filterExpr_ || OnFilterRecord)) {
    // The view is swapped for one that holds just this record, which makes it current for every
    // field read. View and position must be put back on the error path too.
    size_t savedPos = static_cast<size_t>(pos_);
    std::vector<size_t> savedView;
    savedView.swap(view_);
    view_.assign(1, record);
    pos_ = 0;
    bool accept = true;
    try {
      if (filterExpr_) accept = filterExpr_->Evaluate(*this);
      // The handler sees only records that the filter text accepted, and starts from accept being
      // true.
      if (accept && OnFilterRecord) OnFilterRecord(*this, accept);
    } catch (...) {
      view_.swap(savedView);
      pos_ = static_cast<long long>(savedPos);
      throw;
    }
    view_.swap(savedView);
    pos_ = static_cast<long long>(savedPos);
    return accept;
  }
  return true;
}

// Rebuilds the view from the store: master range, then filter, then index order. The current
// record stays current if it is still visible; otherwise the first one becomes current.
void TDataSet::Refilter() {
  // While rows come the view is the plain one; any other needs them all.
  if (!PlainView()) FetchAllRows();
  TBookmark keep = GetBookmark();
  // Built on the side, because RecordPasses borrows view_ and an error in a filter or field lookup
  // should leave the old view in place.
  std::vector<size_t> view;
  view.reserve(records_.Count());

  // The master range: detail fields and the master's current values.
  std::vector<int> detailIdx;
  std::vector<Variant> masterValues;
  bool masterEmpty = false;
  if (masterSource_ && !masterFields_.empty()) {
    TDataSet* master = masterSource_->DataSet();
    std::vector<AnsiString> mnames = SplitNames(masterFields_);
    std::vector<AnsiString> dnames = IndexFieldList();
    // With no master record there is nothing to match, so the detail shows no rows at all.
    if (!master || !master->Active() || master->IsEmpty()) {
      masterEmpty = true;
    } else {
      for (size_t i = 0; i < mnames.size(); ++i) {
        TField* mf = master->FieldByName(mnames[i]);
        // Master fields pair with index fields by position, and one without a partner uses its own
        // name. Id;Kind over the index OrderId matches Id to OrderId and Kind to Kind.
        const AnsiString& dn = i < dnames.size() ? dnames[i] : mnames[i];
        TField* df = FieldByName(dn);
        detailIdx.push_back(df->Index());
        // Converted once to the detail field's type, so the loop below compares values of one
        // kind.
        masterValues.push_back(CoerceToFieldType(mf->Value(), df->DataType()));
      }
    }
  }

  if (!masterEmpty) {
    for (size_t r = 0; r < records_.Count(); ++r) {
      if (records_.Deleted(r)) continue;
      bool in = true;
      // Every pair has to match. A null or empty value matches nothing, not even another empty
      // one.
      for (size_t k = 0; k < detailIdx.size() && in; ++k) {
        const Variant v = records_.Get(r, static_cast<size_t>(detailIdx[k]));
        in = !v.IsNullOrEmpty() && !masterValues[k].IsNullOrEmpty() && CompareFieldValues(v, masterValues[k]) == 0;
      }
      // The record being inserted skips range and filter, or it would vanish while its fields are
      // still blank.
      if (in && static_cast<long long>(r) != insertedRecord_) in = RecordPasses(r);
      if (in || static_cast<long long>(r) == insertedRecord_) view.push_back(r);
    }
  }

  // Index order (stable, so equal keys keep their stored order).
  std::vector<AnsiString> keys = IndexFieldList();
  if (!keys.empty()) {
    std::vector<AnsiString> desc;
    unsigned options = 0;
    // Options and descending fields belong to a named index; a plain field list sorts ascending
    // and minds case.
    if (indexFieldNames_.empty()) {
      for (const TIndexDef& d : indexDefs_)
        if (SameText(d.Name, indexName_)) {
          desc = SplitNames(d.DescFields);
          options = d.Options;
        }
    }
    struct Key {
      int field;
      bool descending;
    };
    std::vector<Key> order;
    for (const AnsiString& k : keys) {
      // The index's descending option turns every key round, DescFields only the keys it names.
      bool d = (options & ixDescending) != 0;
      for (const AnsiString& x : desc)
        if (SameText(x, k)) d = true;
      order.push_back(Key{FieldByName(k)->Index(), d});
    }
    bool ci = (options & ixCaseInsensitive) != 0;
    // The first key that differs decides. With keys Kind and descending Id, (1,9) comes before
    // (1,5), and both before (2,7).
    std::stable_sort(view.begin(), view.end(), [&](size_t a, size_t b) {
      for (const Key& k : order) {
        int c = CompareFieldValues(records_.Get(a, static_cast<size_t>(k.field)),
                                   records_.Get(b, static_cast<size_t>(k.field)), ci);
        if (c != 0) return k.descending ? c > 0 : c < 0;
      }
      return false;
    });
  }

  view_.swap(view);
  pos_ = 0;
  if (keep.Valid()) {
    auto it = std::find(view_.begin(), view_.end(), static_cast<size_t>(keep.Id));
    if (it != view_.end()) pos_ = it - view_.begin();
  }
  eof_ = bof_ = view_.empty();
  DataEvent();
}

// ---- editing ----------------------------------------------------------------

void TDataSet::Append() {
  CheckBrowse();
  // The new record has to come after every fetched one, in the store and in the view.
  FetchAllRows();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
  // A data set that has held no records yet has no columns set up.
  if (records_.Columns() != fieldDefs_.size()) records_.Reset(fieldDefs_.size());
  records_.Append(std::vector<Variant>(fieldDefs_.size(), Variant::Null()));
  // Refilter uses this number to keep the record visible, and Cancel to find it again.
  insertedRecord_ = static_cast<long long>(records_.Count()) - 1;
  view_.push_back(records_.Count() - 1);
  pos_ = static_cast<long long>(view_.size()) - 1;
  eof_ = bof_ = false;
  state_ = TDataSetState::dsInsert;
}

void TDataSet::Edit() {
  CheckActive();
  FetchAllRows();
  if (state_ != TDataSetState::dsBrowse) return;
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
  // Editing an empty data set starts an insert instead.
  if (view_.empty()) {
    Append();
    return;
  }
  // The whole row is copied, because field writes change the stored record at once.
  editBackup_ = records_.Row(CurrentRecord());
  state_ = TDataSetState::dsEdit;
}

void TDataSet::Post() {
  CheckActive();
  if (state_ == TDataSetState::dsBrowse) return;
  // Checked before the state changes, so a missing value leaves the edit open to be completed or
  // cancelled.
  for (size_t i = 0; i < fieldDefs_.size(); ++i)
    if (fieldDefs_[i].Required && records_.Get(CurrentRecord(), i).IsNullOrEmpty())
      DatabaseError("Field '" + fieldDefs_[i].Name + "' must have a value");
  state_ = TDataSetState::dsBrowse;
  insertedRecord_ = -1;
  editBackup_.clear();
  // With insertedRecord_ cleared, the filter now judges the new record as well. A posted record
  // can therefore move or disappear from the view.
  Refilter();
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    size_t inserted = static_cast<size_t>(insertedRecord_);
    // The record is only flagged, which keeps the other records' numbers, and so their bookmarks,
    // unchanged.
    records_.SetDeleted(inserted, true);
    insertedRecord_ = -1;
    state_ = TDataSetState::dsBrowse;
    // A re-sort or filter change during the insert may have moved it.
    auto it = std::find(view_.begin(), view_.end(), inserted);
    long long at = it - view_.begin();
    if (it != view_.end()) view_.erase(it);
    // The record after the removed one takes its place, or the new last one does: removing
    // position 4 of five rows leaves position 3.
    pos_ = std::min<long long>(at, static_cast<long long>(view_.size()) - 1);
    if (pos_ < 0) pos_ = 0;
    eof_ = bof_ = view_.empty();
    DataEvent();
  } else if (state_ == TDataSetState::dsEdit) {
    // The saved row goes back as a whole, whichever fields were changed.
    records_.SetRow(CurrentRecord(), editBackup_);
    editBackup_.clear();
    state_ = TDataSetState::dsBrowse;
    DataEvent();
  }
}

void TDataSet::Delete() {
  CheckBrowse();
  FetchAllRows();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
  if (view_.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
  records_.SetDeleted(CurrentRecord(), true);
  long long p = pos_;
  view_.erase(view_.begin() + p);
  // Deleting position 1 of three leaves position 1, now the former third record. Deleting position
  // 2 steps back to 1.
  pos_ = std::min<long long>(p, static_cast<long long>(view_.size()) - 1);
  if (pos_ < 0) pos_ = 0;
  eof_ = bof_ = view_.empty();
  DataEvent();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  // Outside the try, since a failed Append has started no insert to cancel.
  Append();
  try {
    // Surplus values are ignored, and fields without a value stay Null.
    for (size_t i = 0; i < values.size() && i < fields_.size(); ++i) fields_[i]->SetValue(values[i]);
    Post();
  } catch (...) {
    // A refused value or a missing required one takes the half-filled record away again.
    Cancel();
    throw;
  }
}

}  // namespace vr
