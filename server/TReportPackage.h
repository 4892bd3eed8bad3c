// The report package: the one message that carries reports from the server
// to the viewer control and the batch tool.
//
// Layers, outermost first:
//   text      base64 in lines of 76 characters separated by CR LF;
//   bytes     the archive passed once through the byte scrambler;
//   archive   a zip archive: the templates of the designed reports
//             (<Name>.lrf, insertion order), the data packets of the data
//             sources that ran (<name>.xml, data engine order), and last the
//             command document "ReportCommands.xml".
//
// ReportCommands.xml is CP936 text under an XML declaration that says GB2312;
// elements follow each other without blanks or line breaks. Every attribute
// value and element text is escaped here, so a value (a page parameter, a
// name from the project) can never end its attribute or add an element.
//
// The writer of the command document sits beside the reader of the whole
// package; the page engine (TEngine) assembles the pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"

namespace vr {

struct TXmlFunctionsInfo;
struct TXmlReportInfo;

// Names and values of the command document.
inline constexpr const char* kTemplateEntryExt = ".lrf";
inline constexpr const char* kDataPacketEntryExt = ".xml";
inline constexpr const char* kCommandsDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\" ?>";
inline constexpr const char* kCommandsVersion = "36";
// PageType: the kind of server pages of the web application that asked for
// the package. The viewer picks its report-link address by it, and sends
// data submissions and snapshots only to JSP-kind applications.
inline constexpr const char* kPageTypeJsp = "0";
inline constexpr const char* kPageTypeAsp = "1";
inline constexpr const char* kPageTypeAspNet = "2";
inline constexpr const char* kCommandsPageType = kPageTypeAsp;  // unless the application says otherwise
inline constexpr const char* kControlParamPrefix = "report_control";
inline constexpr const char* kControlParamDisplayName = "ControlParams";
inline constexpr const char* kControlParamType = "2";

// The text of an attribute value or an element of the command document (and
// of the page fragment): "&", the quotes, "<" and ">" as entities, CR, LF
// and TAB as character references so that a reader keeps them; every other
// byte as it is.
AnsiString EscapeCommandValue(std::string_view text);

// ---- pieces of ReportCommands.xml ----
// The declaration and the root's start tag up to PageType; the caller adds
// the ServerError attribute and the end of the start tag.
AnsiString CommandsRootStart(const AnsiString& instanceId, const AnsiString& hostName, int32_t port,
                             const AnsiString& contextPath, const AnsiString& pageType = kCommandsPageType);
// The normal form's start tag ending (ServerError "False") and the error
// form's ending with its message (base64 without line breaks) and end tag.
AnsiString CommandsNormalStart();
AnsiString CommandsErrorForm(const AnsiString& message);
AnsiString CommandsRootEnd();
// One Report element with its UseSources.
AnsiString CommandsReport(const TXmlReportInfo& info);
// One Param element.
AnsiString CommandsParam(const AnsiString& name, const AnsiString& displayName, const AnsiString& type,
                         const AnsiString& value);
// One Function element: FunMessage as stored, FunDescInfo encoded again.
AnsiString CommandsFunction(const AnsiString& name, const AnsiString& displayName, int resultType,
                            const AnsiString& funMessage, const AnsiString& funDescInfo);
// ---- the outer layers ----
// Archive bytes -> package text (scrambled, base64 in MIME lines).
std::string PackageTextOfArchive(std::string_view archive);
// Reading a package (ArchiveOfPackageText, ReadReportPackage): platform/zip.

// A fresh instance id for a package (seven digits, never the previous one).
AnsiString NewPackageInstanceID();

}  // namespace vr
