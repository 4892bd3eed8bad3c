// TPackageReader: where the report engine (hosts/TOstraReports.h) takes the
// files of the package it loads. Each program chooses its reader when its
// engine starts: the batch reads the archive in memory, the viewer takes the
// files from the folder it unpacked the package into (or, in local mode,
// from the folders the page names). What the engine does with the bytes is
// the same in both.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ProjectRecords.h"

namespace vr {

class TOstraXMLParser2;

// Parses a package's command document (ReportCommands.xml) as the report
// server writes it: every attribute value and element text escaped, so the
// five named entities and the character references it writes ("&#9;" for a
// tab, say) are read back into their bytes, once. A document of plain text
// reads as it stands, an "&" that starts no entity included. Raises the
// parser's error for a text that is no document.
void LoadCommandsDocument(TOstraXMLParser2& doc, const AnsiString& text);

class TPackageReader {
 public:
  virtual ~TPackageReader() = default;
  // The file a designed report reads (ReportFileName), taken out of the
  // package: true with its bytes (which may be none), false when the
  // package holds none.
  virtual bool TakeReportFile(const TXmlReportInfo& info, std::string& bytes) = 0;
  // The data packet of a data source (its SourceName + ".xml"), taken out of
  // the package. True with its bytes, or, for a packet the reader left
  // packed for being beyond the data-packet budget, with no bytes and
  // statedSize the size the package states for it; false when the package
  // holds none. A reader may raise for a packet it refuses.
  virtual bool TakeDataPacket(const TXmlDataSourceRecord& rec, std::string& bytes, uint64_t& statedSize) = 0;
  // The message of the error raised for a data packet that does not load
  // (why: what the data set or the budget said).
  virtual AnsiString PacketLoadError(const TXmlDataSourceRecord& rec, const AnsiString& why) = 0;
};

// The package file of a designed report: its name with ".lhp" for a report
// that runs from prepared pages, else ".lrf".
inline AnsiString ReportFileName(const TXmlReportInfo& info) {
  return info.Name + (info.AutoRunType == kAutoRunPrepared ? ".lhp" : ".lrf");
}

}  // namespace vr
