// The designer window's component texts.
#include "designer/window/DesignerWindowTexts.h"

#include "engine/TOstraLocalize.h"

namespace vr {

namespace {

// 预览报表: the preview button's hint (its number names another text here).
constexpr const char* kPreviewReportHint = "\xD4\xA4\xC0\xC0\xB1\xA8\xB1\xED";

}  // namespace

// Says which text belongs on which component of the designer window and looks such a text up. The
// table is one list of rows, each with a component's name, a choice of caption or hint, a
// string-table number and, where needed, a text of its own that replaces the numbered one. It
// holds numbers and not loaded strings, so DesignerWindowText loads the text anew at each lookup.
// The window's caption base has no row here and is loaded by its own function.
const std::vector<TDesignerText>& DesignerWindowTexts() {
  // Built once, at the first call, and alive until the program ends, so the reference handed out
  // stays good. A component may have a row for each kind, as ExitB has one for its caption and one
  // for its hint; the pair of name and kind should stay unique, because a lookup stops at the
  // first match.
  static const std::vector<TDesignerText> texts = {
    {"Panel1", dtCaption, kTextRectangleBar},
    {"Panel2", dtCaption, kTextStandardBar},
    {"Panel3", dtCaption, kTextTextBar},
    {"Panel4", dtCaption, kTextObjectBar},
    {"Panel5", dtCaption, kTextAlignmentBar},
    {"Panel6", dtCaption, kTextToolsBar},
    {"FileBtn1", dtHint, kTextNewReportHint},
    {"FileBtn2", dtHint, kTextOpenReportHint},
    {"FileBtn3", dtHint, kTextSaveReportHint},
    {"FileBtn4", dtHint, kTextPreviewHint, kPreviewReportHint},
    {"CutB", dtHint, kTextCut},
    {"CopyB", dtHint, kTextCopy},
    {"PstB", dtHint, kTextPaste},
    {"UndoB", dtHint, kTextUndoHint},
    {"RedoB", dtHint, kTextRedoHint},
    {"ZB1", dtHint, kTextBringToFrontHint},
    {"ZB2", dtHint, kTextSendToBackHint},
    {"SelAllB", dtHint, kTextSelectAllHint},
    {"PgB1", dtHint, kTextAddPageHint},
    {"PgB2", dtHint, kTextDeletePageHint},
    {"PgB3", dtHint, kTextPageOptionsHint},
    {"PgB4", dtHint, kTextAddDialogHint},
    {"GB1", dtHint, kTextGridHint},
    {"GB2", dtHint, kTextAlignToGridHint},
    {"GB3", dtHint, kTextFitToGridHint},
    {"HelpBtn", dtHint, kTextHelpHint},
    {"ExitB", dtCaption, kTextCloseCaption},
    {"ExitB", dtHint, kTextCloseDesignerHint},
    {"AlB1", dtHint, kTextAlignLeftHint},
    {"AlB2", dtHint, kTextAlignRightHint},
    {"AlB3", dtHint, kTextAlignCenterHint},
    {"AlB4", dtHint, kTextRotateHint},
    {"AlB5", dtHint, kTextVAlignCenterHint},
    {"AlB6", dtHint, kTextVAlignTopHint},
    {"AlB7", dtHint, kTextVAlignBottomHint},
    {"AlB8", dtHint, kTextAlignWidthHint},
    {"FnB1", dtHint, kTextBoldHint},
    {"FnB2", dtHint, kTextItalicHint},
    {"FnB3", dtHint, kTextUnderlineHint},
    {"ClB2", dtHint, kTextFontColorHint},
    {"HlB1", dtHint, kTextHighlightHint},
    {"C3", dtHint, kTextFontSizeHint},
    {"C2", dtHint, kTextFontNameHint},
    {"OstraB1", dtHint, kTextFrameTopHint},
    {"OstraB2", dtHint, kTextFrameLeftHint},
    {"OstraB3", dtHint, kTextFrameBottomHint},
    {"OstraB4", dtHint, kTextFrameRightHint},
    {"OstraB5", dtHint, kTextFrameAllHint},
    {"OstraB6", dtHint, kTextFrameNoneHint},
    {"ClB1", dtHint, kTextFillColorHint},
    {"ClB3", dtHint, kTextFrameColorHint},
    {"ClB4", dtHint, kTextDiagonalHint},
    {"Angled1", dtCaption, kTextLeftSingleDiagonal},
    {"Angled2", dtCaption, kTextLeftDoubleDiagonal},
    {"Angled3", dtCaption, kTextLeftTripleDiagonal},
    {"Angled4", dtCaption, kTextRightSingleDiagonal},
    {"Angled5", dtCaption, kTextRightDoubleDiagonal},
    {"Angled6", dtCaption, kTextRightTripleDiagonal},
    {"Angled7", dtCaption, kTextClearDiagonals},
    {"C4", dtHint, kTextFrameWidthHint},
    {"OB1", dtHint, kTextSelectObjectHint},
    {"OB2", dtHint, kTextInsertRectangleHint},
    {"OB3", dtHint, kTextInsertBandHint},
    {"OB4", dtHint, kTextInsertPictureHint},
    {"OB5", dtHint, kTextInsertSubReportHint},
    {"OB6", dtHint, kTextDrawLineHint},
    {"Align1", dtHint, kTextAlignLeftEdgesHint},
    {"Align2", dtHint, kTextAlignHorzCentresHint},
    {"Align3", dtHint, kTextCentreHorzInWindowHint},
    {"Align4", dtHint, kTextSpaceHorzEquallyHint},
    {"Align5", dtHint, kTextAlignRightEdgesHint},
    {"Align6", dtHint, kTextAlignTopEdgesHint},
    {"Align7", dtHint, kTextAlignVertCentresHint},
    {"Align8", dtHint, kTextCentreVertInWindowHint},
    {"Align9", dtHint, kTextSpaceVertEquallyHint},
    {"Align10", dtHint, kTextAlignBottomEdgesHint},
    {"Align11", dtHint, kTextSameHeightHint},
    {"Align12", dtHint, kTextSameWidthHint},
    {"N2", dtCaption, kTextPopupCut},
    {"N1", dtCaption, kTextPopupCopy},
    {"N3", dtCaption, kTextPopupPaste},
    {"N5", dtCaption, kTextPopupDelete},
    {"N16", dtCaption, kTextPopupSelectAll},
    {"N6", dtCaption, kTextPopupEdit},
    {"FileMenu", dtCaption, kTextFileMenu},
    {"N42", dtCaption, kTextVariablesItem},
    {"N8", dtCaption, kTextReportOptionsItem},
    {"N25", dtCaption, kTextPageOptionsItem},
    {"N39", dtCaption, kTextPreviewItem},
    {"N10", dtCaption, kTextExitItem},
    {"EditMenu", dtCaption, kTextEditMenu},
    {"N46", dtCaption, kTextUndoItem},
    {"N48", dtCaption, kTextRedoItem},
    {"N11", dtCaption, kTextCutItem},
    {"N12", dtCaption, kTextCopyItem},
    {"N13", dtCaption, kTextPasteItem},
    {"N27", dtCaption, kTextDeleteItem},
    {"N28", dtCaption, kTextSelectAllItem},
    {"N36", dtCaption, kTextEditItem},
    {"N29", dtCaption, kTextAddPageItem},
    {"N30", dtCaption, kTextDeletePageItem},
    {"N32", dtCaption, kTextBringToFrontItem},
    {"N33", dtCaption, kTextSendToBackItem},
    {"ToolMenu", dtCaption, kTextToolsMenu},
    {"N37", dtCaption, kTextToolBarsMenu},
    {"MastMenu", dtCaption, kTextToolboxMenu},
    {"N14", dtCaption, kTextOptionsItem},
    {"Pan1", dtCaption, kTextRectangleBarItem},
    {"Pan2", dtCaption, kTextStandardBarItem},
    {"Pan3", dtCaption, kTextTextBarItem},
    {"Pan4", dtCaption, kTextObjectBarItem},
    {"Pan5", dtCaption, kTextInspectorItem},
    {"MenuRuler", dtCaption, kTextRulerItem},
    {"Pan6", dtCaption, kTextAlignmentBarItem},
    {"Pan7", dtCaption, kTextToolboxItem},
    {"Pan8", dtCaption, kTextInsertDataField},
    {"StB1", dtHint, kTextLineStyleHint},
    {"Search1", dtCaption, kTextFindReplace},
  };
  return texts;
}

// Searches the rows from the top for name and kind together. Asked for ExitB with dtHint, it
// passes over ExitB's caption row and loads 53106 from the row after it. Asked for the caption of
// CutB, which has just a hint row, it finds nothing.
AnsiString DesignerWindowText(const AnsiString& component, TDesignerTextKind kind) {
  for (const TDesignerText& t : DesignerWindowTexts()) {
    if (t.Kind != kind || component != t.Component) continue;
    // The row's own text is tested first, so the hint of FileBtn4 comes from its CP936 bytes and
    // its number, 53090, is not loaded here. A row without such a text goes to the string table.
    return t.OwnText ? AnsiString(t.OwnText) : LoadLocaleStr(t.Id);
  }
  // Empty means that no row matches. A caller cannot tell this from a row whose loaded text is
  // itself empty.
  return {};
}

// TDesignerForm::FormCreate loads the same number into CaptionBase, to which SetFileName appends a
// dash and the file's name. A change of the number's text thus shows in both.
AnsiString DesignerCaptionBase() { return LoadLocaleStr(kDesignerCaptionBaseText); }

}  // namespace vr
