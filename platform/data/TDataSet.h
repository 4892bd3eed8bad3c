// TDataSet: the base of every data set (in-memory, query, stored procedure,
// table, schema list).
//
// A data set, once open, holds its records in memory: a descendant's
// InternalOpen fills the field definitions and the records (an ODBC result
// is fetched whole), and the base does everything else the same way for all
// kinds: walking, bookmarks, sorting by an index, filters, master/detail
// ranges, editing where the kind allows it, and the notifications of the data
// sources that controls and detail data sets listen to.
//
// The view: the records that pass the filter and the master range, in index
// order. RecNo, RecordCount, First..Last and Eof/Bof refer to the view.
// Bookmarks name a stored record and stay valid across re-sorts, filters and
// master moves (a bookmark of a record outside the view cannot be gone to).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/data/TField.h"
#include "platform/data/TRecordStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"

namespace vr {

class TDataSource;
class TStringList;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A bookmark: the identity of a stored record. Empty when not valid.
struct TBookmark {
  long long Id = -1;
  bool Valid() const { return Id >= 0; }
  bool operator==(const TBookmark&) const = default;
};

using TDataSetNotifyEvent = std::function<void(TDataSet& sender)>;
using TFilterRecordEvent = std::function<void(TDataSet& sender, bool& accept)>;

class TDataSet : public TComponent {
 public:
  VR_CLASS_NAME(TDataSet)
  explicit TDataSet(TComponent* owner = nullptr);
  ~TDataSet() override;

  // Opening and closing. Open of an open data set and Close of a closed one
  // do nothing. Errors of opening pass to the caller; the data set stays
  // closed.
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool v) { v ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Walking.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return view_.empty(); }
  int RecordCount() const;
  // Takes every row still to come from a fetch beside the walk (see
  // FetchMore); nothing when none is running.
  void FetchAllRows() const;
  // 1-based position in the view; 0 when empty or closed.
  int RecNo() const;
  void SetRecNo(int recNo);

  // Bookmarks.
  TBookmark GetBookmark() const;
  // Moves to the record; EDatabaseError when it is not in the view.
  void GotoBookmark(const TBookmark& b);
  bool BookmarkValid(const TBookmark& b) const;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

  // Fields (valid while open). FieldByName raises EDatabaseError naming the
  // field and the data set when there is none; FindField answers nothing.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int i) const { return fields_.at(static_cast<size_t>(i)).get(); }
  TField* FindField(std::string_view name) const;
  TField* FieldByName(std::string_view name) const;
  void GetFieldNames(TStringList& list) const;
  // Field definitions: what the data set had when it was last open, or, for
  // an in-memory data set, what it will create.
  std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }
  const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
  // The value of a field of the current record (Null when absent).
  Variant FieldValue(int field) const;

  // Controls and notifications: while disabled, data sources hear nothing;
  // the last EnableControls tells them the data changed.
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Filters: with Filtered set, a record is in the view when the filter text
  // accepts it (see TFilterExpression) and OnFilterRecord (when set) accepts it.
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool v);
  TFilterRecordEvent OnFilterRecord;

  // Sorting: the index fields (names separated by ';') of the current index
  // definition (IndexName) or of IndexFieldNames, which exclude each other.
  std::vector<TIndexDef>& IndexDefs() { return indexDefs_; }
  const AnsiString& IndexName() const { return indexName_; }
  void SetIndexName(const AnsiString& name);
  const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const AnsiString& names);
  // The names of the current index's fields, in order.
  std::vector<AnsiString> IndexFieldList() const;

  // Master/detail: with a master source, the view holds the records whose
  // first index fields (or, without an index, the fields of the same names)
  // equal the master's current values of MasterFields (names separated by ';').
  TDataSource* MasterSource() const { return masterSource_; }
  void SetMasterSource(TDataSource* source);
  const AnsiString& MasterFields() const { return masterFields_; }
  void SetMasterFields(const AnsiString& names);

  // Editing (the in-memory data set; other kinds raise EDatabaseError).
  virtual bool CanModify() const { return false; }
  void Append();
  void Insert() { Append(); }
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Append, set every field from values in field order, Post.
  void AppendRecord(const std::vector<Variant>& values);

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, AfterScroll;

  // Used by fields.
  // The current record's value, made from the stored column.
  Variant StoredValue(int field) const;
  void StoreValue(int field, const Variant& v);
  bool HasCurrentRecord() const { return Active() && !view_.empty(); }

  // Used by data sources: attachment of a source to this data set.
  void AttachSource(TDataSource* s);
  void DetachSource(TDataSource* s);

 protected:
  // The opening and closing steps between the Before/After events: kinds
  // that must wrap them (expand parameters first, never raise) override
  // these and call the inherited step. An OpenCursor that returns with the
  // data set still closed makes Open end quietly.
  virtual void OpenCursor();
  virtual void CloseCursor();
  // Fills fieldDefs_ and records_ (through AddRecord). Raises on failure.
  virtual void InternalOpen() = 0;
  // Releases what the kind holds; the base drops fields and records after it
  // unless KeepRecordsOnClose answers true.
  virtual void InternalClose() {}
  virtual bool KeepRecordsOnClose() const { return false; }

  void AddRecord(const std::vector<Variant>& values);
  // A kind that opens with only the first rows of its result (the rest
  // fetched beside the walk) says so after InternalOpen; FetchMore then adds
  // the next rows (AddRecord) and answers false once none come any more.
  // The walk takes them as it passes the last row it has; whatever needs
  // every row (a count, the last row, a filter, an index or a master range,
  // editing) takes them all first.
  void SetRowsToCome() { rowsToCome_ = true; }
  virtual bool FetchMore() { return false; }
  void ClearRecords();
  // Drops the fields and records of a closed data set (new definitions follow).
  void DropData();
  TRecordStore& Records() { return records_; }
  // Rebuilds the view (after the records, filter, index or master changed),
  // keeping the current record when it is still in the view.
  void Refilter();
  // The message text naming this data set in errors.
  AnsiString ErrorName() const;
  [[noreturn]] void DatabaseError(const AnsiString& message) const;
  // The master source scrolled, opened or closed: the base follows it by
  // rebuilding the view.
  virtual void MasterChanged();

 private:
  friend class TDataSource;
  void CreateFields();
  bool RecordPasses(size_t record);
  void DataEvent();       // the data changed (open, refilter, post)
  void ScrollEvent();     // the current record changed
  void CheckActive() const;
  void CheckBrowse() const;
  size_t CurrentRecord() const { return view_[static_cast<size_t>(pos_)]; }
  // Takes the next rows of a fetch beside the walk into the records and
  // the view, which holds every record in stored order while rows come.
  bool TakeMoreRows();
  // The view is every record in stored order.
  bool PlainView() const;

  TDataSetState state_ = TDataSetState::dsInactive;
  std::vector<TFieldDef> fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  TRecordStore records_;           // the stored rows, column by column
  std::vector<size_t> view_;       // record indexes, in view order
  long long pos_ = 0;              // index into view_
  bool eof_ = true, bof_ = true;
  long long insertedRecord_ = -1;  // the record an Append made, until Post/Cancel
  std::vector<Variant> editBackup_;
  int disableCount_ = 0;
  bool changedWhileDisabled_ = false;

  AnsiString filter_;
  bool filtered_ = false;
  std::unique_ptr<class TFilterExpression> filterExpr_;

  std::vector<TIndexDef> indexDefs_;
  AnsiString indexName_, indexFieldNames_;

  TDataSource* masterSource_ = nullptr;
  AnsiString masterFields_;

  std::vector<TDataSource*> sources_;  // sources showing this data set
  bool inDataEvent_ = false;
  bool rowsToCome_ = false;  // a fetch beside the walk has more rows
};

}  // namespace vr
