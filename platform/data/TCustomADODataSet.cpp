// Running commands over ODBC for the connection's data sets.
#include "platform/data/TCustomADODataSet.h"

#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/data/OdbcSupport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"

namespace vr {

// Rows in a batch the fetch hands over (the first batch is the first row
// alone, so the walk starts at once), and batches waiting at most: a few
// thousand rows keep the walk from ever waiting for the driver, and more
// only hold memory (a row waiting takes some hundred bytes).
constexpr size_t kBesideBatch = 512;
constexpr size_t kBesideBatchesWaiting = 8;
// Batches the walk has read, kept for the fetch to fill again.
constexpr size_t kBesideSpareBatches = 8;

// A fetch beside the walk: the statement, whose only user is the fetching
// thread until it has ended, and the batches of rows it hands over.
struct TCustomADODataSet::TBesideFetch {
  std::unique_ptr<odbc::Statement> St;
  std::vector<TFieldDef> Defs;  // complete once the first batch or the end is there
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::vector<std::vector<Variant>>> Batches;
  // Batches read, their rows' room kept: the fetch fills them again, so
  // that a row is not made on one thread and freed on the other.
  std::vector<std::vector<std::vector<Variant>>> Spare;
  bool Ended = false;    // the thread fetches no more
  bool Stopped = false;  // the data set closed: the thread ends at its next row
  std::exception_ptr Error;
  std::thread Thread;

  struct TStop {};
  void Fetch(int maxRecords, bool enableBCD) {
    try {
      std::vector<std::vector<Variant>> batch;
      size_t filled = 0, want = 1;
      auto hand = [&] {
        batch.resize(filled);  // the rows of a spare batch left over go
        std::unique_lock<std::mutex> lock(Lock);
        Changed.wait(lock, [&] { return Stopped || Batches.size() < kBesideBatchesWaiting; });
        if (Stopped) throw TStop{};
        Batches.push_back(std::move(batch));
        batch = {};
        if (!Spare.empty()) {
          batch = std::move(Spare.back());
          Spare.pop_back();
        }
        lock.unlock();
        Changed.notify_all();
        batch.reserve(kBesideBatch);
        filled = 0;
        want = kBesideBatch;
      };
      St->FetchRows(Defs, maxRecords, enableBCD, [&](std::vector<Variant>& row) {
        // The fetch sizes its row again for the next and sets every value:
        // a spare row gives it its room.
        if (filled < batch.size())
          std::swap(batch[filled], row);
        else
          batch.push_back(std::move(row));
        if (++filled >= want) hand();
      });
      if (filled > 0) hand();
    } catch (const TStop&) {
    } catch (...) {
      std::lock_guard<std::mutex> lock(Lock);
      Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(Lock);
      Ended = true;
    }
    Changed.notify_all();
  }
  // The next batch; false at the end (the thread has been joined then).
  bool Take(std::vector<std::vector<Variant>>& batch) {
    {
      std::unique_lock<std::mutex> lock(Lock);
      Changed.wait(lock, [&] { return Ended || !Batches.empty(); });
      if (!Batches.empty()) {
        batch = std::move(Batches.front());
        Batches.pop_front();
        lock.unlock();
        Changed.notify_all();
        return true;
      }
    }
    if (Thread.joinable()) Thread.join();
    return false;
  }
  // A batch read, for the fetch to fill again (past a few spare, it goes).
  void Recycle(std::vector<std::vector<Variant>>& batch) {
    std::lock_guard<std::mutex> lock(Lock);
    if (Spare.size() < kBesideSpareBatches) Spare.push_back(std::move(batch));
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(Lock);
      Stopped = true;
    }
    Changed.notify_all();
    if (Thread.joinable()) Thread.join();
  }
};

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

TCustomADODataSet::~TCustomADODataSet() {
  EndBesideFetch();
  if (connection_) connection_->UnregisterDataSet(this);
}

void TCustomADODataSet::EndBesideFetch() {
  if (!beside_) return;
  beside_->Stop();
  beside_.reset();
}

void TCustomADODataSet::InternalClose() {
  EndBesideFetch();
  TDataSet::InternalClose();
}

bool TCustomADODataSet::FetchMore() {
  if (!beside_) return false;
  std::vector<std::vector<Variant>> batch;
  try {
    if (beside_->Take(batch)) {
      for (const auto& row : batch) AddRecord(row);
      beside_->Recycle(batch);
      return true;
    }
    std::unique_ptr<TBesideFetch> ended = std::move(beside_);
    if (ended->Error) std::rethrow_exception(ended->Error);
    ended->St->SkipResults();
    ended->St->CollectOutputs();
    return false;
  } catch (const EDatabaseError& e) {
    EndBesideFetch();
    if (e.Message().rfind(ErrorName() + ": ", 0) == 0) throw;
    DatabaseError(connection_ ? connection_->Scrub(e.Message()) : e.Message());
  } catch (...) {
    EndBesideFetch();
    throw;
  }
}

void TCustomADODataSet::SetConnection(TADOConnection* c) {
  if (c == connection_) return;
  Close();
  if (connection_) connection_->UnregisterDataSet(this);
  connection_ = c;
  if (connection_) connection_->RegisterDataSet(this);
}

void TCustomADODataSet::InternalOpen() { Run(true); }

void TCustomADODataSet::MasterChanged() {
  if (!MasterFields().empty()) {
    TDataSet::MasterChanged();
  } else if (Active() && State() == TDataSetState::dsBrowse) {
    Close();
    Open();
  }
}

void TCustomADODataSet::Execute() {
  if (Active()) Close();
  Run(false);
}

void TCustomADODataSet::Run(bool wantResult) {
  if (!connection_) DatabaseError("Missing Connection");
  EndBesideFetch();
  connection_->Open();
  std::vector<TParameter*> markers;
  AnsiString sql = CommandSql(markers);
  TDataSet* master = MasterSource() && MasterFields().empty() ? MasterSource()->DataSet() : nullptr;
  if (master && master->Active()) {
    for (TParameter* p : markers) {
      if (p->Direction != pdInput && p->Direction != pdInputOutput && p->Direction != pdUnknown) continue;
      if (TField* f = master->FindField(p->Name)) {
        p->Value = f->Value();
        if (p->DataType == ftUnknown) p->DataType = f->DataType();
      }
    }
  }
  try {
    auto statement = std::make_unique<odbc::Statement>(static_cast<SQLHDBC>(connection_->Handle()));
    odbc::Statement& st = *statement;
    st.SetTimeout(CommandTimeout);
    st.SetMaxRows(MaxRecords);
    if (!wantResult && connection_->StepsThroughResults()) st.RunWhole();
    // Bound before the text is given: some drivers read the parameters'
    // directions while they rewrite a procedure call.
    st.BindParameters(markers);
    SQLRETURN rc = odbc::ExecDirect(st.Handle(), sql, connection_->TakesWideSqlText());
    st.Check(rc, "Cannot run the command");
    SQLLEN count = -1;
    SQLRowCount(st.Handle(), &count);
    rowsAffected_ = count;
    std::vector<TFieldDef> defs;
    bool gotResult = false;
    if (rc != SQL_NO_DATA) {
      for (int guard = 0; guard < 1000; ++guard) {
        if (st.ResultColumns() > 0) {
          gotResult = true;
          break;
        }
        if (!odbc::Succeeded(SQLMoreResults(st.Handle()))) break;
      }
    }
    // Rows go into the data set's columns as they are fetched.
    bool defsSet = false;
    auto add = [&](std::vector<Variant>& row) {
      if (!defsSet) {
        FieldDefs() = defs;
        defsSet = true;
      }
      AddRecord(row);
    };
    if (gotResult && wantResult && FetchBeside) {
      // The first rows now (their definitions with them), the rest beside
      // the walk.
      beside_ = std::make_unique<TBesideFetch>();
      beside_->St = std::move(statement);
      beside_->Thread = std::thread([f = beside_.get(), max = MaxRecords, bcd = EnableBCD] { f->Fetch(max, bcd); });
      // The definitions are complete once the first batch or the end is there.
      std::vector<std::vector<Variant>> first;
      const bool any = beside_->Take(first);
      FieldDefs() = beside_->Defs;
      if (!any) {
        // Nothing came: the fetch has ended (or failed) before any row.
        FetchMore();
        return;
      }
      for (const auto& row : first) AddRecord(row);
      SetRowsToCome();
      return;
    }
    if (gotResult && wantResult) st.FetchRows(defs, MaxRecords, EnableBCD, add);
    st.SkipResults();
    st.CollectOutputs();
    if (wantResult) {
      if (!gotResult) DatabaseError("The command gives no result set");
      if (!defsSet) FieldDefs() = std::move(defs);
    }
  } catch (const EDatabaseError& e) {
    if (e.Message().rfind(ErrorName() + ": ", 0) == 0) throw;
    DatabaseError(connection_->Scrub(e.Message()));
  }
}

bool TCustomADODataSet::TypesKeptStepping() {
  if (!connection_) DatabaseError("Missing Connection");
  connection_->Open();
  if (!connection_->StepsThroughResults()) return true;
  std::vector<TParameter*> markers;
  const AnsiString sql = CommandSql(markers);
  odbc::Statement st(static_cast<SQLHDBC>(connection_->Handle()));
  if (!odbc::Succeeded(odbc::Prepare(st.Handle(), sql, connection_->TakesWideSqlText()))) return true;
  return !st.HasColumnOfNoDeclaredType();
}

AnsiString CheckedObjectName(std::string_view name) {
  auto bad = [&]() -> AnsiString { throw EDatabaseError("Invalid object name: " + AnsiString(name)); };
  if (name.empty()) bad();
  size_t i = 0;
  while (i < name.size()) {
    char c = name[i];
    if (c == '"' || c == '[' || c == '`') {
      char close = c == '[' ? ']' : c;
      size_t end = name.find(close, i + 1);
      if (end == std::string_view::npos || end == i + 1) bad();
      i = end + 1;
    } else {
      size_t start = i;
      while (i < name.size()) {
        unsigned char u = static_cast<unsigned char>(name[i]);
        if (std::isalnum(u) || u == '_' || u == '$' || u == '#' || u == '@') {
          ++i;
        } else if (CharLength(name, i) > 1) {
          i += CharLength(name, i);
        } else {
          break;
        }
      }
      if (i == start) bad();
    }
    if (i < name.size()) {
      if (name[i] != '.' || i + 1 >= name.size()) bad();
      ++i;
    }
  }
  return AnsiString(name);
}

}  // namespace vr
