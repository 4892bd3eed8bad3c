// The XML report form of a whole report (TvrReport::SaveToLr3File); the
// element writers of its objects are in XmlReportForm.h.
#pragma once

namespace vr {

class TStream;
class TvrReport;

void WriteLr3Document(TvrReport& report, TStream& stream);

}  // namespace vr
