// Fuzz target of the project file's element readers and the SQL parameter
// scanner.
//
// The input is a plain XML text. Every element of the document is read with
// each of the four record readers; a record that reads is written into a
// fresh element and read again, and both reads must agree. Every element
// text goes through the parameter scanner, and the pieces it returns must
// put the text back together byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ProjectRecords.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

template <class Rec, class Read, class New, class Same>
void RoundTrip(TOstraXMLNode2* node, Read read, New make, Same same) {
  Rec first, second;
  try {
    read(node, first);
  } catch (const EConvertError&) {
    return;
  }
  auto written = make(first);
  read(written.get(), second);
  Check(same(first, second));
}

void Scan(const AnsiString& text) {
  AnsiString rest = text, before, name, rebuilt;
  for (int guard = 0; guard <= static_cast<int>(text.size()) + 1; ++guard) {
    AnsiString from = rest;
    NextSqlParamName(rest, before, name);
    rebuilt += before;
    if (name.empty()) {
      Check(rest == from);
      Check(rebuilt == text);
      return;
    }
    Check(rest.size() < from.size());
    rebuilt += from.substr(before.size(), from.size() - before.size() - rest.size());
  }
  abort();  // the scan did not end
}

// The blanked copy keeps the length and every line end, and where it is
// not a blank it holds the text's own byte.
void Blank(const AnsiString& text) {
  for (bool keepNames : {false, true}) {
    const AnsiString b = BlankSqlLiterals(text, keepNames);
    Check(b.size() == text.size());
    for (size_t i = 0; i < b.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') Check(b[i] == text[i]);
      else Check(b[i] == ' ' || b[i] == text[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TOstraXMLParser2 doc;
  try {
    doc.SetXMLText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EOstraXMLError&) {
    return 0;
  }
  std::vector<TOstraXMLNode2*> todo{&doc};
  while (!todo.empty()) {
    TOstraXMLNode2* node = todo.back();
    todo.pop_back();
    for (const auto& c : node->Children) todo.push_back(c.get());
    Scan(node->Text);
    Blank(node->Text);
    RoundTrip<TXmlReportInfo>(node, ReadReportNode, NewReportNode, [](const auto& a, const auto& b) {
      return a.Name == b.Name && a.Type == b.Type && a.UseSources == b.UseSources &&
             a.ReportParamCount() == b.ReportParamCount() && a.ReportFunctionCount() == b.ReportFunctionCount() &&
             a.AlreadyRun == b.AlreadyRun && a.TimeType == b.TimeType && a.minuteNum == b.minuteNum &&
             a.AutoRunType == b.AutoRunType;
    });
    RoundTrip<TXmlDataSourceRecord>(node, ReadDataSourceNode, NewDataSourceNode, [](const auto& a, const auto& b) {
      return a.SourceName == b.SourceName && a.UseDataBase == b.UseDataBase && a.Type == b.Type &&
             a.SourceDesc == b.SourceDesc && a.DesignSourceDesc == b.DesignSourceDesc &&
             a.VisibleSQL == b.VisibleSQL && a.Active == b.Active && a.DataParamCount() == b.DataParamCount() &&
             a.MastSource.DetailIndexName == b.MastSource.DetailIndexName;
    });
    RoundTrip<TXmlParamInfo>(node, ReadParamNode, NewParamNode, [](const auto& a, const auto& b) {
      return a.Name == b.Name && a.Type == b.Type && a.Value.AsString() == b.Value.AsString();
    });
    RoundTrip<TXmlFunctionsInfo>(node, ReadFunctionNode, NewFunctionNode, [](const auto& a, const auto& b) {
      return a.Name == b.Name && a.ResultType == b.ResultType && a.FunMessage == b.FunMessage &&
             a.FunDescInfo == b.FunDescInfo;
    });
  }
  return 0;
}
