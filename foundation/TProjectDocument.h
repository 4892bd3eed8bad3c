// TProjectDocument: one report project held in memory, as the designer edits
// it and as every program that runs reports reads it. It owns the project
// file's XML document and points at its four lists (data sources, reports,
// parameters, functions); it looks up elements, data-source components and
// parameter values, renames the designer's folders, reports errors, and
// creates, opens and saves project files.
//
// No window: the main window of the designer and the run-time project
// document (hosts/TReportsBase) are built around it, and a test, the server
// or the batch tool can use it as it is. Its virtual operations are the
// services the design libraries and report hosts call back; where only the
// designer program knows the answer, the body here is empty.
//
// Safety of the file:
//   * a failed OpenProject frees what was read and leaves no project open,
//     so a later save can never write a partial tree over the file;
//   * SaveProject writes the new file beside the old one and renames it over
//     it, so a save that fails (a full disk) leaves the old project readable;
//   * file names built from the names of reports and data sources refuse
//     folder separators, "..", ":" and NUL.
#pragma once

#include <functional>
#include <memory>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/TComponent.h"

namespace vr {

class TParameters;
class TVessaParser;

// The project version of a root without a readable `Ostraversion`, the last
// version with a legacy connection element, and the one WriteProjectHeader sets.
inline constexpr int kUnversionedProject = 10;
inline constexpr int kLastLegacyConnectionVersion = 30;
inline constexpr int kCurrentProjectVersion = 36;
inline constexpr const char* kXmlLegacyConnection = "BaseDataConnection";
inline constexpr const char* kXmlProjectVersion = "Ostraversion";
inline constexpr const char* kXmlReportServer = "ReportServer";
// What the protected password of the publishing settings is sealed for: the
// attribute's own name, so a value copied into another field does not open.
inline constexpr const char* kXmlServerUserPassword = "ServerUserPassword";
inline constexpr const char* kDefaultServerPort = "21";
// The project folder's layout.
inline constexpr const char* kProjectFileExt = ".ldr";
inline constexpr const char* kConnectionListExt = ".localdb";
inline constexpr const char* kReportsFolder = "reports";
inline constexpr const char* kReportFileExt = ".lrf";
inline constexpr const char* kDataStructureFolder = "datastructure";
inline constexpr const char* kDataStructureExt = ".lxd";
// Texts: the project file's encoding, the four lists' display names, the
// refusal of a newer project and of a folder that cannot be made.
inline constexpr int kProjectEncodingText = 1170;
inline constexpr int kDataSourceSetsText = 2200;
inline constexpr int kReportsText = 2201;
inline constexpr int kParamsText = 2202;
inline constexpr int kFunctionsText = 2203;
inline constexpr int kNewerProjectText = 2198;
inline constexpr int kNoReportsFolderText = 2199;

// Folder kinds of RenameFolderPath and PathInUse.
inline constexpr int kReportFolders = 1;
inline constexpr int kDataSourceFolders = 2;

// What the project document asks of the report host that keeps the project
// functions and the run-time data sets (the report host base implements it).
class TProjectHostLink {
 public:
  virtual ~TProjectHostLink() = default;
  virtual void LoadProjectFunctions() = 0;
  virtual void ClearProjectFunctions() = 0;
  virtual void FreeDataSets() = 0;
  // The project is closed: the host's report element is gone.
  virtual void ClearReportXmlData() = 0;
  // The host's report element read into its record, and the suffix of the
  // data-source names of its report.
  virtual TXmlReportInfo ReportXmlInfo() const = 0;
  virtual AnsiString HostInstanceID() const = 0;
};

// The publishing settings of the designer program (the root's ReportServer
// element). The password is held here in the clear, in memory only; the file
// holds it protected through the user's secret store.
struct TReportServerSettings {
  AnsiString ServerHost;
  AnsiString ServerUserName;
  AnsiString ServerUserPassword;
  AnsiString ServerPort = kDefaultServerPort;
  AnsiString ServerPath;
};

// The project's old single connection (the root's BaseDataConnection element
// in projects of version 30 or lower), as the designer moves it into its
// connection list as the connection "default". Every text as stored, plain.
struct TXmlLegacyConnection {
  AnsiString CataLogNames;
  AnsiString DefDataBase;
  AnsiString ConnectionString;  // the element's text
};

using TReportErrorEvent = std::function<void(const AnsiString& caption, const AnsiString& message,
                                             const AnsiString& detailTitle, bool flag)>;

// Raises EInOutError naming what the name is for unless it is safe.
void CheckProjectFileName(std::string_view name, std::string_view what);

class TProjectDocument : public TComponent {
 public:
  VR_CLASS_NAME(TProjectDocument)
  explicit TProjectDocument(TComponent* owner = nullptr);
  ~TProjectDocument() override;

  uint8_t ProjectVersion = 0;          // the root's `Ostraversion`, low eight bits
  int32_t ErrorAutoCloseSeconds = 10;  // the error dialog closes itself after these
  AnsiString CurrProjectName;          // full path of the project file
  bool IsNewProject = false;
  TVessaParser* StringParser;                     // owned (a child component)
  std::unique_ptr<TOstraXMLParser2> XmlParser;    // none while no project is open
  TOstraXMLNode2* BaseDataConnection = nullptr;   // projects of version 30 or lower
  TOstraXMLNode2* XmlReportsRoot = nullptr;
  TOstraXMLNode2* XmlDataSourcesRoot = nullptr;
  TOstraXMLNode2* XmlParamsRoot = nullptr;
  TOstraXMLNode2* XmlFunsRoot = nullptr;
  TReportErrorEvent OnReportError;
  bool ShowErrorDialog = true;
  TComponent* CustomerData = nullptr;  // owns the run-time connections and data sets; not owned

  // ---- overridable operations ----
  // The report host the design library or the program bridges to.
  virtual TProjectHostLink* GetReportHost() = 0;
  // Loads CurrProjectName in its scrambled encoded form, reads the header and
  // lets the host that keeps the functions load them. On any error nothing
  // stays open (XmlParser and the lists are none) and the error goes on.
  virtual void OpenProject();
  virtual void CloseProject();
  virtual void CopyProjectVersion(const TOstraXMLNode2* sourceRoot);
  virtual AnsiString GetCurrReportFileName() { return {}; }
  virtual void LinkMasterDataSource(const TXmlDataSourceRecord&) {}
  // Frees the run-time objects of every data source the host's report uses.
  virtual void FreeReportDataSources(TProjectHostLink& host);
  virtual void FreeDataSourceObjects(const AnsiString& sourceName);
  virtual AnsiString GetAppPath() { return {}; }
  // <project folder>/reports/<Name>.lrf; EInOutError for a name that cannot
  // be a file name.
  virtual AnsiString GetReportFileName(const TOstraXMLNode2* reportNode);
  virtual AnsiString GetReportInfoFileName(const TXmlReportInfo& info);
  virtual void ApplyParamTypes(TParameters& params);
  virtual void EditSqlParamValues(const AnsiString&) {}
  virtual void EditParamValues(TParameters&, const AnsiString&) {}
  virtual void ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                               bool flag);
  virtual bool WriteProjectHeader();
  virtual void SetSqlDesignerBusy(bool) {}
  // Lets the report host free its run-time data sets, the SQL designer marked
  // busy meanwhile.
  virtual void ResetReportData();
  // Appending a report element to the report list (made when missing).
  virtual TOstraXMLNode2* AddReportNode(const TXmlReportInfo& info);

  void ReadProjectHeader();
  void SetErrorAutoCloseSeconds(int32_t value);
  int GetReportCount() const;

  // ---- the project file ----
  // Creates the project folder <folder>/<name> with reports/ and
  // reports/datastructure/ and a new project file <name>.ldr in it (root
  // with the display name and the current version, the publishing settings
  // and the four empty lists), and gives that file's path. Opens nothing.
  // EInOutError for a name that cannot be a folder name, text 2199 when a
  // folder cannot be made.
  static AnsiString CreateProjectFiles(const AnsiString& folder, const AnsiString& name,
                                       const AnsiString& displayName);
  // WriteProjectHeader, the declaration's encoding, then the scrambled
  // encoded form written beside CurrProjectName and renamed over it. False
  // when no project is open; an error of the disk goes on, with the file on
  // disk as it was.
  bool SaveProject();
  // The second half of SaveProject: the encoding and the file.
  void SaveProjectFile();
  // Whether the open project's root names a later version than this program
  // writes (the whole number, not its low eight bits).
  bool IsLaterVersion() const;
  // Where the connection list and the data-structure file of a data source
  // live, beside the project file.
  AnsiString GetConnectionListFileName() const;
  AnsiString GetDataStructureFileName(const AnsiString& sourceName) const;

  // ---- publishing settings and the legacy connection ----
  // The ReportServer element read: a missing element or attribute gives the
  // value a new project writes. A protected password is opened; one stored
  // in the clear by an older program is taken as it is. ESecretError when
  // the stored password does not open (another user's key, a damaged text):
  // the element stays as it is, so nothing saved is lost.
  TReportServerSettings ReadReportServerSettings() const;
  // Writes every attribute of the ReportServer element (made when missing),
  // the password protected (an empty one stays empty). ESecretError when it
  // cannot be protected; the element is then left as it was.
  void WriteReportServerSettings(const TReportServerSettings& settings);
  // The legacy connection element read; false (and an empty record) when the
  // project has none.
  bool ReadLegacyConnection(TXmlLegacyConnection& connection) const;

  // ---- folders of the designer's tree (Kind 1 reports, 2 data sources) ----
  // Every element whose Path is OldPath or lies below it (OldPath followed
  // by ".", ASCII case ignored) moves to NewPath with the rest of its path
  // kept whole; an empty OldPath is the top of the list, below which every
  // path lies.
  void RenameFolderPath(const AnsiString& oldPath, const AnsiString& newPath, int kind);
  // Whether a folder is still used: true when the list is missing or empty,
  // or some element's Path is Path or lies below it.
  bool PathInUse(const AnsiString& path, int kind) const;

  // ---- lookups (none when the list or the data module is missing) ----
  TOstraXMLNode2* FindDataSourceNode(const AnsiString& sourceName) const;
  void ReadDataSourceByName(const AnsiString& sourceName, TXmlDataSourceRecord& rec) const;
  TOstraXMLNode2* FindReportNode(const AnsiString& name) const;
  TOstraXMLNode2* FindParamNode(const AnsiString& name) const;
  TOstraXMLNode2* FindFunctionNode(const AnsiString& name) const;
  TComponent* FindHiddenComponent(const AnsiString& name, THiddenKind kind) const;
  TComponent* FindDataSourceComponent(const TXmlDataSourceRecord& rec, THiddenKind kind) const;

  // ---- elements of the lists (an Add makes its list when it is missing) ----
  TOstraXMLNode2* AddDataSourceNode(const TXmlDataSourceRecord& rec);
  TOstraXMLNode2* AddParamNode(const TXmlParamInfo& info);
  TOstraXMLNode2* AddFunctionNode(const TXmlFunctionsInfo& info);
  void DeleteReportNode(TOstraXMLNode2* node);
  void DeleteDataSourceNode(TOstraXMLNode2* node);
  void DeleteParamNode(TOstraXMLNode2* node);
  void DeleteFunctionNode(TOstraXMLNode2* node);

  // ---- parameters ----
  // The value of the first parameter of that name (either case); an empty
  // text when there is none.
  Variant GetParamValue(const AnsiString& name) const;
  void SetParamValue(const AnsiString& name, const AnsiString& value);
  // The SQL text with every parameter reference that names a project
  // parameter (as NextSqlParamName finds them) replaced by that parameter's
  // current value: a string parameter's value as one quoted literal (its
  // quotes doubled), any other value as it stands. A reference to a name the
  // project lacks ("@@ROWCOUNT", a server variable "@total", a query
  // parameter ":p" of the data set's own) is kept exactly as written, and so
  // is all text between references.
  AnsiString ExpandProjectParams(const AnsiString& sql) const;

 protected:
  // The host that keeps the project functions; none here.
  virtual TProjectHostLink* FunctionsHost() { return nullptr; }
  // Forgets the tree and every element reference into it.
  void ForgetProject();
  // Finds or makes a list child of the root.
  TOstraXMLNode2* EnsureList(TOstraXMLNode2*& ref, const char* name);

 private:
  TOstraXMLNode2* FindNamedChild(const TOstraXMLNode2* list, const AnsiString& name) const;
  TOstraXMLNode2* FolderList(int kind) const;
};

}  // namespace vr
