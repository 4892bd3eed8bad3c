// TProjectRun: one report of a designer's project made ready for the main
// job (vessa-run PROJECT.ldr REPORT OUTPUT-FOLDER [NAME=VALUE]...), the way
// the project's other programs run it, with no code of its own for it:
//
//   1. the project file is read by the report server's project holder, and
//      its connection list, PROJECT.localdb beside it (the designer's), takes
//      the place of the server's connection file;
//   2. the server's page engine runs the report's data sources over those
//      connections with the parameter values given (each bound as a
//      parameter of its statement, never written into the SQL), into the
//      report package it would send;
//   3. the batch tool's engine takes the package in memory: it binds the data
//      packets as every program of packages does, master/detail links and
//      the names the designer's templates use (CustomerData.vessa_<source>)
//      included, and makes the report's host.
//
// Every step that fails raises EProjectRunError with a message that names
// what was wrong (the project, the report, the connection, the data source)
// before anything is built; nothing is written by this class.
//
// The engine must be started and the object kinds installed. Main thread
// only; one per run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

class TvrDataset;
class TvrReport;
class TOstraReportImplBase;
namespace batch {
class TBatchReports;
}

VR_EXCEPTION(EProjectRunError, Exception)

// The extension that tells a project file from a template on the command
// line (compared without regard to case).
inline constexpr const char* kProjectFileExtension = ".ldr";

class TProjectRun {
 public:
  struct TParamValue {
    AnsiString Name, Value;
  };

  // Steps 1 to 3; EProjectRunError when one fails. `warnings` gets what the
  // run goes on past (a parameter the project does not declare).
  TProjectRun(const AnsiString& projectFile, const AnsiString& reportName, const std::vector<TParamValue>& params,
              std::vector<std::string>& warnings);
  ~TProjectRun();
  TProjectRun(const TProjectRun&) = delete;
  TProjectRun& operator=(const TProjectRun&) = delete;

  // The report object whose pages the build makes: the designed template's,
  // or the automatic table report's own.
  TvrReport& Report() const;
  // A designed template (whose objects the main job checks before the
  // build); false for an automatic table report.
  bool Designed() const;
  // The report shows the pre-built pages its project keeps: nothing is built.
  bool Prebuilt() const;
  // The report's name as the project gives it (the outputs' stem).
  const AnsiString& ReportName() const { return reportName_; }
  // Where the build's page event goes: the report's own, or the automatic
  // report's, which it hands to its report when it builds it.
  std::function<void(int)>& BeginPageEvent() const;
  // Builds the pages as the report's host does; false when it did not.
  bool Prepare();
  // The data sets the report reaches by the source's bare name, for
  // --set Dataset; and the names of the sources, for messages.
  std::vector<TvrDataset*> DataSets() const;
  std::vector<AnsiString> DataSetNames() const;
  // The errors the project reported on the way (the last says why a build
  // failed).
  const std::vector<AnsiString>& Messages() const;

 private:
  std::unique_ptr<batch::TBatchReports> engine_;
  TOstraReportImplBase* host_ = nullptr;  // owned by the engine's report list
  AnsiString reportName_;
};

}  // namespace vr
