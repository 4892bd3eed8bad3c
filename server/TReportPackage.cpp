// The report package: the command document's pieces, the outer layers and
// the reader that takes a package apart again.
#include "server/TReportPackage.h"

#include "foundation/ProjectRecords.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Scrambler.h"
#include "platform/rtl/Streams.h"
#include "hosts/TOstraReportList.h"

#include <mutex>

namespace vr {

namespace {

// name="value" with its leading blank; the value escaped.
AnsiString Attr(const char* name, std::string_view value) {
  return AnsiString(" ") + name + "=\"" + EscapeCommandValue(value) + "\"";
}

AnsiString Element(const char* name, std::string_view text) {
  return AnsiString("<") + name + ">" + EscapeCommandValue(text) + "</" + name + ">";
}

}  // namespace

AnsiString EscapeCommandValue(std::string_view text) {
  // The data packet's escaping already writes CR, LF and TAB as character
  // references.
  return EscapeDataPacketValue(text);
}

AnsiString CommandsRootStart(const AnsiString& instanceId, const AnsiString& hostName, int32_t port,
                             const AnsiString& contextPath, const AnsiString& pageType) {
  return AnsiString(kCommandsDeclaration) + "<" + kXmlProjectRoot + Attr("Ostraversion", kCommandsVersion) +
         Attr("InstanceID", instanceId) + Attr("HosAddress", hostName) + Attr("Port", IntToStr(port)) +
         Attr("ContextPath", contextPath) + Attr("PageType", pageType);
}

AnsiString CommandsNormalStart() { return Attr("ServerError", "False") + " >"; }

AnsiString CommandsErrorForm(const AnsiString& message) {
  return Attr("ServerError", "True") + ">" + Element("ErrorMessage", EncodeBase64(message, 0)) + CommandsRootEnd();
}

AnsiString CommandsRootEnd() { return AnsiString("</") + kXmlProjectRoot + ">"; }

AnsiString CommandsReport(const TXmlReportInfo& info) {
  AnsiString s = AnsiString("<Report") + Attr("Name", info.Name) + Attr("Path", info.Path) +
                 Attr("DisplayName", info.DisplayName) + Attr("Type", IntToStr(info.Type)) + " ><UseSources>";
  for (const auto& source : info.UseSources) s += "<UseSource" + Attr("Name", source) + "/>";
  return s + "</UseSources></Report>";
}

AnsiString CommandsParam(const AnsiString& name, const AnsiString& displayName, const AnsiString& type,
                         const AnsiString& value) {
  return AnsiString("<Param") + Attr("Name", name) + Attr("DisplayName", displayName) + Attr("Type", type) +
         Attr("Value", value) + " />";
}

AnsiString CommandsFunction(const AnsiString& name, const AnsiString& displayName, int resultType,
                            const AnsiString& funMessage, const AnsiString& funDescInfo) {
  return AnsiString("<Function") + Attr("Name", name) + Attr("DisplayName", displayName) +
         Attr("ResultType", IntToStr(resultType)) + " >" + Element("FunMessage", funMessage) +
         Element("FunDescInfo", EncodeBase64(funDescInfo, 0)) + "</Function>";
}

std::string PackageTextOfArchive(std::string_view archive) {
  TMemoryStream plain{std::string(archive)};
  TMemoryStream scrambled;
  XorCopyStream(plain, scrambled);
  return EncodeBase64(scrambled.Bytes());
}

AnsiString NewPackageInstanceID() {
  // Ids come from one generator seeded once per process; a repeat of the
  // id just handed out (one in ten million) is drawn again, so two packages
  // in a row never share one.
  static std::mutex lock;
  static AnsiString last;
  std::lock_guard<std::mutex> hold(lock);
  AnsiString id;
  do id = NewInstanceID();
  while (id == last);
  last = id;
  return id;
}

}  // namespace vr
