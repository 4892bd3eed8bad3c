// What a running build answers to the names of expressions and scripts: the
// page and record counters, the print position, the bands to show and the
// progress message. The page builder installs one on the report for the
// duration of a build; without it these names are unknown.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TvrBuildContext {
 public:
  virtual ~TvrBuildContext() = default;
  // PAGE#, LINE#, LINETHROUGH#, COLUMN#, CURRENT#, TOTALPAGES, CALCWIDTH,
  // CURY, FREESPACE, PAGEHEIGHT, PAGEWIDTH; false for a name it does not know.
  virtual bool GetBuildValue(const AnsiString& name, Variant& value) = 0;
  // MODALRESULT, CURY and PROGRESS assignments; false for any other name.
  virtual bool SetBuildValue(const AnsiString& name, const Variant& value) = 0;
  // NEWPAGE, NEWCOLUMN and SHOWBAND(band name); false for any other name.
  virtual bool CallBuildProcedure(const AnsiString& name, const AnsiString& p1) = 0;
};

}  // namespace vr
