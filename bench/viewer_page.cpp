// vessa-viewer's page reader over a server page as vessa-server writes it:
// the object tag, the package text in its hidden text area (base64 lines of
// 76 characters; a large package is megabytes of them) and the two calls.
// Also a page of many calls, to show the script side scales with the page.
#include <benchmark/benchmark.h>

#include <string>

#include "viewer/host/TViewerPageSource.h"

namespace {

std::string ServerPage(size_t packageBytes) {
  std::string package;
  package.reserve(packageBytes + packageBytes / 38);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < packageBytes; ++i) {
    package += kAlphabet[(i * 7) % 64];
    if (i % 76 == 75) package += "\r\n";
  }
  return "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Orders</title>\r\n</head>\r\n"
         "<body>\r\n<OBJECT id=\"RepViewer\" classid=\"clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B\" \r\n"
         " codebase=\" http://127.0.0.1:8080/sales/ostrareport/viewer/VessaReportViewer.cab#version=2,1,0,90\"\r\n"
         " width=\"100%\" \r\n height=\"100%\"  >\r\n</OBJECT>\r\n"
         "<textarea id=\"RepViewer_Data\" style=\"display:none\">" +
         package +
         "</textarea> \r\n<SCRIPT LANGUAGE=\"JavaScript\"> \r\n try {\r\n"
         "     document.RepViewer.InitApplication(window,document);\r\n"
         "     document.RepViewer.ReportInit(document.all[\"RepViewer_Data\"].value); \r\n"
         "  }catch(ex) {\r\n   alert(\"Install ActiveX error!Check your IE setting please!\");\r\n"
         "   window.close();\r\n  }\r\n</SCRIPT> \r\n</body>\r\n</html>\r\n";
}

void BM_ServerPage(benchmark::State& state) {
  const std::string page = ServerPage(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    vr::TViewerPageSource source = vr::TViewerPageSource::Parse(page, "text/html; charset=utf-8");
    benchmark::DoNotOptimize(source);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ServerPage)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_ManyCalls(benchmark::State& state) {
  std::string page = "<object id=V classid=\"clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B\"></object><script>\n";
  for (int i = 0; i < state.range(0); ++i)
    page += "document.V.SetParamValue(\"p" + std::to_string(i) + "\", 'value \\u4E2D " + std::to_string(i) + "');\n";
  page += "</script>";
  for (auto _ : state) {
    vr::TViewerPageSource source = vr::TViewerPageSource::Parse(page);
    benchmark::DoNotOptimize(source);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ManyCalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
