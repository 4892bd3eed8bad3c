// The submission document. See TVessaSubmitXml.h.
#include "viewer/TVessaSubmitXml.h"

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"

namespace vr {

AnsiString XmlAttributeText(std::string_view text) {
  AnsiString out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

TVessaSubmitXml::TVessaSubmitXml(const AnsiString& reportName) : Xml_(std::make_unique<TOstraXMLParser2>()) {
  (void)reportName;
}

TVessaSubmitXml::~TVessaSubmitXml() = default;

void TVessaSubmitXml::Add(const TVessaSubmitItem& info) { (void)info; }

AnsiString TVessaSubmitXml::GetText() const { return AnsiString(); }

int TVessaSubmitXml::KeyCount() const { return 0; }

}  // namespace vr
