// Fuzz target of loading a project's connection list file and saving each
// connection's record back.
//
// The input is the list's XML text, written in the file's scrambled encoded
// form and loaded through LoadDataBases. A file that does not load leaves no
// connection behind. For one that loads, every connection's record is saved
// over its own entry (as the connection dialog does after an edit), which
// must read back exactly as it was read, password included, with one
// element and one component per connection; then the list is written and
// loaded again by a second list, which must read the same records.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/TOstraDataBase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "fuzz/FuzzReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/secret/TSecretStore.h"

using namespace vr;
using fuzzing::Check;

namespace {

class TFuzzHost : public TProjectDocument {
 public:
  TProjectHostLink* GetReportHost() override { return nullptr; }
};

bool SameInfo(const TDataBaseXmlInfo& a, const TDataBaseXmlInfo& b) {
  return a.DefDataBase == b.DefDataBase && a.CataLogNames == b.CataLogNames && a.DataBaseName == b.DataBaseName &&
         a.DisplayName == b.DisplayName && a.ConnectionStr == b.ConnectionStr &&
         a.DataBaseServer.UserName == b.DataBaseServer.UserName &&
         a.DataBaseServer.Password == b.DataBaseServer.Password &&
         a.DataBaseServer.ServerURL == b.DataBaseServer.ServerURL &&
         a.DataBaseServer.StoredPassword == b.DataBaseServer.StoredPassword &&
         a.StoredConnectionSecrets == b.StoredConnectionSecrets;
}

// The list file and a key file of the run's own, removed when it ends.
struct TScratch {
  AnsiString List = "/tmp/vessa-fuzz-list-" + IntToStr(getpid()) + ".localdb";
  AnsiString Key = "/tmp/vessa-fuzz-list-" + IntToStr(getpid()) + ".key";
  TScratch() { setenv(kSecretKeyFileVariable, Key.c_str(), 1); }
  ~TScratch() {
    DeleteFile(List);
    DeleteFile(Key);
  }
};

std::vector<TDataBaseXmlInfo> Records(const TOstraDataBaseList& list) {
  std::vector<TDataBaseXmlInfo> out;
  for (TOstraDataBase* c : list.Connections) {
    out.emplace_back();
    c->GetXmlInfo(out.back());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratch scratch;
  WriteFileBytes(scratch.List, TOstraXMLParser2::EncodeText(std::string(reinterpret_cast<const char*>(data), size), true));
  TDataModule customerData;
  TFuzzHost host;
  host.CustomerData = &customerData;
  TOstraDataBaseList list(&host);
  list.FileName = scratch.List;
  try {
    list.LoadDataBases();
  } catch (const Exception&) {
    Check(list.Connections.empty() && customerData.ComponentCount() == 0);
    return 0;
  }
  const std::vector<TDataBaseXmlInfo> before = Records(list);
  for (const TDataBaseXmlInfo& info : before) list.SaveDataBaseInfo(info, false);
  const std::vector<TDataBaseXmlInfo> after = Records(list);
  Check(after.size() == before.size() && customerData.ComponentCount() == static_cast<int>(before.size()));
  for (size_t i = 0; i < before.size(); ++i) Check(SameInfo(after[i], before[i]));
  try {
    list.SaveToFile();
  } catch (const EOstraXMLError&) {
    return 0;  // a value holding both quote characters cannot be written
  }
  TDataModule customerData2;
  TFuzzHost host2;
  host2.CustomerData = &customerData2;
  TOstraDataBaseList again(&host2);
  again.FileName = scratch.List;
  again.LoadDataBases();
  const std::vector<TDataBaseXmlInfo> read = Records(again);
  Check(read.size() == before.size());
  for (size_t i = 0; i < read.size(); ++i) Check(SameInfo(read[i], before[i]));
  return 0;
}
