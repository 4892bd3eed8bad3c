// The report list and the instance ids.
#include "hosts/TOstraReportList.h"

#include <chrono>
#include <mutex>
#include <random>

#include "engine/TvrPreview.h"
#include "output/TvrPrintTable.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TReportsBase.h"

namespace vr {

namespace {
// Keeps loaded report hosts in order and draws the seven-digit ids that tell them apart. Each
// entry is stored under a key fixed when it is added: a report named Sales with id 0000042 gets
// sales0000042. A new host is appended, or takes the place of the report named by InsertKey.
// Removal runs through Delete by index, which detaches the host from engine and preview before it
// is freed.
AnsiString HostKey(const TOstraReportImplBase& host) { return LowerCase(host.ReportXmlInfo().Name) + host.InstanceID; }
}  // namespace

TOstraReportList::TOstraReportList() = default;

TOstraReportList::~TOstraReportList() { Clear(); }

bool TOstraReportList::Add(std::unique_ptr<TOstraReportImplBase> host) {
  if (!host) return false;
  const AnsiString key = HostKey(*host);
  for (const Item& item : items_)
    if (SameText(item.Key, key)) return false;  // the host goes with the unique_ptr
  if (InsertKey.empty()) {
    items_.push_back({key, std::move(host)});
    return true;
  }
  // InsertKey is matched against plain report names, not full keys. Delete shortens the list by
  // one, so the old index is at most the new size and still valid as an insert position, even for
  // the last entry.
  const int at = IndexOfName(InsertKey);
  if (at < 0) return false;
  Delete(at);
  items_.insert(items_.begin() + at, Item{key, std::move(host)});
  return true;
}

void TOstraReportList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // The host leaves the list first but lives on in this local until the function ends, so the
  // engine and preview calls below can still use it.
  std::unique_ptr<TOstraReportImplBase> host = std::move(items_[static_cast<size_t>(index)].Host);
  items_.erase(items_.begin() + index);
  if (!host) return;
  if (Engine) Engine->FreeReportDataSources(*host);
  // A preview that shows the host's report gives its pages back and
  // forgets the report, which goes with the host.
  if (TvrPreview* preview = host->OstraPreview) {
    TvrReport* reports[] = {host->BaseReport, host->AutoReport ? &host->AutoReport->InnerReport() : nullptr};
    for (TvrReport* report : reports)
      if (report && preview->Report() == report) {
        preview->GiveBack();
        preview->HandOver(report, nullptr);
      }
  }
  host->SetOstraPreview(nullptr);
}

// A missing name gives -1, which the index overload ignores; of several hosts with the name, the
// first goes.
void TOstraReportList::Delete(const AnsiString& name) { Delete(IndexOfName(LowerCase(name))); }

void TOstraReportList::Clear() {
  while (!items_.empty()) Delete(0);
}

TOstraReportImplBase* TOstraReportList::Find(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].Host.get() : nullptr;
}

TOstraReportImplBase* TOstraReportList::Find(const AnsiString& key) const {
  const AnsiString wanted = LowerCase(key);
  for (const Item& item : items_)
    if (SameText(item.Key, wanted)) return item.Host.get();
  return nullptr;
}

int TOstraReportList::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)].Host->ReportXmlInfo().Name, name)) return i;
  return -1;
}

AnsiString TOstraReportList::InstanceIDAt(int index) const {
  const TOstraReportImplBase* host = Find(index);
  return host ? host->InstanceID : AnsiString();
}

AnsiString TOstraReportList::KeyAt(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].Key : AnsiString();
}

AnsiString NewInstanceID() {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{static_cast<uint64_t>(device()), static_cast<uint64_t>(device()),
                       static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                       static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  // Shared by every engine context's hosts: drawn under a lock.
  static std::mutex lock;
  uint64_t n;
  {
    std::lock_guard<std::mutex> hold(lock);
    n = std::uniform_int_distribution<uint64_t>(0, 9'999'999)(generator);
  }
  AnsiString id = std::to_string(n);
  // n has at most seven digits, so the subtraction cannot wrap below zero; 42 becomes 0000042.
  return AnsiString(7 - id.size(), '0') + id;
}

}  // namespace vr
