// TOstraReportEngine: the report server's project document. It reads the
// project file and answers the lookups of the page engine; the server has no
// report engine, so there is no report host and no data module.
//
// Once the project holder has loaded one, a document is never changed again:
// pages of several threads read it at once. Loading therefore settles the
// one thing that reading could otherwise write (the connection name that an
// empty `UseDataBase` stands for) before the document is handed out.
#pragma once

#include "viewer/TReportsBase.h"

namespace vr {

class TOstraReportEngine : public TReportsBase {
 public:
  VR_CLASS_NAME(TOstraReportEngine)
  TOstraReportEngine();
  ~TOstraReportEngine() override;

  TOstraReportBase* GetReportHost() override { return nullptr; }
  // Opens the project file (encoded and scrambled, or only encoded) and
  // settles the data-source elements for reading from many threads.
  void OpenProject() override;
};

}  // namespace vr
