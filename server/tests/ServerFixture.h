// A report project on disk for the server's tests: a project file written
// with the project's own element writers, template files of given bytes and
// a server connection file, in a fresh folder of its own.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing_server {

// The Add methods and RemoveReport change only the document in memory, and Project.ldr appears or
// changes when SaveProject runs. Templates and the connection file bypass the document and are
// written at once.
class TServerFolder {
 public:
  explicit TServerFolder(const char* name)
      : folder_(("/tmp/vessa-server-" + std::string(name) + "-XXXXXX").c_str()), dir_(folder_.Path()) {
    std::filesystem::create_directories(dir_ / "reports");
    doc_.Name = kXmlProjectRoot;
    doc_.SetAttribute("Ostraversion", "36");
    // The four sections must exist before any Add call, because those calls use the node that
    // Section finds without testing it for null.
    for (const char* section : {kXmlDataSourceSets, kXmlReports, kXmlParams, kXmlFunctions})
      doc_.AddNode(std::make_unique<TOstraXMLNode2>(section));
  }
  std::string Path() const { return dir_.string(); }
  std::string ProjectFile() const { return (dir_ / "Project.ldr").string(); }

  // Only names are recorded here: a source, parameter or function listed for the report still
  // needs its own Add call, and the template its WriteTemplate. Nothing checks that they exist.
  void AddReport(const char* name, uint8_t type, std::initializer_list<const char*> sources,
                 std::initializer_list<const char*> params = {}, std::initializer_list<const char*> functions = {}) {
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = name;
    info.DisplayName = AnsiString(name) + " report";
    info.Path = "Folder";
    info.Type = type;
    for (const char* s : sources) info.UseSources.push_back(s);
    for (const char* p : params) info.ReportParams.push_back({p});
    for (const char* f : functions) info.ReportFunctions.push_back({f});
    Section(kXmlReports)->AddNode(NewReportNode(info));
  }
  void RemoveReport(const char* name) {
    TOstraXMLNode2* section = Section(kXmlReports);
    for (const auto& child : section->Children)
      if (child->GetAttribute("Name") == name) {
        // Deleting changes the list the loop is walking, so the method returns at once. Only the
        // first report of that name goes, and an unknown name changes nothing.
        section->DeleteNode(child.get());
        return;
      }
  }
  // The SQL is stored in Base64, while the database name stays plain text and is empty by default.
  void AddDataSource(const char* name, uint8_t type, const std::string& sql, const char* database = "") {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec, name);
    rec.Type = type;
    rec.UseDataBase = database;
    rec.SourceDesc = EncodeBase64(sql, 0);
    Section(kXmlDataSourceSets)->AddNode(NewDataSourceNode(rec));
  }
  // The declared value is stored as text even when type says otherwise.
  void AddParam(const char* name, uint8_t type, const char* declaredValue = "declared") {
    TXmlParamInfo info;
    InitParamInfo(info);
    info.Name = name;
    info.DisplayName = AnsiString(name) + " shown";
    info.Type = type;
    info.Value = Variant(AnsiString(declaredValue));
    Section(kXmlParams)->AddNode(NewParamNode(info));
  }
  // Only the body is encoded in Base64; the call text is stored as given.
  void AddFunction(const char* name, const char* body, const char* call) {
    TXmlFunctionsInfo info;
    InitFunctionsInfo(info);
    info.Name = name;
    info.DisplayName = AnsiString(name) + " described";
    info.FunMessage = EncodeBase64(body, 0);
    info.FunDescInfo = call;
    info.ResultType = 2;
    Section(kXmlFunctions)->AddNode(NewFunctionNode(info));
  }
  // Binary mode keeps the bytes exactly as given, so a test can compare a packaged template with
  // them. A second call for the same name replaces the file.
  void WriteTemplate(const char* name, const std::string& bytes) const {
    std::ofstream(dir_ / "reports" / (std::string(name) + ".lrf"), std::ios::binary) << bytes;
  }
  void SaveProject() const { doc_.SaveToFile(ProjectFile(), true); }
  void WriteConnections(const std::string& text) const {
    std::ofstream(dir_ / "VessaDataBaseConnectioin.xml", std::ios::binary) << text;
  }
  TOstraXMLParser2& Document() { return doc_; }
  // Saves the project with one more change made by edit.
  template <class F>
  static void Rewrite(TServerFolder& folder, F edit) {
    // The edit works on the same document as before, so earlier entries stay and the whole file is
    // written again.
    edit(folder);
    folder.SaveProject();
  }

 private:
  // The node belongs to doc_; callers only borrow the pointer.
  TOstraXMLNode2* Section(const char* name) { return doc_.FindNode(name, false); }

  vr::testing::TTempFolder folder_;  // removed with all it holds as the object goes
  // Initialised from folder_, so it must stay declared after it: members are built in the order of
  // declaration.
  std::filesystem::path dir_;
  TOstraXMLParser2 doc_;
};

}  // namespace vr::testing_server

#include <cstdio>
#include <vector>

#include "platform/rtl/tests/ShellRun.h"
#include "server/TReportPackage.h"
#include "server/TScriptingContext.h"
#include "server/TVessaReportsGlobal.h"

namespace vr::testing_server {

// The web host of a test page: fixed server variables, the application's
// holder, and the response collected as bytes.
class TTestPageContext : public TScriptingContext {
 public:
  // Null until a test sets it, and StaticObject then gives null even for the right name.
  std::shared_ptr<TVessaReportsGlobal> Holder;
  AnsiString ServerName = "reports.example";
  AnsiString ServerPort = "80";
  AnsiString Folder = "/srv/www/reports";
  std::string Response;
  // The virtual paths passed to MapPath, in call order, for a test to check.
  std::vector<AnsiString> Mapped;

  // Names other than the two known ones give an empty string, as if the variable were not set.
  AnsiString ServerVariable(const AnsiString& name) override {
    if (name == kServerNameVariable) return ServerName;
    if (name == kServerPortVariable) return ServerPort;
    return {};
  }
  std::shared_ptr<TVessaReportsGlobal> StaticObject(const AnsiString& name) override {
    return name == "VessaReportsGlobal" ? Holder : nullptr;
  }
  // The answer is the same folder for every path; only the log in Mapped tells the calls apart.
  AnsiString MapPath(const AnsiString& virtualPath) override {
    Mapped.push_back(virtualPath);
    return Folder;
  }
  void Write(std::string_view bytes) override { Response.append(bytes); }
};

// A holder configured on a test folder's project.
inline std::shared_ptr<TVessaReportsGlobal> HolderOn(const TServerFolder& folder, const char* iisName = "/reports",
                                                     const char* viewerVer = "2,1,90,0") {
  auto holder = std::make_shared<TVessaReportsGlobal>();
  // "Project" is the base name of the Project.ldr that SaveProject writes. The holder gets just
  // the path, so the TServerFolder must outlive its use: the files go with that object.
  holder->setReportProject(folder.Path(), "Project");
  holder->setDataBasePath(folder.Path());
  holder->setIISName(iisName);
  holder->setViewerVer(viewerVer);
  return holder;
}

// The entry of a package of that name; empty when none.
inline std::string EntryOf(const std::vector<TZipEntry>& entries, const char* name) {
  // The first match wins. An entry that is present but empty gives the same result as a missing
  // one.
  for (const auto& e : entries)
    if (e.Name == name) return e.Data;
  return {};
}

// Text with the value of InstanceID="..." replaced by "#".
inline std::string WithoutInstanceId(std::string text) {
  const std::string key = "InstanceID=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return text;
  const size_t end = text.find('"', at + key.size());
  // The replaced range starts after the opening quote and stops before the closing one, so
  // InstanceID="42" becomes InstanceID="#". Only the first occurrence changes, which lets two
  // texts that differ in that id alone compare equal.
  return text.replace(at + key.size(), end - at - key.size(), "#");
}

// Takes the first occurrence. An empty result means either no attribute or an attribute with an
// empty value.
inline std::string InstanceIdOf(const std::string& text) {
  const std::string key = "InstanceID=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
}

// Runs a shell command and gives its standard output; status in *status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  // The shell interprets the command, so arguments with blanks or special characters need quoting
  // by the caller.
  const testing::TShellRun run = testing::ShellOutput(command);
  if (status) *status = run.Status;
  return run.Out;
}

}  // namespace vr::testing_server
