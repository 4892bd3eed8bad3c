// The designer window's component texts.
#include "designer/DesignerWindowTexts.h"

#include "engine/TOstraLocalize.h"

namespace vr {

namespace {

// 预览报表: the preview button's hint (its number names another text here).
constexpr const char* kPreviewReportHint = "\xD4\xA4\xC0\xC0\xB1\xA8\xB1\xED";

}  // namespace

// The table is a function-local static, built on the first call and never changed, so the returned
// reference stays valid for later callers. Rows hold string-table numbers rather than loaded
// texts, so building it loads no string; each text is fetched when it is asked for. A row is
// identified by component and kind together: ExitB has one row for its caption and another for its
// hint. The numbers do not follow the row order (PgB4 is 53193 between 53101 and 53102), so a new
// row needs its number written out.
const std::vector<TDesignerText>& DesignerWindowTexts() {
  static const std::vector<TDesignerText> texts = {
    {"Panel1", dtCaption, 53081},
    {"Panel2", dtCaption, 53082},
    {"Panel3", dtCaption, 53083},
    {"Panel4", dtCaption, 53084},
    {"Panel5", dtCaption, 53085},
    {"Panel6", dtCaption, 53086},
    {"FileBtn1", dtHint, 53087},
    {"FileBtn2", dtHint, 53088},
    {"FileBtn3", dtHint, 53089},
    {"FileBtn4", dtHint, 53090, kPreviewReportHint},
    {"CutB", dtHint, 53091},
    {"CopyB", dtHint, 53092},
    {"PstB", dtHint, 53093},
    {"UndoB", dtHint, 53094},
    {"RedoB", dtHint, 53095},
    {"ZB1", dtHint, 53096},
    {"ZB2", dtHint, 53097},
    {"SelAllB", dtHint, 53098},
    {"PgB1", dtHint, 53099},
    {"PgB2", dtHint, 53100},
    {"PgB3", dtHint, 53101},
    {"PgB4", dtHint, 53193},
    {"GB1", dtHint, 53102},
    {"GB2", dtHint, 53103},
    {"GB3", dtHint, 53104},
    {"HelpBtn", dtHint, 53032},
    {"ExitB", dtCaption, 53105},
    {"ExitB", dtHint, 53106},
    {"AlB1", dtHint, 53107},
    {"AlB2", dtHint, 53108},
    {"AlB3", dtHint, 53109},
    {"AlB4", dtHint, 53110},
    {"AlB5", dtHint, 53111},
    {"AlB6", dtHint, 53112},
    {"AlB7", dtHint, 53113},
    {"AlB8", dtHint, 53114},
    {"FnB1", dtHint, 53115},
    {"FnB2", dtHint, 53116},
    {"FnB3", dtHint, 53117},
    {"ClB2", dtHint, 53118},
    {"HlB1", dtHint, 53119},
    {"C3", dtHint, 53120},
    {"C2", dtHint, 53121},
    {"OstraB1", dtHint, 53122},
    {"OstraB2", dtHint, 53123},
    {"OstraB3", dtHint, 53124},
    {"OstraB4", dtHint, 53125},
    {"OstraB5", dtHint, 53126},
    {"OstraB6", dtHint, 53127},
    {"ClB1", dtHint, 53128},
    {"ClB3", dtHint, 53129},
    {"ClB4", dtHint, 53757},
    {"Angled1", dtCaption, 53758},
    {"Angled2", dtCaption, 53759},
    {"Angled3", dtCaption, 53760},
    {"Angled4", dtCaption, 53761},
    {"Angled5", dtCaption, 53762},
    {"Angled6", dtCaption, 53763},
    {"Angled7", dtCaption, 53764},
    {"C4", dtHint, 53130},
    {"OB1", dtHint, 53132},
    {"OB2", dtHint, 53133},
    {"OB3", dtHint, 53134},
    {"OB4", dtHint, 53135},
    {"OB5", dtHint, 53136},
    {"OB6", dtHint, 53137},
    {"Align1", dtHint, 53138},
    {"Align2", dtHint, 53139},
    {"Align3", dtHint, 53140},
    {"Align4", dtHint, 53141},
    {"Align5", dtHint, 53142},
    {"Align6", dtHint, 53143},
    {"Align7", dtHint, 53144},
    {"Align8", dtHint, 53145},
    {"Align9", dtHint, 53146},
    {"Align10", dtHint, 53147},
    {"Align11", dtHint, 53755},
    {"Align12", dtHint, 53756},
    {"N2", dtCaption, 53148},
    {"N1", dtCaption, 53149},
    {"N3", dtCaption, 53150},
    {"N5", dtCaption, 53151},
    {"N16", dtCaption, 53152},
    {"N6", dtCaption, 53153},
    {"FileMenu", dtCaption, 53154},
    {"N42", dtCaption, 53158},
    {"N8", dtCaption, 53159},
    {"N25", dtCaption, 53160},
    {"N39", dtCaption, 53161},
    {"N10", dtCaption, 53162},
    {"EditMenu", dtCaption, 53163},
    {"N46", dtCaption, 53164},
    {"N48", dtCaption, 53165},
    {"N11", dtCaption, 53166},
    {"N12", dtCaption, 53167},
    {"N13", dtCaption, 53168},
    {"N27", dtCaption, 53169},
    {"N28", dtCaption, 53170},
    {"N36", dtCaption, 53171},
    {"N29", dtCaption, 53172},
    {"N30", dtCaption, 53173},
    {"N32", dtCaption, 53174},
    {"N33", dtCaption, 53175},
    {"ToolMenu", dtCaption, 53176},
    {"N37", dtCaption, 53177},
    {"MastMenu", dtCaption, 53178},
    {"N14", dtCaption, 53179},
    {"Pan1", dtCaption, 53180},
    {"Pan2", dtCaption, 53181},
    {"Pan3", dtCaption, 53182},
    {"Pan4", dtCaption, 53183},
    {"Pan5", dtCaption, 53184},
    {"MenuRuler", dtCaption, 53194},
    {"Pan6", dtCaption, 53185},
    {"Pan7", dtCaption, 53186},
    {"Pan8", dtCaption, 53450},
    {"StB1", dtHint, 53191},
    {"Search1", dtCaption, 55493},
  };
  return texts;
}

// Searches the table from the top and answers with the first row whose kind and component both
// match, so a second row for the same pair would never be reached. Asked for the hint of ExitB, it
// passes over the caption row 53105 because the kind differs and loads 53106 from the next one.
// The text is loaded anew on each call; nothing is cached here.
AnsiString DesignerWindowText(const AnsiString& component, TDesignerTextKind kind) {
  for (const TDesignerText& t : DesignerWindowTexts()) {
    if (t.Kind != kind || component != t.Component) continue;
    // A row's own text wins and its number is then not looked up at all: the hint of FileBtn4
    // comes from kPreviewReportHint, and 53090 is never loaded for it.
    return t.OwnText ? AnsiString(t.OwnText) : LoadLocaleStr(t.Id);
  }
  // Reached for an unknown component, and also for a known one asked for the wrong kind, such as
  // the hint of Panel1.
  return {};
}

// The window's own caption base has no row in the table, so DesignerWindowText cannot supply it.
AnsiString DesignerCaptionBase() { return LoadLocaleStr(kDesignerCaptionBaseText); }

}  // namespace vr
