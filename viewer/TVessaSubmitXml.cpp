// The submission document. See TVessaSubmitXml.h.
#include "viewer/TVessaSubmitXml.h"

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/data/TXmlDataPacket.h"

namespace vr {

// Grows an XML tree item by item: the constructor sets up the root, Add groups values under key
// elements found through Keys_, and GetText serialises the tree as it stands.
TVessaSubmitXml::TVessaSubmitXml(const AnsiString& reportName) : Xml_(std::make_unique<TOstraXMLParser2>()) {
  Xml_->Declaration->SetAttribute("version", "1.0");
  Xml_->Declaration->SetAttribute("encoding", "GB2312");
  Xml_->SetName("ReportSubmitData");
  Xml_->SetAttribute("ReportName", EscapeDataPacketValue(reportName));
  Xml_->SetAttribute("Ostraversion", "36");
  Xml_->SetAttribute("CommandType", "0");
}

// Defined here because unique_ptr needs the complete parser type, which the header only
// forward-declares.
TVessaSubmitXml::~TVessaSubmitXml() = default;

void TVessaSubmitXml::Add(const TVessaSubmitItem& info) {
  if (!info.Enabled) return;
  TOstraXMLNode2* key = nullptr;
  // After "A1", an item keyed "a1" lands in the same element, whose KeyValue stays "A1".
  for (size_t i = Keys_.size(); i-- > 0;)
    if (SameText(Keys_[i].first, info.KeyValue)) {
      key = Keys_[i].second;
      break;
    }
  if (!key) {
    key = Xml_->AddNode(std::make_unique<TOstraXMLNode2>("SubmitKey"));
    key->SetAttribute("KeyValue", EscapeDataPacketValue(info.KeyValue));
    // Stored unescaped, as the search compares raw keys; the tree owns the element.
    Keys_.emplace_back(info.KeyValue, key);
  }
  // A repeated field name adds another SubmitValue and replaces nothing.
  TOstraXMLNode2* value = key->AddNode(std::make_unique<TOstraXMLNode2>("SubmitValue"));
  value->SetAttribute("FieldName", EscapeDataPacketValue(info.FieldName));
  value->SetAttribute("FieldValue", EscapeDataPacketValue(info.FieldValue));
}

AnsiString TVessaSubmitXml::GetText() const { return Xml_->GetXMLText(); }

int TVessaSubmitXml::KeyCount() const { return static_cast<int>(Keys_.size()); }

}  // namespace vr
