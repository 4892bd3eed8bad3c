// TVessaSubmitXml: the document a viewer posts when the user submits the
// values typed into a report's editable cells.
//
//   <?xml version="1.0" encoding="GB2312"?>
//   <ReportSubmitData ReportName="..." Ostraversion="36" CommandType="0">
//     <SubmitKey KeyValue="...">
//       <SubmitValue FieldName="..." FieldValue="..."/>
//     </SubmitKey>
//   </ReportSubmitData>
//
// One SubmitKey per distinct key value (compared without regard to case),
// in the order of first appearance; its values in the order collected. The
// suite's XML writer escapes nothing, so every value typed by a user (and
// every name) is stored here already escaped: a quote, "<" or "&" in a cell
// reads back as itself on the server, and so do the line breaks and tabs of
// a cell of several lines (as character references).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TOstraXMLParser2;
class TOstraXMLNode2;

// The submit record a text object of a prepared page fills for itself:
// whether it takes part, the key value of its row, the field it writes and
// the value the user left in it.
struct TVessaSubmitItem {
  bool Enabled = false;
  AnsiString KeyValue;
  AnsiString FieldName;
  AnsiString FieldValue;
};

class TVessaSubmitXml : public TObject {
 public:
  VR_CLASS_NAME(TVessaSubmitXml)
  explicit TVessaSubmitXml(const AnsiString& reportName);
  ~TVessaSubmitXml() override;

  // Nothing for a record that is not enabled; else the value goes under the
  // last key element of the same key value, or under a new one.
  void Add(const TVessaSubmitItem& info);
  // The document's text: declaration and tree.
  AnsiString GetText() const;
  // Key elements so far.
  int KeyCount() const;

 private:
  std::unique_ptr<TOstraXMLParser2> Xml_;
  std::vector<std::pair<AnsiString, TOstraXMLNode2*>> Keys_;  // key value as typed, its element
};

}  // namespace vr
