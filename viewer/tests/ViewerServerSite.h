// What the viewer engine's server tests share: the vessa-server program over
// a copy of the sample server project, and a package of our own whose
// template has a report link and two submittable cells per line, with a
// header that points at that server.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/tests/ServerProcess.h"
#include "hosts/tests/SampleHost.h"
#include "server/tests/ServerSite.h"

namespace vr::testing {

namespace fs = std::filesystem;

// A folder of its own with the sample server project (application "sales"
// under the context path /sales) and the running server.
class TViewerServerSite : public testing_server::TSampleSite {
 public:
  explicit TViewerServerSite(const std::string& name)
      : TSampleSite("viewer-site-" + name,
                    "[server]\nport = 0\nthreads = 2\n"
                    "[application sales]\ncontext = /sales\nproject = project/Sales.ldr\n"
                    "viewer_version = 2,1,0,90\ndata = data\n"
                    "[page orders]\nreports = OrdersByCustomer\ntitle = Orders\n"),
        server_(std::make_unique<testing_server::TServerProcess>(Config(), LogFile("server"))) {}
  ~TViewerServerSite() { server_->Stop(); }
  testing_server::TServerProcess& Server() { return *server_; }
  int Port() const { return server_->Port(); }
  fs::path Data() const { return Dir() / "data"; }
  // The files below a folder of the data folder, sorted.
  std::vector<fs::path> Stored(const std::string& folder) const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(Data() / folder, ec))
      if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::unique_ptr<testing_server::TServerProcess> server_;
};

// The order-lines sample with, on each line, a report link on the id (to
// the server's CityOrders, caption "Cities", one parameter with a space and
// an ampersand) and submit records on the product and the amount, both
// keyed by the line's id.
inline std::string LinkAndSubmitTemplate() {
  TvrReport r(nullptr);
  r.LoadFromFile(SampleTemplate("order-lines.lrf"));
  TvrPage& page = *r.Pages.Pages(0);
  for (int i = 0; i < page.Count(); ++i) {
    auto* memo = dynamic_cast<TvrMemoView*>(page.ObjectList[i]);
    if (!memo || memo->Memo.Count() == 0) continue;
    const AnsiString text = memo->Memo[0];
    if (text == "[Lines.\"id\"]") {
      memo->ReportLink.Enabled = 1;
      memo->ReportLink.Kind = lkReport;
      memo->ReportLink.Target = "CityOrders";
      memo->ReportLink.Argument = "'Cities'";
      memo->ReportLink.Params = {{"City", "'X Y&Z'"}};
    } else if (text == "[Lines.\"product\"]" || text.rfind("[Lines.\"amount\"", 0) == 0) {
      memo->SubmitInfo.Enabled = 1;
      memo->SubmitInfo.ValueKey = "[Lines.\"id\"]";
      memo->SubmitInfo.ValueName = text == "[Lines.\"product\"]" ? "product" : "amount";
      memo->OnlineWrite.Enabled = 1;
    }
  }
  TMemoryStream s;
  r.SaveToStream(s);
  return s.Bytes();
}

// A link, as a followed one reaches the viewer, to the server's report
// CityOrders with the caption "Cities" and these parameters' values.
inline TOstraReportLink CityOrdersLink(std::vector<std::array<AnsiString, 2>> params) {
  TOstraReportLink link;
  link.Enabled = 1;
  link.Kind = lkReport;
  link.Target = "CityOrders";
  link.Argument = "Cities";
  link.Params = std::move(params);
  return link;
}

// A package with the report "Editable" over the sample lines (its header
// pointing at 127.0.0.1:port/sales with PageType pageType), with plain
// the order-lines report "Plain", and the project parameters given.
inline std::string EditablePackage(int port, int pageType, const AnsiString& instance,
                                   const std::vector<std::pair<AnsiString, AnsiString>>& params = {},
                                   bool plain = true) {
  AnsiString root = CommandsRootStart(instance, "127.0.0.1", port, "/sales");
  const size_t at = root.find("PageType=\"");
  root.replace(at, 12, "PageType=\"" + IntToStr(pageType) + "\"");
  AnsiString paramXml;
  for (const auto& [name, value] : params) paramXml += CommandsParam(name, "", "2", value);
  const AnsiString commands =
      root + CommandsNormalStart() +
      "<DataSourceSets><DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" Type=\"2\"/></DataSourceSets>"
      "<Reports><Report Name=\"Editable\" DisplayName=\"Editable lines\" Type=\"0\" ProjectName=\"Sales\">"
      "<UseSources><UseSource Name=\"Lines\"/></UseSources></Report>" +
      AnsiString(plain ? "<Report Name=\"Plain\" DisplayName=\"Plain lines\" Type=\"0\" ProjectName=\"Sales\">"
                         "<UseSources><UseSource Name=\"Lines\"/></UseSources></Report>"
                       : "") +
      "</Reports><Params>" + paramXml + "</Params><Functions></Functions>" + CommandsRootEnd();
  TZipWriter zip;
  zip.Add("Editable.lrf", LinkAndSubmitTemplate());
  if (plain) zip.Add("Plain.lrf", ReadFileBytes(SampleTemplate("order-lines.lrf")));
  zip.Add("lines.xml", SampleLinesPacket());
  zip.Add(kReportCommandsEntry, commands);
  return PackageTextOfArchive(zip.Bytes());
}

}  // namespace vr::testing
