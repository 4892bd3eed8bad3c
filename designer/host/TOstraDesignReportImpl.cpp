// The design-time bridge. See TOstraDesignReportImpl.h.
#include "designer/host/TOstraDesignReportImpl.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "designer/host/DesignHostTexts.h"
#include "designer/window/TDesignerWindow.h"
#include "foundation/TOstraDataBase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "designer/host/TOstraFormXQuery.h"
#include "designer/host/TOstraQuery.h"
#include "designer/host/TOstraStoredProc.h"
#include "designer/host/TfViewData.h"
#include "engine/DesignerHooks.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrHostControl.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/TVessaPluginManager.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/forms/TReportsFormBase.h"
#include "output/forms/ToolIcons.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// The components made for one source so far, freed (last made first) unless
// the build completes.
class TMadeComponents {
 public:
  ~TMadeComponents() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) delete *it;
  }
  template <class T>
  T* Add(T* c) {
    made_.push_back(c);
    return c;
  }
  void Keep() { made_.clear(); }

 private:
  std::vector<TComponent*> made_;
};

// Marks a source as being built for as long as it is.
class TBuildingMark {
 public:
  TBuildingMark(std::set<AnsiString>& set, AnsiString key) : set_(set), key_(std::move(key)) { set_.insert(key_); }
  ~TBuildingMark() { set_.erase(key_); }
  TBuildingMark(const TBuildingMark&) = delete;
  TBuildingMark& operator=(const TBuildingMark&) = delete;

 private:
  std::set<AnsiString>& set_;
  AnsiString key_;
};

// The member names of a source over other sources: the pieces between
// commas, blanks around them dropped, empty pieces dropped.
std::vector<AnsiString> MemberNames(const AnsiString& list) {
  std::vector<AnsiString> names;
  size_t from = 0;
  while (from <= list.size()) {
    size_t end = list.find(',', from);
    if (end == AnsiString::npos) end = list.size();
    AnsiString name = Trim(list.substr(from, end - from));
    if (!name.empty()) names.push_back(std::move(name));
    from = end + 1;
  }
  return names;
}

// A tool picture as a bitmap of the engine's (its transparency kept).
std::unique_ptr<TBitmap> GlyphBitmap(const char* icon) {
  const QImage image = ToolIconImage(icon).convertToFormat(QImage::Format_ARGB32);
  auto bitmap = std::make_unique<TBitmap>(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(row, row + image.width(), bitmap->Bits() + static_cast<size_t>(y) * image.width());
  }
  return bitmap;
}

}  // namespace

TOstraDesignReportImpl::TOstraDesignReportImpl(TReportsFormBase& mainWindow)
    : TOstraReportImplBase(&mainWindow.Project()), MainWindow_(mainWindow) {}

TOstraDesignReportImpl::~TOstraDesignReportImpl() {
  // The engine's tool list must not keep pictures that go with the bridge.
  for (TvrDesignerToolInfo& tool : Registries().DesignerTools)
    if (tool.ButtonBmp && (tool.ButtonBmp == SelectSourceBitmap.get() || tool.ButtonBmp == SqlBuilderBitmap.get()))
      tool.ButtonBmp = nullptr;
}

// ---- data sets ----

TDataSet* TOstraDesignReportImpl::CreateSourceDataSet(const TXmlDataSourceRecord& rec, bool open) {
  bool cycle = false;
  return BuildSourceDataSet(rec, open, cycle);
}

TDataSet* TOstraDesignReportImpl::BuildSourceDataSet(const TXmlDataSourceRecord& rec, bool open, bool& cycle) {
  TComponent* data = Project ? Project->CustomerData : nullptr;
  const AnsiString& name = rec.SourceName;
  if (!data || name.empty()) return nullptr;
  if (TComponent* existing = Project->FindDataSourceComponent(rec, hkClientDataSet))
    return dynamic_cast<TDataSet*>(existing);
  const AnsiString key = LowerCase(name);
  if (building_.count(key)) {
    // Reported here, where the cycle closes; the levels that led here give
    // up without a word.
    cycle = true;
    Project->ShowReportError(kDataSourceCaption, kSourceCycleText + name, AnsiString(), true);
    return nullptr;
  }
  TBuildingMark mark(building_, key);

  auto* list = dynamic_cast<TOstraDataBaseListBase*>(MainWindow_.ConnectionList);
  TOstraDataBase* connection = list ? list->FindDataBase(Variant(rec.UseDataBase)) : nullptr;
  const TDesignerBaseGlobals* options = Globals ? Globals->DesignerOptions : nullptr;
  const bool enableBcd = options ? options->SQL_CanUseBCD : true;
  const int maxRecords = options ? options->SQL_Data_MaxLine : 0;

  TMadeComponents made;
  TDataSet* raw = nullptr;
  switch (rec.Type) {
    case dstSql: {
      auto* query = made.Add(new TOstraQuery(data, Project));
      query->SourceName = name;
      query->SetName(kHiddenRealPrefix + name);
      query->SetConnection(connection);
      query->SetEncodedSql(rec.SourceDesc);
      query->EnableBCD = enableBcd;
      query->MaxRecords = maxRecords;
      raw = query;
      break;
    }
    case dstStoredProc: {
      auto* proc = made.Add(new TOstraStoredProc(data, Project));
      proc->SetName(kHiddenRealPrefix + name);
      proc->SourceName = name;
      proc->SetConnection(connection);
      proc->SetEncodedProcName(rec.SourceDesc);
      proc->EnableBCD = enableBcd;
      proc->MaxRecords = maxRecords;
      raw = proc;
      break;
    }
    case dstCustomStructure: {
      auto* packet = made.Add(new TOstraXmlDataSet(data));
      packet->SetName(kHiddenRealPrefix + name);
      TMemoryStream file;
      if (!LoadStreamFromFile(file, Project->GetDataStructureFileName(name))) {
        Project->ShowReportError(kDataSourceCaption, kNoStructureText + name, AnsiString(), true);
        return nullptr;
      }
      // A packet that does not load leaves the data set empty.
      packet->LoadFromEncodedText(AnsiString(static_cast<const char*>(file.Memory()), file.Size()));
      raw = packet;
      break;
    }
    case dstOverSources: {
      auto* query = made.Add(new TOstraFormXQuery(data, Project));
      query->SetName(kHiddenRealPrefix + name);
      query->SourceName = name;
      query->SetEncodedSql(rec.SourceDesc);
      for (const AnsiString& member : MemberNames(rec.ParentSourceName)) {
        TOstraXMLNode2* node = Project->FindDataSourceNode(member);
        if (!node) continue;
        TXmlDataSourceRecord memberRec;
        ReadDataSourceNode(node, memberRec);
        BuildSourceDataSet(memberRec, true, cycle);
        if (cycle) return nullptr;
        if (auto* memberRaw = dynamic_cast<TDataSet*>(Project->FindHiddenComponent(member, hkRawDataSet)))
          query->AddDataSet(memberRaw, member);
      }
      raw = query;
      break;
    }
    default: return nullptr;
  }

  auto* client = made.Add(new TOstraClientDataSet(data));
  client->SetDataSetName(name);
  client->Provider()->DataSet = raw;
  auto* adapter = made.Add(new TOstrafrDBDataSet(data));
  adapter->SetName(kHiddenAdapterPrefix + name);
  adapter->SetDataSet(client);
  adapter->CloseDataSource = false;
  made.Keep();

  Project->LinkMasterDataSource(rec);
  if (open) {
    try {
      client->Open();
    } catch (...) {
      // The raw data sets report their own errors.
    }
  }
  return client;
}

void TOstraDesignReportImpl::CreateReportDataSets(TOstraXMLNode2* reportNode, bool openFirst) {
  if (!Project) return;
  Project->ResetReportData();
  TXmlReportInfo info;
  ReadReportNode(reportNode, info);
  for (size_t i = 0; i < info.UseSources.size(); ++i) {
    TOstraXMLNode2* node = Project->FindDataSourceNode(info.UseSources[i]);
    if (!node) continue;
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node, rec);
    CreateSourceDataSet(rec, i > 0 || openFirst);
  }
}

void TOstraDesignReportImpl::FreeDataSets() {
  TComponent* data = Project ? Project->CustomerData : nullptr;
  if (!data) return;
  try {
    std::vector<TComponent*> all = data->ComponentList();
    for (TComponent* c : all)
      if (auto* set = dynamic_cast<TDataSet*>(c)) set->Close();
    // Each pass looks again: freeing a client data set takes its provider
    // and data source along.
    auto freeWhere = [data](auto test) {
      for (std::vector<TComponent*> left = data->ComponentList(); !left.empty(); left = data->ComponentList()) {
        TComponent* next = nullptr;
        for (TComponent* c : left)
          if (test(c)) {
            next = c;
            break;
          }
        if (!next) return;
        delete next;
      }
    };
    freeWhere([](TComponent* c) { return dynamic_cast<TOstraClientDataSet*>(c) != nullptr; });
    freeWhere([](TComponent* c) { return dynamic_cast<TxQuery*>(c) != nullptr; });
    freeWhere([](TComponent* c) { return !StartsWithText(kConnectionComponentPrefix, c->Name()); });
  } catch (const std::exception& e) {
    Project->ShowReportError(kFreeErrorCaption, AnsiString(kErrorLabel) + e.what() + "\r\r" + kFreeErrorAdvice,
                             AnsiString(), true);
  }
}

void TOstraDesignReportImpl::ViewSourceData(const TXmlDataSourceRecord& rec) {
  CreateSourceDataSet(rec, false);
  auto form = std::make_unique<TfViewData>();
  auto* raw = Project ? dynamic_cast<TDataSet*>(Project->FindHiddenComponent(rec.SourceName, hkRawDataSet)) : nullptr;
  form->DataSource->SetDataSet(raw);
  if (!raw) return;
  // As when the report's data sets open: the project functions the SQL
  // calls reach the engine's functions through the report.
  if (BaseReport) BaseReport->BindGlobalParser();
  raw->Close();
  raw->Open();
  form->exec();
  raw->Close();
}

// ---- the report's variables ----

void TOstraDesignReportImpl::RegisterProjectParams() {
  if (ReportType == kAutomaticReport || !BaseReport || !Project) return;
  TvrVariables& vars = BaseReport->Dictionary.Variables;
  // The category an older designer wrote, with its entries.
  if (const int at = vars.IndexOf(kSystemParamsCategory); at >= 0) {
    vars.Delete(at);
    while (at < vars.Count() && !StartsWithText(" ", vars.GetName(at))) vars.Delete(at);
  }
  vars.SetVariable(LoadLocaleStr(kProjectParamsCategoryText), Variant(AnsiString()));
  if (!Project->XmlParamsRoot) return;
  for (const auto& child : Project->XmlParamsRoot->Children) {
    TXmlParamInfo info;
    ReadParamNode(child.get(), info);
    if (!info.Name.empty()) vars.SetVariable(info.Name, Variant(AnsiString()));
  }
}

// ---- the design-snapshot plug-in commands ----

void TOstraDesignReportImpl::BeforeExportPrepared(const AnsiString& reportName, bool& canExport,
                                                  AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                                                  AnsiString& optionString) {
  TVessaPluginManager* plugins = Globals ? &Globals->PluginManager() : nullptr;
  TVessaPluginCommand& command = MainWindow_.PluginCommand();
  const AnsiString projectName = Project ? Project->CurrProjectName : AnsiString();
  // Each command starts from a new document, so nothing of an earlier one
  // (the login's user and password) reaches the plug-in.
  auto run = [&](const char* name, const AnsiString& report) {
    command.NewCommand();
    command.SetParam("ProjectName", projectName);
    command.SetParam("ReportName", report);
    AnsiString reply;
    plugins->ExecuteCommand(name, command.SaveToText(true), reply);
    command.LoadFromText(reply, true);
  };
  // A reply without the file name leaves the name as it was.
  auto takeFileName = [&] {
    if (command.FindParam("ExportFileName")) exportFileName = command.GetParam("ExportFileName").AsString();
  };
  if (plugins && plugins->HasCommand(kBeforeSaveSnapshotCommand)) {
    run(kBeforeSaveSnapshotCommand, reportName);
    takeFileName();
  }
  const bool check = plugins && plugins->HasCommand(kCheckSaveSnapshotCommand);
  if (check) exportFileName = kServerFilePrefix + exportFileName;
  TOstraReportImplBase::BeforeExportPrepared(reportName, canExport, exportFileName, exportIndex, showDialog,
                                             optionString);
  canExport = exportIndex != -1;
  if (!check || !canExport) return;
  run(kCheckSaveSnapshotCommand, ExtractFileName(exportFileName));
  canExport = command.GetParam("CanExportSucess").AsBoolean();
  takeFileName();
  const AnsiString ext = ExtractFileExt(exportFileName);
  if (ext == ".html" || ext == ".htm") {
    optionString = kSnapshotHtmlOptions;
    if (command.GetParam("ExportHtmlToMHT").AsBoolean()) optionString += kSnapshotHtmlMhtOption;
  } else if (ext == ".jpg") {
    optionString = command.GetParam("ExportJPGToMHT").AsBoolean() ? kSnapshotJpgMhtOptions : "";
  }
  showDialog = false;
}

void TOstraDesignReportImpl::AfterExportPrepared(const AnsiString& exportFileName, bool sucess) {
  TVessaPluginManager* plugins = Globals ? &Globals->PluginManager() : nullptr;
  if (!sucess || !plugins || !plugins->HasCommand(kSaveSnapshotCommand)) return;
  TVessaPluginCommand& command = MainWindow_.PluginCommand();
  command.NewCommand();
  command.SetParam("ProjectName", Project ? Project->CurrProjectName : AnsiString());
  command.SetParam("ReportName", exportFileName);
  AnsiString reply;
  plugins->ExecuteCommand(kSaveSnapshotCommand, command.SaveToText(true), reply);
  command.LoadFromText(reply, true);
}

// ---- the embedded windows ----

void TOstraDesignReportImpl::CloseDesignerForm() {
  TvrReportDesigner* designer = Engine().CurDesigner;
  TvrHostControl* parent = Project ? Project->DesignerParent : nullptr;
  // Only a designer the main window holds is closed here (freeing it clears
  // the engine's reference); a modal one is not the main window's. Closing
  // asks first whether unsaved changes are to be saved.
  if (!designer || !parent) return;
  if (auto* form = dynamic_cast<TDesignerWindow*>(designer)) {
    form->CloseByHost();
  } else if (auto* window = dynamic_cast<QWidget*>(designer)) {
    window->close();
  }
  parent->Close(designer);
}

void TOstraDesignReportImpl::FitDesignerForm(int width, int height) {
  TvrReportDesigner* designer = Engine().CurDesigner;
  if (!designer || !Project || !Project->DesignerParent) return;
  designer->Left = 0;
  designer->Top = 0;
  if (auto* window = dynamic_cast<QWidget*>(designer)) window->setGeometry(0, 0, width, height);
}

void TOstraDesignReportImpl::ClosePreviewForm() {
  TPreviewForm* preview = EmbeddedPreview();
  if (ReportXmlInfo().Type != kDesignedReport || !preview) return;
  if (TvrHostControl* parent = Project ? Project->PreviewParent : nullptr) parent->Close(preview);
  EmbeddedPreview() = nullptr;
}

void TOstraDesignReportImpl::FitPreviewForm(int width, int height) {
  TPreviewForm* preview = EmbeddedPreview();
  if (ReportXmlInfo().Type != kDesignedReport || !preview) return;
  preview->Left = 0;
  preview->Top = 0;
  if (auto* window = dynamic_cast<QWidget*>(preview)) window->setGeometry(0, 0, width, height);
}

// ---- what the report uses ----

bool TOstraDesignReportImpl::IsReportParamUsed(const AnsiString& name) {
  const AnsiString wanted = LowerCase(name);
  for (const auto& p : ReportXmlInfo().ReportParams)
    if (LowerCase(p.Name) == wanted) return true;
  return false;
}

bool TOstraDesignReportImpl::IsReportFunctionUsed(const AnsiString& name) {
  const AnsiString wanted = LowerCase(name);
  for (const auto& f : ReportXmlInfo().ReportFunctions)
    if (LowerCase(f.Name) == wanted) return true;
  return false;
}

// ---- loading and preparing ----

bool TOstraDesignReportImpl::LoadFromHost() {
  if (ReportType != kDesignedReport || !BaseReport || !Project) return true;
  const AnsiString file = Project->GetCurrReportFileName();
  // A template that does not read has said why (its file and the reason);
  // nothing goes on over the empty report left in its place, so no save
  // can put that over the file.
  if (!file.empty() && FileExists(file) && !BaseReport->LoadFromFile(file)) return false;
  // The data sets open here, before the report is prepared: a project
  // function their SQL calls runs its script through the engine's parser,
  // which reaches the engine's functions only through a report.
  BaseReport->BindGlobalParser();
  CreateReportDataSets(ReportXmlData);
  RegisterProjectParams();
  return true;
}

bool TOstraDesignReportImpl::PrepareReport() {
  // Opened here and reopened at once by the base, the table's data set
  // would ask the values of its statement's parameters twice.
  if (ReportType == kAutomaticReport && ReportXmlInfo().AutoRunType != kAutoRunPrepared)
    CreateReportDataSets(ReportXmlData, false);
  return TOstraReportImplBase::PrepareReport();
}

void TOstraDesignReportImpl::DoGetValue(const AnsiString& name, Variant& value) {
  if (ReportType == kAutomaticReport || !Project || !Project->FindParamNode(name)) return;
  if (OnHostGetValue) OnHostGetValue(name, value, ReportType);
  if (value.IsNullOrEmpty() && IsReportParamUsed(name)) value = Project->GetParamValue(name);
}

void TOstraDesignReportImpl::DoClickReportLink(const TOstraReportLink&) {
  if (Project)
    Project->ShowReportError(LoadLocaleStr(kRunErrorCaptionText), LoadLocaleStr(kLinkWhileDesigningText),
                             AnsiString(), true);
}

void TOstraDesignReportImpl::SaveToFile(AnsiString& reportName, bool saveAs, bool& saved) {
  if (ReportType != kDesignedReport || !BaseReport) return;
  // A save-as never writes beside the project (a report that has no file
  // yet is "Untitled" in the designer): the template goes to the report's
  // file of the project.
  if (saveAs && Project && ReportXmlData) reportName = Project->GetReportFileName(ReportXmlData);
  BaseReport->SaveToFile(reportName);
  saved = true;
}

// ---- the designer's tools ----

void TOstraDesignReportImpl::RegisterDesignerTools() {
  TReportsFormBase* mainWindow = &MainWindow_;
  if (!SelectSourceBitmap) SelectSourceBitmap = GlyphBitmap("report-sources");
  if (!SqlBuilderBitmap) SqlBuilderBitmap = GlyphBitmap("sql-edit");
  RegisterDesignerTool(LoadLocaleStr(kSelectSourcesToolText), SelectSourceBitmap.get(),
                       [mainWindow](TObject*) { mainWindow->SelectReportDataSources(); });
  RegisterDesignerTool(LoadLocaleStr(kSqlBuilderToolText), SqlBuilderBitmap.get(),
                       [mainWindow](TObject*) { mainWindow->ShowReportSqlTool(); });
}

void TOstraDesignReportImpl::UnregisterDesignerTools() {
  const AnsiString captions[2] = {LoadLocaleStr(kSelectSourcesToolText), LoadLocaleStr(kSqlBuilderToolText)};
  auto& tools = Registries().DesignerTools;
  std::erase_if(tools, [&](const TvrDesignerToolInfo& t) { return t.Caption == captions[0] || t.Caption == captions[1]; });
}

}  // namespace vr
