// TOstraReportEngine: the report server's project document.
//
// The server has no report engine and no report host: it reads the project
// file, looks reports, data sources, parameters and functions up, and hands
// the documents to pages that read them from several threads at once. So a
// loaded document must never change again: OpenProject completes every
// element that a later read would complete in place (a data source without a
// connection name gets "default" written into it), before anyone shares it.
#pragma once

#include "hosts/TReportsBase.h"

namespace vr {

class TOstraReportEngine : public TReportsBase {
 public:
  VR_CLASS_NAME(TOstraReportEngine)
  explicit TOstraReportEngine(TComponent* owner = nullptr);
  ~TOstraReportEngine() override;

  // No report host on the server.
  TOstraReportBase* GetReportHost() override { return nullptr; }
  // Loads CurrProjectName (scrambled, then merely encoded) and completes
  // the elements later reads would write to. Raises when both loads fail.
  void OpenProject() override;
  // The server never shows a window: errors only reach OnReportError.
  void ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                       bool flag) override;
};

}  // namespace vr
