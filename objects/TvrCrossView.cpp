// TvrCrossView: its settings and record, its style templates, the list that
// dispatches its report's events, and its printing (build start, column
// widths, memo filling, build end).
#include "objects/TvrCrossView.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrParser.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/ValueFormatting.h"
#include "platform/data/TDataSet.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// The text that reports a cross-tab with too many row or column fields.
constexpr int kTextCrossTooManyFields = 55608;
// The report variable that holds the value of the memo being filled.
constexpr const char* kCrossVariable = "CrossVariable";
// Record versions that added fields.
constexpr uint8_t kCrossGrandTotalsVersion = 1, kCrossDictionaryVersion = 2, kCrossDataCaptionVersion = 3,
                  kCrossHeaderHeightVersion = 4;
// Alignment bits: horizontal (1, 2) and vertical (8, 16).
constexpr int32_t kAlignHorizontal = 3, kAlignVertical = 24, kAlignCentreSwitch = 2;
// Combinations of the bits above: 10 is 2 + 8, centred both ways. Switching bit 2 off in it leaves
// 8, which is why one XOR with kAlignCentreSwitch moves a centred title to the left and keeps it
// in the middle vertically.
constexpr int32_t kAlignCentreMiddle = 10, kAlignRightTop = 1, kAlignLeftMiddle = 8;

// The seven style templates: name prefix, text id, fill, alignment, bold,
// and the place inside the object where the designer drawing shows it.
struct TStyleTemplate {
  // Joined with the object's Name this gives the memo's name on the page; StyleTemplate finds the
  // memo by that name alone, so a changed prefix cuts the link to templates already stored.
  const char* Prefix;
  // The text is the template's first line when it is made. For the four total templates that line
  // later becomes the caption of the total rows and columns, so a user's edit of it changes the
  // print.
  int TextId;
  TColor Fill;
  int32_t Alignment;
  bool Bold;
  // Offsets from the object's Left and Top, used while Draw shows the template; the memo's own
  // position is not taken from them.
  int X, Y;
};
// Lookups go by prefix, so the order here matters only for creating and drawing. The columns lie
// 84 apart (8, 92, 176, 260), the template width plus a gap of 4, and the last ends at 260 + 80 =
// 340, inside the object's width of 348.
constexpr TStyleTemplate kStyleTemplates[] = {
    {"ColumnHeaderMemo", kTextCrossHeader, clNone, kAlignCentreMiddle, true, 92, 8},
    {"ColumnTotalMemo", kTextCrossSubtotal, 0xF5F5F5, kAlignCentreMiddle, true, 176, 8},
    {"GrandColumnTotalMemo", kTextCrossGrandTotal, 0xC0C0C0, kAlignCentreMiddle, true, 260, 8},
    {"RowHeaderMemo", kTextCrossHeader, clNone, kAlignCentreMiddle, true, 8, 28},
    {"CellMemo", kTextCrossCell, clNone, kAlignRightTop, false, 92, 28},
    {"RowTotalMemo", kTextCrossSubtotal, 0xF5F5F5, kAlignCentreMiddle, true, 8, 48},
    {"GrandRowTotalMemo", kTextCrossGrandTotal, 0xC0C0C0, kAlignCentreMiddle, true, 8, 68},
};
constexpr int32_t kTemplateWidth = 80;
constexpr uint16_t kTemplateRestrictions = vrNoResize | vrNoMove | vrNoDelete;

// An empty text is refused, so a memo name with a mark but no number after it ("CrossMemo@") does
// not pass MemoKind, and StrToInt in BeforePrint gets at least one digit.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts characters and not bytes: each step is the byte length of the character at that place.
// MaxNameLen is compared with this count, so a name in a multi-byte code page is not shortened too
// early.
int CharCount(const AnsiString& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
  return n;
}

// Counts separators, not names: "a;b" gives 1 and "a;b;" gives 2. The callers' limits are written
// for this count.
int SemicolonCount(const AnsiString& s) { return static_cast<int>(std::count(s.begin(), s.end(), ';')); }

// The first text line of a memo, or "".
AnsiString FirstLine(const TvrMemoView* m) { return m && m->Memo.Count() > 0 ? m->Memo[0] : AnsiString(); }

// Takes over the look of a template but not its text, bounds, visibility or frame sides
// (FrameTyp), which BeforePrint works out for the grid position. A missing template changes
// nothing. Since Flags and Alignment are overwritten whole, whatever must differ from the template
// has to be set after the last call.
void CopyStyle(const TvrMemoView* from, TvrMemoView& to) {
  if (!from) return;
  to.Flags = from->Flags;
  to.FrameWidth = from->FrameWidth;
  to.FrameColor = from->FrameColor;
  to.FrameStyle = from->FrameStyle;
  to.FrameAngStyle = from->FrameAngStyle;
  to.FillColor = from->FillColor;
  to.FormatCode = from->FormatCode;
  to.FormatText = from->FormatText;
  to.GapX = from->GapX;
  to.GapY = from->GapY;
  to.Alignment = from->Alignment;
  to.Highlight = from->Highlight;
  // Cleared before the parse, so that a condition that fails to parse, or a missing parser, does
  // not leave the condition of the style copied before.
  to.HighlightStr.clear();
  if (!from->HighlightStr.empty())
    if (TvrParser* parser = Engine().GlobalParser) {
      try {
        // The template keeps its condition as typed; the printing memo gets the postfix form.
        to.HighlightStr = parser->ToPostfix(from->HighlightStr);
      } catch (const std::exception&) {
        // a condition that does not parse highlights nothing
      }
    }
  to.LineSpacing = from->LineSpacing;
  to.CharSpacing = from->CharSpacing;
  to.Font = from->Font;
}

// The report events of every cross-tab object, per report: the objects in
// the order they were made, and the handlers the host had installed before
// the first of them. The report's four events call the objects newest
// first, then the host's handler. An object leaves only its own entry; the
// last one to leave gives the report its host's handlers back. A report
// that goes away drops its entry.
class TvrCrossList : public TComponent {
 public:
  VR_CLASS_NAME(TvrCrossList)
  void Add(TvrCrossView* view) {
    // The report is read here once, so the constructor must set it before it calls Add. An object
    // without a report gets no entry and no events.
    TvrReport* report = view->Report;
    if (!report) return;
    // The lock is recursive because Find takes it again below.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    TEntry* e = Find(report);
    // Only the first object of a report saves the host's handlers and installs the list's own.
    // Doing it again for a second object would save the list's handlers as the host's and make
    // them call themselves.
    if (!e) {
      entries_.push_back(std::make_unique<TEntry>());
      e = entries_.back().get();
      e->Report = report;
      e->BeforeCrossBuild = report->OnBeforeCrossBuild;
      e->BeforePrint = report->OnBeforePrint;
      e->PrintColumn = report->OnPrintColumn;
      e->EndDoc = report->OnEndDoc;
      // The lambda captures the report and not the entry, and looks the entry up again after the
      // objects' calls, since the entry is gone once the last object has left. Views gives a copy,
      // so neither the list's lock nor its own vector is in use while the handlers run.
      report->OnBeforeCrossBuild = [this, report] {
        for (TvrCrossView* v : Views(report)) v->BeforeCrossBuild();
        if (TEntry* h = Find(report); h && h->BeforeCrossBuild) h->BeforeCrossBuild();
      };
      report->OnBeforePrint = [this, report](TStringList& text, TvrView* view) {
        for (TvrCrossView* v : Views(report)) v->BeforePrint(text, view);
        if (TEntry* h = Find(report); h && h->BeforePrint) h->BeforePrint(text, view);
      };
      report->OnPrintColumn = [this, report](int column, int& width) {
        for (TvrCrossView* v : Views(report)) v->PrintColumn(column, width);
        if (TEntry* h = Find(report); h && h->PrintColumn) h->PrintColumn(column, width);
      };
      report->OnEndDoc = [this, report] {
        for (TvrCrossView* v : Views(report)) v->EndDoc();
        if (TEntry* h = Find(report); h && h->EndDoc) h->EndDoc();
      };
      // Asks the report to tell this list when it is destroyed; Notification then drops the entry.
      report->FreeNotification(this);
    }
    // Added at the end, so the vector is oldest first; Views turns it round.
    e->Views.push_back(view);
  }

  // Takes the object out and, when it was the last, undoes what Add installed. An object whose
  // report went first has a null Report by then, finds no entry and leaves at once.
  void Remove(TvrCrossView* view) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    TEntry* e = Find(view->Report);
    if (!e) return;
    e->Views.erase(std::remove(e->Views.begin(), e->Views.end(), view), e->Views.end());
    if (!e->Views.empty()) return;
    TvrReport* report = e->Report;
    // The handlers must be copied back before Drop, which destroys the entry that holds them.
    report->OnBeforeCrossBuild = e->BeforeCrossBuild;
    report->OnBeforePrint = e->BeforePrint;
    report->OnPrintColumn = e->PrintColumn;
    report->OnEndDoc = e->EndDoc;
    report->RemoveFreeNotification(this);
    Drop(report);
  }

  // The before-print chain from one object on: its own handler, those of
  // the objects made before it, then the host's (what the report's event
  // reaches once it has come to that object).
  void BeforePrintFrom(TvrCrossView* from, TStringList& text, TvrView* view) {
    // With A, B and C made in that order, a call from B runs B, then A, then the host's handler; C
    // is left out, because the report's event has passed it before it comes to B.
    TEntry* e = Find(from->Report);
    if (!e) return from->BeforePrint(text, view);
    // A copy, so that a handler that adds or removes an object does not invalidate the iterators
    // below.
    const std::vector<TvrCrossView*> views = e->Views;  // oldest first
    auto at = std::find(views.begin(), views.end(), from);
    if (at == views.end()) from->BeforePrint(text, view);
    else
      for (auto it = at + 1; it != views.begin();) (*--it)->BeforePrint(text, view);
    if (TEntry* h = Find(from->Report); h && h->BeforePrint) h->BeforePrint(text, view);
  }

  // Newest first.
  std::vector<TvrCrossView*> Views(const TvrReport* report) const {
    // Returned by value: the lock is let go on return, and the caller walks its own vector.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const auto& e : entries_)
      if (e->Report == report) return {e->Views.rbegin(), e->Views.rend()};
    return {};
  }

 protected:
  // When the report goes away, its objects lose their Report pointer, so that their destructors
  // touch neither its pages nor its events. Components that are no report in the list match no
  // entry and change nothing.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op != TOperation::opRemove) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const auto& e : entries_)
      if (static_cast<TComponent*>(e->Report) == c)
        for (TvrCrossView* v : e->Views) v->Report = nullptr;
    Drop(c);
  }

 private:
  // What one report's objects share: the objects themselves and the handlers found before the
  // first of them. An empty function means the host had none, which is why it is tested before
  // each call.
  struct TEntry {
    TvrReport* Report = nullptr;
    std::vector<TvrCrossView*> Views;
    std::function<void()> BeforeCrossBuild;
    TvrReport::TEnterRectEvent BeforePrint;
    TvrReport::TPrintColumnEvent PrintColumn;
    TvrReport::TEndDocEvent EndDoc;
  };
  // An entry is changed only by its report's own thread; the list under
  // the lock.
  TEntry* Find(const TvrReport* report) {
    // The pointer returned outlives the lock. That works because entries are held by unique_ptr:
    // when another thread's report makes the vector grow, the entries themselves stay where they
    // are.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& e : entries_)
      if (e->Report == report) return e.get();
    return nullptr;
  }
  // Compares pointers and does not look into the component, as it also runs while the report is
  // being destroyed. It takes no lock itself; both callers hold it.
  void Drop(const TComponent* report) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [report](const std::unique_ptr<TEntry>& e) {
                                    return static_cast<const TComponent*>(e->Report) == report;
                                  }),
                   entries_.end());
  }
  std::vector<std::unique_ptr<TEntry>> entries_;
  // Mutable for the const Views, recursive because Add and Remove call Find while they hold it.
  mutable std::recursive_mutex lock_;
};

// Lives as long as the process: objects may outlive any scope. Shared by
// the reports of every engine context, under its lock.
TvrCrossList& CrossList() {
  // Made at the first call, under the language's guarantee that a local static is initialised once
  // even with several threads, and not deleted.
  static TvrCrossList* list = new TvrCrossList;
  return *list;
}

}  // namespace

// The newest object comes first, in the order in which the report's events reach them.
std::vector<TvrCrossView*> CrossViewsOf(const TvrReport* report) { return CrossList().Views(report); }

// ---- the object ---------------------------------------------------------------

TvrCrossView::TvrCrossView() {
  ObjectType = gtAddIn;
  BaseName = "Cross";
  Width = 348;
  Height = 94;
  FrameTyp = frAll;
  Restrictions = vrNoMemoEdit | vrNoResize;
  // The object itself does not print; the bands and memos added by AddPageObjects do.
  // BeforeCrossBuild sets it again for each build.
  Visible = 0;
  Flags |= kCrossOnePerPageFlag | kCrossNoUndoFlag;
  // Must stand before CrossList().Add, which files the object under this report and does nothing
  // when it is null.
  Report = Engine().CurReport;
  CrossList().Add(this);
}

TvrCrossView::~TvrCrossView() {
  // Goes first, while the remembered owner of the data sources can still be asked whether it has
  // them.
  FreeBuild();
  // The style templates go with the object, whether or not it was ever
  // drawn or built (a template read from a file has them already): each is
  // looked up by name on the report's pages. A page that is being freed has
  // left the report's list and emptied its own first, so nothing is found
  // there. An object that stands on no page of its own (a grid cell's
  // object, a copy made while another of its name stands on a page) leaves
  // them alone.
  auto anotherOfThisName = [this] {
    // Searches the pages for a second cross-tab with this Name. FindObject may return this very
    // object, which does not count.
    for (int p = 0; p < Report->Pages.Count(); ++p)
      if (TvrView* v = Report->Pages[p].FindObject(Name); v && v != this && dynamic_cast<TvrCrossView*>(v))
        return true;
    return false;
  };
  // Without a report (it went first and Notification cleared the pointer) there are no pages to
  // search, and with an empty Name the template names would be bare prefixes.
  if (Report && !Name.empty() && !OwnedByObject && !anotherOfThisName())
    for (const TStyleTemplate& t : kStyleTemplates) {
      const AnsiString name = t.Prefix + Name;
      for (int p = 0; p < Report->Pages.Count(); ++p) {
        TvrPage& page = Report->Pages[p];
        auto* memo = dynamic_cast<TvrMemoView*>(page.FindObject(name));
        if (!memo) continue;
        // One memo per template name is deleted, on the first page that has it; the search then
        // goes on with the next name.
        page.DeleteObject(page.ObjectList.IndexOf(memo));
        break;
      }
    }
  // Last, because the template search above still needs Report and Remove may hand the events back
  // to the host.
  CrossList().Remove(this);
}

namespace {
// The cast is unchecked: the accessors below are used only in this class's own property table, so
// the object must be a TvrCrossView.
TvrCrossView& Cross(TvrObject& o) { return static_cast<TvrCrossView&>(o); }
// The member is a template argument, so that every field gets a plain function without captures;
// the index argument is not used, as none of these properties is indexed.
template <bool TvrCrossView::*Field>
Variant GetFlag(TvrObject& o, int32_t) { return Variant(Cross(o).*Field); }
template <bool TvrCrossView::*Field>
void SetFlag(TvrObject& o, const Variant& v, int32_t) { Cross(o).*Field = v.AsBoolean(); }
template <int32_t TvrCrossView::*Field>
Variant GetInt(TvrObject& o, int32_t) { return Variant(Cross(o).*Field); }
template <int32_t TvrCrossView::*Field>
void SetInt(TvrObject& o, const Variant& v, int32_t) { Cross(o).*Field = v.AsInteger(); }

// For DataWidth and HeaderWidth a value of -1 means that Measure finds the width from the texts;
// another value is taken as it is. HeaderHeight works alike, but BeforePrint and Measure heed it
// only while ShowHeader is off.
const TvrPropertyDef kCrossProperties[] = {
    {.Name = "InternalFrame", .PropType = ptBoolean, .Get = GetFlag<&TvrCrossView::InternalFrame>,
     .Set = SetFlag<&TvrCrossView::InternalFrame>},
    {.Name = "RepeatCaptions", .PropType = ptBoolean, .Get = GetFlag<&TvrCrossView::RepeatCaptions>,
     .Set = SetFlag<&TvrCrossView::RepeatCaptions>},
    {.Name = "ShowHeader", .PropType = ptBoolean, .Get = GetFlag<&TvrCrossView::ShowHeader>,
     .Set = SetFlag<&TvrCrossView::ShowHeader>},
    {.Name = "ShowRowGrandTotal", .PropType = ptBoolean, .Get = GetFlag<&TvrCrossView::ShowRowGrandTotal>,
     .Set = SetFlag<&TvrCrossView::ShowRowGrandTotal>},
    {.Name = "ShowColGrandTotal", .PropType = ptBoolean, .Get = GetFlag<&TvrCrossView::ShowColGrandTotal>,
     .Set = SetFlag<&TvrCrossView::ShowColGrandTotal>},
    {.Name = "DataWidth", .PropType = ptInteger, .Get = GetInt<&TvrCrossView::DataWidth>,
     .Set = SetInt<&TvrCrossView::DataWidth>},
    {.Name = "HeaderWidth", .PropType = ptInteger, .Get = GetInt<&TvrCrossView::HeaderWidth>,
     .Set = SetInt<&TvrCrossView::HeaderWidth>},
    {.Name = "HeaderHeight", .PropType = ptInteger, .Get = GetInt<&TvrCrossView::HeaderHeight>,
     .Set = SetInt<&TvrCrossView::HeaderHeight>},
    {.Name = "Dictionary", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::CrossDictionary>(), true);
       return true;
     }},
    {.Name = "MaxNameLen", .PropType = ptInteger, .Get = GetInt<&TvrCrossView::MaxNameLen>,
     .Set = SetInt<&TvrCrossView::MaxNameLen>},
    {.Name = "DataCaption", .PropType = ptString,
     .Get = [](TvrObject& o, int32_t) { return Variant(Cross(o).DataCaption); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Cross(o).DataCaption = v.AsString(); }},
};
}  // namespace

// The base table is chained in, so the properties of TvrView stay available beside these.
const TvrPropertyTable TvrCrossView::Properties =
    MakePropertyTable("TvrCrossView", &TvrView::Properties, kCrossProperties);

// The inspector does not offer the cross-tab's name.
void TvrCrossView::ListProperties() {
  // The base class fills the list first; removing the name earlier would find nothing to remove.
  TvrView::ListProperties();
  RemoveProperty("Name");
}

// The order of the writes is the file format. LoadFromStream reads in the same order, so a new
// field goes at the end, under a higher kCrossRecordVersion and a version test on the reading
// side.
void TvrCrossView::SaveToStream(TStream& s) {
  // Set before the base class writes its part: LoadFromStream takes the version from this member
  // right after the base class has read.
  RecordSubFormat = kCrossRecordVersion;
  TvrView::SaveToStream(s);
  WriteBool(s, InternalFrame);
  WriteBool(s, RepeatCaptions);
  WriteBool(s, ShowHeader);
  WriteBool(s, ShowRowGrandTotal);
  WriteBool(s, ShowColGrandTotal);
  WriteInteger(s, DataWidth);
  WriteInteger(s, HeaderWidth);
  WriteString(s, Dictionary.Text());
  WriteInteger(s, MaxNameLen);
  WriteString(s, DataCaption);
  WriteInteger(s, HeaderHeight);
}

// Reads as much as the record's version holds. An older record gives defaults to the dictionary,
// the name limit and the data caption; the other fields it lacks keep the values the object
// already has. A version 2 record, for instance, ends after MaxNameLen.
void TvrCrossView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  // Valid only after the base class has read its part, which sets it.
  const uint8_t version = RecordSubFormat;
  InternalFrame = ReadBool(s);
  RepeatCaptions = ReadBool(s);
  ShowHeader = ReadBool(s);
  if (version >= kCrossGrandTotalsVersion) {
    ShowRowGrandTotal = ReadBool(s);
    ShowColGrandTotal = ReadBool(s);
    DataWidth = ReadInteger(s);
    HeaderWidth = ReadInteger(s);
  }
  if (version >= kCrossDictionaryVersion) {
    Dictionary.SetText(ReadString(s));
    MaxNameLen = ReadInteger(s);
  } else {
    Dictionary.Clear();
    MaxNameLen = 100;
  }
  if (version >= kCrossDataCaptionVersion) DataCaption = ReadString(s);
  else DataCaption = "Data";
  if (version >= kCrossHeaderHeightVersion) HeaderHeight = ReadInteger(s);
}

void TvrCrossView::FillPopupMenu(TvrPopupMenu& menu) {
  // Makes the click handler for one flag. The inner lambda outlives this call, so it holds the
  // member pointer by value.
  auto toggle = [this](bool TvrCrossView::*flag) {
    return [this, flag](bool checked) {
      // Tested again at the click, besides the greying of the entry, so that the flag cannot
      // change on an object that refuses changes.
      if (Restrictions & vrNoModify) return;
      ChangeUnderDesigner([&] { this->*flag = checked; });
    };
  };
  const bool enabled = !(Restrictions & vrNoModify);
  menu.AddCheck(LoadLocaleStr(kTextCrossRepeatCaptions), RepeatCaptions, enabled, toggle(&TvrCrossView::RepeatCaptions));
  menu.AddCheck(LoadLocaleStr(kTextCrossInternalFrame), InternalFrame, enabled, toggle(&TvrCrossView::InternalFrame));
  menu.AddCheck(LoadLocaleStr(kTextCrossShowHeader), ShowHeader, enabled, toggle(&TvrCrossView::ShowHeader));
}

void TvrCrossView::ShowEditor() {
  // With no editor registered, as in a program without the designer, the call does nothing.
  if (auto& editor = Editor<TvrEditorId::Cross>()) editor(this);
}

// ---- style templates -----------------------------------------------------------

TvrPage* TvrCrossView::OwnPage() const {
  // Finds the page that holds this very object, by address and not by name. Null for an object on
  // no page, and then no templates are made and nothing is built.
  if (!Report) return nullptr;
  for (int p = 0; p < Report->Pages.Count(); ++p)
    for (int i = 0; i < Report->Pages[p].ObjectList.Count(); ++i)
      if (Report->Pages[p].ObjectList[i] == this) return Report->Pages.Pages(p);
  return nullptr;
}

// The result can be null, when the user has removed the memo or something else bears its name;
// CopyStyle and FirstLine accept that, Draw skips it.
TvrMemoView* TvrCrossView::StyleTemplate(const char* prefix) const {
  if (!Report) return nullptr;
  return dynamic_cast<TvrMemoView*>(Report->FindObject(prefix + Name));
}

// Called by Draw and by BeforeCrossBuild, so a report that is printed without being drawn first
// has its templates too.
void TvrCrossView::CreateStyleTemplates() {
  TvrPage* page = OwnPage();
  if (!page) return;
  // The first template's name stands for the whole set: when it exists, none of the seven is made,
  // and a template read from a file keeps its user's style.
  if (Report->FindObject("ColumnHeaderMemo" + Name)) return;
  for (const TStyleTemplate& t : kStyleTemplates) {
    auto m = std::make_unique<TvrMemoView>();
    m->Name = t.Prefix + Name;
    m->Memo.Add(LoadLocaleStr(t.TextId));
    m->Font.Style = t.Bold ? TFontStyles{fsBold} : TFontStyles{0};
    m->SetBounds(Left, Top, kTemplateWidth, MinLineHeight);
    // Hidden, so that the template does not print; Draw makes it visible just for its own drawing.
    m->Visible = 0;
    m->Alignment = t.Alignment;
    m->FrameTyp = frAll;
    m->FillColor = t.Fill;
    m->Restrictions = kTemplateRestrictions;
    m->NameEditable = false;
    // The page owns the memo from here on; the object reaches it again by name.
    page->AddObject(std::move(m));
  }
}

void TvrCrossView::Draw(TCanvas& canvas) {
  CreateStyleTemplates();
  Canvas = &canvas;
  EvaluatedText = Memo;
  BeginDraw();
  DrawBackground();
  DrawFrame();
  EndDraw();
  for (const TStyleTemplate& t : kStyleTemplates) {
    TvrMemoView* m = StyleTemplate(t.Prefix);
    if (!m) continue;
    // Position and visibility are borrowed for the drawing and put back after it, so that drawing
    // does not alter what is saved with the report.
    const int32_t l = m->Left, tp = m->Top;
    const uint16_t visible = m->Visible;
    m->SetBounds(Left + t.X, Top + t.Y, m->Width, m->Height);
    m->Visible = 1;
    m->Draw(canvas);
    m->SetBounds(l, tp, m->Width, m->Height);
    m->Visible = visible;
  }
  // The kind's mark in the bottom right corner: a small grid.
  const int r = Left + Width - 20, b = Top + Height - 20;
  canvas.Pen.Color = clGray;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Pen.Width = 1;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Rectangle({r, b, r + 16, b + 16});
  // The two inner lines lie 6 and 11 pixels from the frame's edge and divide the square of 16 into
  // three rows and three columns.
  for (int k = 1; k < 3; ++k) {
    canvas.MoveTo(r + 1, b + 5 * k + 1);
    canvas.LineTo(r + 15, b + 5 * k + 1);
    canvas.MoveTo(r + 5 * k + 1, b + 1);
    canvas.LineTo(r + 5 * k + 1, b + 15);
  }
}

// ---- captions --------------------------------------------------------------

AnsiString TvrCrossView::DisplayName(const AnsiString& text) const {
  // The dictionary holds "name=shown name" lines. A name that is not there, or has nothing after
  // the "=", is shown as it is.
  const int i = Dictionary.IndexOfName(text);
  const AnsiString v = i >= 0 ? Dictionary.ValueFromIndex(i) : AnsiString();
  return v.empty() ? text : v;
}

// Replaces a name longer than MaxNameLen characters by a footnote mark and keeps "name=mark" in
// FootnoteList. With a limit of 5, "Amount" becomes "*" and "Quantity" then "**"; asking for
// "Amount" again gives "*" and adds no line. The list must therefore live from the first caption
// to the end of the build.
AnsiString TvrCrossView::ShortName(const AnsiString& text) {
  if (CharCount(text) <= MaxNameLen) return text;
  for (int i = 0; i < FootnoteList.Count(); ++i) {
    const AnsiString& line = FootnoteList[i];
    // The "=" must follow directly, or "Amount" would take the mark of "Amounts". The size test
    // comes first, so that the index is inside the line.
    if (line.size() > text.size() && line.compare(0, text.size(), text) == 0 && line[text.size()] == '=')
      return line.substr(text.size() + 1);
  }
  // One star more than there are footnotes, which makes each new mark differ from those before it.
  const AnsiString stars = StringOfChar('*', static_cast<size_t>(FootnoteList.Count()) + 1);
  FootnoteList.Add(text + "=" + stars);
  return stars;
}

// ---- build start ------------------------------------------------------------

void TvrCrossView::BeforeCrossBuild() {
  Visible = 0;
  // Cleared at each build: a build that found nothing must not silence the next one.
  Skipped = false;
  // Removes what an earlier build left, the data sources above all, which EndDoc keeps.
  FreeBuild();
  // The memo's first four lines are the settings: data set, row fields, column fields, cell
  // fields. One blank line among them is enough to skip the object.
  bool settings = Memo.Count() >= 4;
  for (int i = 0; settings && i < 4; ++i) settings = !Trim(Memo[i]).empty();
  TvrPage* page = settings ? OwnPage() : nullptr;
  if (!page || !Report) {
    Skipped = true;
    return;
  }
  // The grid keeps one value slot per row and per column field, up to the
  // limit; a template that names more prints nothing of this object.
  {
    // The texts are split here just for counting, before TvrCross is made.
    TStringList rows, columns;
    SplitSemicolonText(Memo[1], rows);
    SplitSemicolonText(Memo[2], columns);
    if (rows.Count() > kMaxCrossFields || columns.Count() > kMaxCrossFields) {
      Skipped = true;
      UiService().ShowError(LoadLocaleStr(kTextError), LoadLocaleStr(kTextCrossTooManyFields) + ": " + Name);
      return;
    }
  }
  // Must come before the captions below are read, since they are the templates' first lines.
  CreateStyleTemplates();
  TDataSet* dataSet = nullptr;
  try {
    // The name may lead to a data set itself or to a TvrDBDataSet that wraps one; the wrapped one
    // is then taken.
    TComponent* c = FindComponentByPath(Report->Owner(), Report->Dictionary.RealDataSetName(Memo[0]));
    if (auto* ds = dynamic_cast<TDataSet*>(c)) dataSet = ds;
    else if (auto* source = dynamic_cast<TvrDBDataSet*>(c)) dataSet = source->GetDataSet();
  } catch (const std::exception&) {
    dataSet = nullptr;  // no such data set: nothing to print
  }
  Cross = std::make_unique<TvrCross>(dataSet, Memo[1], Memo[2], Memo[3]);
  // The captions, the column title and the data caption settings must be in place before Build,
  // which writes them into the grid.
  Cross->ColumnSubtotalCaption = FirstLine(StyleTemplate("ColumnTotalMemo"));
  if (ShowColGrandTotal) Cross->ColumnGrandTotalCaption = FirstLine(StyleTemplate("GrandColumnTotalMemo"));
  Cross->RowSubtotalCaption = FirstLine(StyleTemplate("RowTotalMemo"));
  if (ShowRowGrandTotal) Cross->RowGrandTotalCaption = FirstLine(StyleTemplate("GrandRowTotalMemo"));
  {
    TStringList columns;
    SplitSemicolonText(Memo[2], columns);
    // A column field's name enters the title when a ";" follows it: "Year;Month" gives Year alone,
    // "Year;Month;" gives both. The second limit in the loop keeps the index inside the split
    // list.
    const int n = SemicolonCount(Memo[2]);
    for (int k = 1; k <= n && k <= columns.Count(); ++k)
      Cross->ColumnTitle += "     " + DisplayName(FieldNameOf(columns[k - 1]));
  }
  CornerText = ShowHeader ? AnsiString() : Dictionary.Text();
  // Emptied before the first ShortName of the build, so that the marks start again at one star.
  FootnoteList.Clear();
  // Two separators are needed: "a;b;" qualifies, "a;b" does not.
  Cross->ShowDataCaptionColumn = SemicolonCount(Memo[3]) > 1 && ShowHeader;
  {
    TStringList cells;
    SplitSemicolonText(Memo[3], cells);
    LongestDataCaption.clear();
    AnsiString text;
    for (int i = 0; i < cells.Count(); ++i) {
      // The dictionary's name comes first and is then shortened, so the limit applies to what
      // would be shown.
      const AnsiString line = ShortName(DisplayName(cells[i]));
      text += line + "\r\n";
      // Remembered because BeforePrint measures the data caption column with this one line. The
      // comparison is by bytes, with the first of equal length kept.
      if (line.size() > LongestDataCaption.size()) LongestDataCaption = line;
    }
    Cross->DataCaptionText = text;
  }
  Cross->Build();
  // Without columns there is nothing to print; Skipped makes the print handlers return at once for
  // this object.
  if (Cross->Columns.Count() == 0) {
    Cross.reset();
    Skipped = true;
    return;
  }
  // Remembered, as FreeBuild must ask the same owner for the sources even if the report's owner
  // differs by then.
  sourceOwner_ = Report->Owner();
  rowName_ = "RowDS" + Name;
  columnName_ = "ColumnDS" + Name;
  // Makes a data source that counts through the rows or columns of the grid. With an owner, the
  // owner holds it; without one, the unique_ptr given by the caller does. In both cases the raw
  // pointer returned is what the printing uses.
  auto source = [this](const AnsiString& name, int count, std::unique_ptr<TvrUserDataset>& owned) {
    TComponent* owner = sourceOwner_;
    if (owner)
      if (auto* old = dynamic_cast<TvrUserDataset*>(owner->FindComponent(name))) delete old;  // left by a failed build
    auto* ds = new TvrUserDataset(owner);
    if (!owner) owned.reset(ds);
    ds->SetName(name);
    // The source ends after a fixed number of records, one per grid row or column. Measure later
    // takes one off for a grand total that is not shown.
    ds->RangeEnd = reCount;
    ds->RangeEndCount = count;
    return ds;
  };
  RowSource = source(rowName_, Cross->Rows.Count(), ownedRows_);
  ColumnSource = source(columnName_, Cross->Columns.Count(), ownedColumns_);
  // Comes last: the bands refer to the two sources by name, and measuring steps through them.
  AddPageObjects(*page);
}

// Lays out the bands and memos that print the grid. A memo's name tells BeforePrint its place:
// "@i" is the value of cell field i, a bare number a row-caption column, "_r" a column-caption
// row, "~r~k" a corner cell. The object's Name follows, so the name forms here and in MemoKind
// must change together.
void TvrCrossView::AddPageObjects(TvrPage& page) {
  const int h = MinLineHeight;
  const int cellCount = Cross->CellItemsCount;
  auto band = [&page](const AnsiString& name, int type, int left, int top, int width, int height) {
    auto b = std::make_unique<TvrBandView>();
    b->Name = name;
    b->SetBandType(type);
    b->SetBounds(left, top, width, height);
    // Clears the band's default flags; those needed are added one by one below.
    b->Flags = 0;
    return page.AddObject(std::move(b));
  };
  auto memo = [&page](const AnsiString& name, int left, int top, int width, int height) {
    auto m = std::make_unique<TvrMemoView>();
    m->Name = name;
    m->SetBounds(left, top, width, height);
    return page.AddObject(std::move(m));
  };
  TvrBandView* header1 = band("CrossHeader1" + Name, btMasterHeader, 0, 200, 0, h);
  if (RepeatCaptions) header1->Flags |= bfRepeatHeader;
  TvrBandView* data1 = band("CrossData1" + Name, btMasterData, 0, header1->Height + 800, 0, h);
  data1->FormatText = "RowDS" + Name;
  data1->Flags |= bfStretched;
  TvrBandView* header2 = band("CrossHeader2" + Name, btCrossHeaderBand, page.LeftLimit(), 0, 60, h);
  if (RepeatCaptions) header2->Flags |= bfRepeatHeader;
  TvrBandView* data2 = band("CrossData2" + Name, btCrossDataBand, 500, 0, 60, h);
  // Ties both the header and the data band to the column source. For an object named Cross1 this
  // reads "CrossHeader1Cross1=ColumnDSCross1;CrossData1Cross1=ColumnDSCross1;".
  data2->FormatText = "CrossHeader1" + Name + "=ColumnDS" + Name + ";CrossData1" + Name + "=ColumnDS" + Name + ";";
  std::vector<TvrMemoView*> cells;
  for (int i = 0; i < cellCount; ++i) {
    // These memos must exist before Measure, which finds them by name and measures the whole
    // grid's texts with them. Their sizes are provisional until then.
    cells.push_back(memo("CrossMemo@" + IntToStr(i) + Name, data2->Left, data1->Top + i * h, data2->Width, h));
    data1->Height = (i + 1) * h;
  }
  // Fills ColumnWidths, HeaderHeights and DataLineHeight, from which the sizes below are taken; it
  // may also add footnotes, which the footer counts.
  Measure(page);
  data1->Height = cellCount * DataLineHeight;
  for (int i = 0; i < cellCount; ++i)
    cells[static_cast<size_t>(i)]->SetBounds(data2->Left, data1->Top + i * DataLineHeight, data2->Width,
                                             DataLineHeight);
  const int rhd = Cross->RowHeaderDepth, chd = Cross->ColumnHeaderDepth;
  std::vector<int> widths;
  header2->Width = 0;
  for (int k = 0; k < rhd; ++k) {
    const int w = HeaderWidth != -1 ? HeaderWidth : (*ColumnWidths)[k];
    widths.push_back(w);
    // The band's width so far is the next memo's offset: with widths 40 and 60 the memos stand at
    // 0 and 40, and the band ends 100 wide.
    memo("CrossMemo" + IntToStr(k) + Name, header2->Left + header2->Width, data1->Top, w, data1->Height);
    header2->Width += w;
  }
  // The cells' strip begins where the caption columns end, so that no
  // caption lies on it.
  if (header2->Left + header2->Width > data2->Left) {
    data2->Left = header2->Left + header2->Width;
    for (TvrMemoView* c : cells) c->Left = data2->Left;
  }
  header1->Height = 0;
  // The title row is an extra row above the column fields' rows and exists only with ShowHeader.
  const int captionRows = chd + (ShowHeader ? 1 : 0);
  for (int r = 0; r < captionRows; ++r) {
    const int height = (*HeaderHeights)[r];
    memo("CrossMemo_" + IntToStr(r) + Name, data2->Left, header1->Top + header1->Height, data2->Width, height);
    header1->Height += height;
  }
  if (ShowHeader) {
    int y = header1->Top;
    // One memo per corner cell, chd + 1 rows of rhd columns, each as wide as the caption column
    // and as high as the caption row it belongs to.
    for (int r = 0; r <= chd; ++r) {
      int x = header2->Left;
      for (int k = 0; k < rhd; ++k) {
        memo("CrossMemo~" + IntToStr(r) + "~" + IntToStr(k) + Name, x, y, widths[static_cast<size_t>(k)],
             (*HeaderHeights)[r]);
        x += widths[static_cast<size_t>(k)];
      }
      y += (*HeaderHeights)[r];
    }
    if (FootnoteList.Count() > 0) {
      const int entries = FootnoteList.Count();
      // One line higher than the notes need; the notes start one line down, which leaves a gap
      // under the table.
      TvrBandView* footer = band("CrossFooter1" + Name, btMasterFooter, 0, page.BottomLimit() - (entries + 1) * h, 0,
                                 (entries + 1) * h);
      TvrMemoView* notes = memo("CrossFooterMemo" + Name, page.LeftLimit(), footer->Top + h,
                                page.RightLimit() - page.LeftLimit(), entries * h);
      notes->FrameTyp = frAll;
      notes->Alignment = kAlignLeftMiddle;
      notes->Flags |= mfAutoWidth;
      AnsiString text;
      for (int i = 0; i < entries; ++i) {
        if (i) text += "\r\n";
        const AnsiString& line = FootnoteList[i];
        // The last "=" is the separator, for a name may hold one while the stars do not: "A=B=**"
        // prints as "** - A=B".
        const size_t eq = line.rfind('=');
        text += line.substr(eq + 1) + " - " + line.substr(0, eq);
      }
      notes->Memo.SetText(text);
    }
  } else {
    // Without the header one memo fills the whole corner, across the caption columns and down
    // caption rows 1 to chd; row 0, the title, is not printed.
    int width = 0, height = 0;
    for (int w : widths) width += w;
    for (int r = 1; r <= chd; ++r) height += (*HeaderHeights)[r];
    TvrMemoView* corner = memo("CrossMemo~0~0" + Name, header2->Left, header1->Top, width, height);
    corner->FrameAngStyle = 2;
    corner->Memo.SetText(CornerText);
  }
}

void TvrCrossView::FillForMeasuring(TvrMemoView& m) {
  // As the report's event would once it reached this object: this
  // object's filling, then the handlers installed before it, the host's
  // included (which may still change the text or the font measured).
  m.EvaluatedText = m.Memo;
  // Works because Sizing is set: BeforePrint then takes the grid position straight from the two
  // sources, which the caller has placed.
  CrossList().BeforePrintFrom(this, m.EvaluatedText, &m);
}

// Measures at a width of 1000, so that a narrow column does not wrap the text and raise its line,
// then restores the width.
int TvrCrossView::MeasuredHeight(TvrMemoView& m) {
  const int32_t saved = m.Width;
  m.Width = 1000;
  const int h = m.CalcHeight();
  m.Width = saved;
  return h;
}

// Finds the column widths and row heights before anything prints. With Sizing on, it sets both
// sources' RecNo by hand and fills the cell memos for grid positions of any kind, captions
// included, so text and font are those of the print. On return both sources stand at 0 again.
void TvrCrossView::Measure(TvrPage&) {
  Sizing = true;
  const int cols = Cross->Columns.Count();
  const int rhd = Cross->RowHeaderDepth, chd = Cross->ColumnHeaderDepth;
  ColumnWidths = std::make_unique<TQuickIntArray>(cols + 1);
  HeaderHeights = std::make_unique<TQuickIntArray>(chd + 2);
  CoveredColumns = std::make_unique<TQuickIntArray>(chd + 1);
  DataLineHeight = GrandTotalLineHeight = 0;
  // Grand totals are the last row and the last column, so a source one record shorter leaves them
  // out of both measuring and printing.
  if (!ShowRowGrandTotal) --RowSource->RangeEndCount;
  if (!ShowColGrandTotal) --ColumnSource->RangeEndCount;
  const int rowCount = RowSource->RangeEndCount, colCount = ColumnSource->RangeEndCount;
  for (int i = 0; i < Cross->CellItemsCount; ++i) {
    auto* m = dynamic_cast<TvrMemoView*>(Report->FindObject("CrossMemo@" + IntToStr(i) + Name));
    if (!m) continue;
    auto widest = [&](int c) {
      // The widest text of one grid column, with 5 added as margin. Rows start at 1, because the
      // title in row 0 runs across many columns and would make its first one too wide.
      ColumnSource->RecNo = c;
      int w = 0;
      for (int r = 1; r < rowCount; ++r) {
        RowSource->RecNo = r;
        FillForMeasuring(*m);
        TStringList lines = m->EvaluatedText;
        // A text that is empty or holds only line breaks is measured as one blank.
        if (lines.Count() == 0 || lines.Text().find_first_not_of("\r\n") == AnsiString::npos) lines.SetText(" ");
        w = std::max(w, m->CalcTextWidth(lines) + 5);
      }
      (*ColumnWidths)[c] = std::max((*ColumnWidths)[c], w);
    };
    if (HeaderWidth == -1) {
      for (int c = 0; c < rhd && c < colCount; ++c) widest(c);
      // The corner caption lies in one line across all the row-caption
      // columns: the last of them grows when together they are narrower.
      if (HasCornerCaption() && rhd <= colCount) {
        // Row 0, column 0 is the corner cell. With caption columns of 40 and 60 and a need of 130,
        // the last one grows by 30 to 90.
        RowSource->RecNo = 0;
        ColumnSource->RecNo = 0;
        FillForMeasuring(*m);
        const int need = m->CalcTextWidth(m->EvaluatedText) + 5;
        const int have = HeaderColumnsWidth();
        if (need > have) (*ColumnWidths)[rhd - 1] += need - have;
      }
    }
    if (DataWidth == -1) {
      for (int c = rhd; c < colCount; ++c) widest(c);
      (*ColumnWidths)[colCount] = 0;
    }
    // The greatest height in the row where the row source stands, over the columns that print.
    auto tallest = [&] {
      int h = 0;
      for (int c = 0; c < colCount; ++c) {
        ColumnSource->RecNo = c;
        h = std::max(h, MeasuredHeight(*m));
      }
      return h;
    };
    // The row source moves one row down per turn. After the last turn it stands on chd + 1, the
    // first data row, and the call below the loop measures that row for DataLineHeight; an extra
    // step here would measure the wrong one.
    RowSource->RecNo = 0;
    for (int r = 0; r <= chd; ++r) {
      const int need = tallest();
      (*HeaderHeights)[r] = std::max((*HeaderHeights)[r], m->Height >= need ? m->Height : need);
      // A fixed height replaces the measured one, but only when the title row is off.
      if (!ShowHeader && HeaderHeight != -1) (*HeaderHeights)[r] = HeaderHeight;
      ++RowSource->RecNo;
    }
    DataLineHeight = std::max(DataLineHeight, tallest());
    if (ShowRowGrandTotal || ShowColGrandTotal) {
      // The last row that prints, since rowCount leaves out a grand-total row that is not shown.
      RowSource->RecNo = rowCount - 1;
      GrandTotalLineHeight = std::max(GrandTotalLineHeight, tallest());
    }
    m->DrawMode = dmPrintWhole;
  }
  // Back to the start, or the printing would begin at the last position measured.
  RowSource->RecNo = 0;
  ColumnSource->RecNo = 0;
  DataLineHeight = std::max(DataLineHeight, MinLineHeight);
  GrandTotalLineHeight = std::max(GrandTotalLineHeight, MinLineHeight);
  // From here on BeforePrint moves the sources itself and sets widths, heights and visibility.
  Sizing = false;
  TitleCoveredColumn = 0;
}

// ---- printing ---------------------------------------------------------------------

AnsiString TvrCrossView::MemoKind(const AnsiString& name) const {
  // The name is a kind part and this object's name after it; the kind part
  // must be one of the memo forms exactly, so "Cross1" never takes the
  // memos of "Cross10".
  static const AnsiString prefix = "CrossMemo";
  // The size test requires at least one character between prefix and Name, which makes rest[0]
  // valid below. For the object Cross1, "CrossMemo~0~1Cross1" gives back "CrossMemo~0~1".
  if (Name.empty() || name.size() <= prefix.size() + Name.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - Name.size(), Name.size(), Name) != 0)
    return {};
  const AnsiString s = name.substr(0, name.size() - Name.size());
  const std::string_view rest = std::string_view(s).substr(prefix.size());
  if (AllDigits(rest)) return s;
  if ((rest[0] == '@' || rest[0] == '_') && AllDigits(rest.substr(1))) return s;
  // Two numbers are needed here, row and column, each after its own "~".
  if (rest[0] == '~') {
    const size_t second = rest.find('~', 1);
    if (second != std::string_view::npos && AllDigits(rest.substr(1, second - 1)) && AllDigits(rest.substr(second + 1)))
      return s;
  }
  return {};
}

bool TvrCrossView::HasCornerCaption() const {
  return ShowHeader && Cross && Cross->ColumnHeaderDepth > 0 && Cross->RowHeaderDepth > 0 &&
         !Cross->ShowDataCaptionColumn;
}

// The cell fields' names, each followed by two blanks. It goes through ShortName and can thus add
// a footnote; measuring calls it first, so that the footer is sized with that footnote counted.
AnsiString TvrCrossView::CornerCaption() {
  AnsiString t;
  for (int i = 0; i < Cross->CellFields.Count(); ++i) t += ShortName(DisplayName(Cross->CellFields[i])) + "  ";
  return t;
}

// The total width of the row-caption columns, from the fixed width or from the measured ones; a
// column not measured counts as 0.
int TvrCrossView::HeaderColumnsWidth() const {
  int w = 0;
  for (int k = 0; k < Cross->RowHeaderDepth; ++k)
    w += HeaderWidth != -1 ? HeaderWidth : ColumnWidths && k < ColumnWidths->Count() ? (*ColumnWidths)[k] : 0;
  return w;
}

// Takes a grid column, with the caption columns counted in.
int TvrCrossView::ColumnWidth(int col) const {
  if (DataWidth != -1) return DataWidth;
  return ColumnWidths && col < ColumnWidths->Count() ? (*ColumnWidths)[col] : 0;
}

// Gives the report the width of the data column about to print and sets the memos of that column
// to the same width, since they would otherwise keep the width of the column before.
void TvrCrossView::PrintColumn(int columnNo, int& width) {
  if (Skipped || !Cross || !ColumnWidths) return;
  TvrView* cur = Engine().CurView;
  // The event reaches every cross-tab of the report; the name test keeps each to its own data
  // band.
  if (!cur || cur->Name != "CrossData2" + Name) return;
  const int rhd = Cross->RowHeaderDepth, chd = Cross->ColumnHeaderDepth;
  // Column numbers start at 1 with the first data column: with two caption columns, number 1 is
  // grid column 1 - 1 + 2 = 2.
  const int w = ColumnWidth(columnNo - 1 + rhd);
  width = w;
  for (int i = 0; i < Cross->CellItemsCount; ++i)
    if (TvrView* m = dynamic_cast<TvrView*>(Report->FindObject("CrossMemo@" + IntToStr(i) + Name))) m->Width = w;
  if (RowSource->RecNo < chd)
    for (int r = 0; r < chd; ++r)
      if (TvrView* m = dynamic_cast<TvrView*>(Report->FindObject("CrossMemo_" + IntToStr(r) + Name))) m->Width = w;
}

// Fills one memo of the grid: finds its row, column and cell field from its name and the sources,
// gives it size, style, frame and visibility, then its text. Measure runs it too, with Sizing set;
// in that mode bounds and visibility stay as they are. The steps overwrite each other on purpose,
// from the plain cell style to the more special ones, so their order counts.
void TvrCrossView::BeforePrint(TStringList& text, TvrView* view) {
  if (Skipped || !Cross || !Report || !view || !RowSource || !ColumnSource) return;
  const AnsiString s = MemoKind(view->Name);
  auto* memo = dynamic_cast<TvrMemoView*>(view);
  if (s.empty() || !memo) return;
  const int chd = Cross->ColumnHeaderDepth, rhd = Cross->RowHeaderDepth;
  const int lastRow = Cross->Rows.Count() - 1, lastCol = Cross->Columns.Count() - 1;
  const int cellCount = Cross->CellItemsCount;
  // "CrossMemo" has nine letters, so index 9 is the mark: "CrossMemo~1~0" gives the kind "~" and
  // the rest "1~0".
  const char kind = s[9];
  const std::string_view rest = std::string_view(s).substr(10);
  int field = 0;
  if (!ShowHeader && HeaderHeight != -1 && s == "CrossMemo_0") memo->Height = HeaderHeight;
  int row = RowSource->RecNo, col = ColumnSource->RecNo;
  if (Sizing) {
    if (kind == '@') field = StrToInt(rest);
  } else {
    while (RowSource->RecNo <= chd && RowSource->RecNo < RowSource->RangeEndCount) RowSource->Next();
    while (ColumnSource->RecNo < rhd && ColumnSource->RecNo < ColumnSource->RangeEndCount) ColumnSource->Next();
    // Read after the loops above, which move the sources past the caption rows and columns; those
    // have memos of their own, while the data memos take their position from here.
    row = RowSource->RecNo;
    col = ColumnSource->RecNo;
    // The memo of cell field 0 needs nothing more: both sources give its place. The other kinds
    // replace what their name fixes, and a "_" memo keeps the source's column.
    if (s != "CrossMemo@0") {
      if (kind >= '0' && kind <= '9') {
        // Taken from index 9 and not from rest, because a bare number begins at the mark's own
        // place.
        col = StrToInt(std::string_view(s).substr(9));
      } else if (kind == '@') {
        field = StrToInt(rest);
      } else if (kind == '~') {
        const size_t second = rest.find('~');
        row = StrToInt(rest.substr(0, second));
        col = StrToInt(rest.substr(second + 1));
      } else if (kind == '_') {
        // Without the title row the first caption memo stands for grid row 1.
        row = StrToInt(rest) + (ShowHeader ? 0 : 1);
      }
    }
  }
  if (!ShowHeader && row == 0) row = 1;
  if (row < 0 || row > lastRow || col < 0 || col > lastCol) return;
  if (!Sizing) {
    if (ShowHeader && row <= chd) memo->Height = (*HeaderHeights)[row];
    // The same memo serves many cells, so one hidden for an earlier cell must be shown again here.
    memo->Visible = 1;
    if (col >= rhd) memo->Width = ColumnWidth(col);
    else if (HeaderWidth != -1) memo->Width = HeaderWidth;
    else if (ShowHeader) memo->Width = (*ColumnWidths)[col];
  }
  // The starting style, which the caption and total templates may replace below.
  CopyStyle(StyleTemplate("CellMemo"), *memo);
  const int32_t savedAlignment = memo->Alignment;
  memo->FrameTyp = InternalFrame ? frAll : (frLeft | frRight);
  if (row == chd + 1 && col >= rhd && memo->FrameTyp == (frLeft | frRight)) memo->FrameTyp |= frTop;
  // Frame sides stored in the grid take the place of the default ones.
  if (const Variant sides = Cross->GetCellAt(row, col, kCrossFrameElement); !sides.IsNullOrEmpty())
    memo->FrameTyp = static_cast<uint16_t>(sides.AsInteger());
  // The row above the grand total gets a bottom side, which closes the data.
  if (row == lastRow - 1) memo->FrameTyp |= frBottom;
  Variant v = Cross->GetCellAt(row, col, 0);
  bool caption = false;
  auto sidesOf = [this](int r, int c) {
    const Variant x = Cross->GetCellAt(r, c, kCrossFrameElement);
    return x.IsNullOrEmpty() ? 0 : x.AsInteger();
  };
  // Widens a caption over the following columns while the page has room;
  // stops before a column that `stop` refuses. The last column covered.
  auto widen = [&](const std::function<bool(int)>& stop) {
    // With Left 100, a width of 200, columns of 200 and a right limit of 700, two columns are
    // added (100 + 600 = 700) and the third is refused; the result is col + 2. A result of -1
    // means the page edge did not cut the caption.
    const int right = Engine().CurPage ? Engine().CurPage->RightLimit() : memo->Left + memo->Width;
    const int last = ColumnSource->RangeEndCount - 1;
    int covered = col;
    for (int c = col + 1; c <= last; ++c) {
      if (stop && stop(c)) break;
      const int w = memo->Width + ColumnWidth(c);
      if (memo->Left + w > right) {
        if (!RepeatCaptions) memo->FrameTyp ^= frRight;
        return covered;
      }
      memo->Width = w;
      covered = c;
    }
    return -1;  // everything fitted
  };
  if (row > chd) {
    if (col < rhd) {
      CopyStyle(StyleTemplate("RowHeaderMemo"), *memo);
      caption = true;
      // The longest line stands for the data captions while measuring.
      if (Sizing && Cross->ShowDataCaptionColumn && col == rhd - 1) v = Variant(LongestDataCaption);
    }
  } else {
    CopyStyle(StyleTemplate("ColumnHeaderMemo"), *memo);
    caption = true;
    // The corner caption is measured as it is printed.
    if (Sizing && row == 0 && col == 0 && HasCornerCaption()) v = Variant(CornerCaption());
    if (!Sizing) {
      if (col < rhd && row != chd) {
        v = Variant(AnsiString());
        // Empty corner cells draw just the outline of the corner: left in the first caption
        // column, right in the last, top in the first row.
        uint16_t f = col == rhd - 1 ? frRight : 0;
        if (col == 0) f |= frLeft;
        if (row == 0) {
          f |= frTop;
          if (!Cross->ShowDataCaptionColumn) f |= frBottom;
        }
        memo->FrameTyp = f;
        // The corner of the first caption row is one cell across the
        // row-caption columns, holding the cell fields' names: its first
        // object spans them all (so that its text does not wrap within the
        // first column and run into the captions below), and the others
        // give it their place.
        if (row == 0 && HasCornerCaption()) {
          if (col == 0) {
            v = Variant(CornerCaption());
            memo->Width = HeaderColumnsWidth();
            memo->FrameTyp |= frRight;
          } else {
            memo->Visible = 0;
          }
        }
      } else if (col < rhd) {
        memo->FrameTyp = frAll;
      } else if (row == 0) {
        // A cell without a value is hidden, as the title lies over it. The exception is the column
        // after the one where the page ended: there the title's memo starts again on the new page.
        memo->Visible = !v.IsNull() || col == TitleCoveredColumn + 1 ? 1 : 0;
        memo->FrameTyp |= frTop | frBottom | frRight;
        // Turns the template's centring off: 10 becomes 8, left and middle, so that a title across
        // many columns starts at its left end.
        memo->Alignment ^= kAlignCentreSwitch;
        if (memo->Visible && col < lastCol)
          if (const int covered = widen(nullptr); covered >= 0) TitleCoveredColumn = covered;
      } else {
        // Index row - 1 is valid, since row 0 is handled above. It keeps, per caption row, the
        // last column covered when a page ended, as TitleCoveredColumn does for the title.
        int& covered = (*CoveredColumns)[row - 1];
        memo->Visible = !v.IsNull() || col == covered + 1 ? 1 : 0;
        // A following column without a caption belongs to this group, so the caption widens over
        // it, up to a column whose frame has a left side.
        if (memo->Visible && col < lastCol && Cross->GetCellAt(row, col + 1, 0).IsNull())
          if (const int last = widen([&](int c) { return (sidesOf(row, c) & frLeft) != 0; }); last >= 0)
            covered = last;
      }
    }
    // The lowest caption row names the row fields, each above its caption column.
    if (row == chd && col < rhd) {
      if (Cross->ShowDataCaptionColumn && col == rhd - 1) v = Variant(DataCaption);
      else if (col < Cross->RowFields.Count()) v = Variant(DisplayName(FieldNameOf(Cross->RowFields[col])));
    }
  }
  // A total column's caption reaches down to the data unless a caption to
  // its left covers it already.
  auto reachDown = [&] {
    // The callers test row >= 1, so row - 1 is a valid index. Data rows have nothing to reach down
    // to and leave here.
    if (Sizing || row > chd) return;
    if ((*CoveredColumns)[row - 1] >= col) {
      memo->Visible = 0;
      return;
    }
    int height = 0;
    // Marks the rows below as covered up to this column, so that their memos in it are hidden.
    // With chd = 3 and a total caption in row 2, its height is that of rows 2 and 3 together.
    for (int r = row - 1; r <= chd; ++r) (*CoveredColumns)[r] = col;
    for (int r = row; r <= chd; ++r) height += (*HeaderHeights)[r];
    memo->Height = height;
  };
  if (col == lastCol && row >= 1) {
    CopyStyle(StyleTemplate("GrandColumnTotalMemo"), *memo);
    reachDown();
  } else if (row == lastRow) {
    CopyStyle(StyleTemplate("GrandRowTotalMemo"), *memo);
    if (!Sizing) {
      // The grand-total row has its own line height, so the band must take that height times the
      // number of cell fields.
      if (TvrBand* band = Engine().CurBand) band->DY = cellCount * GrandTotalLineHeight;
      // Moves the stacked lines together once per memo: with heights 30 and 20, field 2 moves up
      // by 2 * 10. Afterwards the height is no longer DataLineHeight, and the test fails for the
      // rest of the row.
      if (col == rhd && memo->Height == DataLineHeight) {
        memo->Top -= (DataLineHeight - GrandTotalLineHeight) * field;
        memo->Height = GrandTotalLineHeight;
      } else if (caption) {
        memo->Height = cellCount * GrandTotalLineHeight;
      } else {
        memo->Height = GrandTotalLineHeight;
      }
    }
  } else if (Cross->IsTotalColumn(col) && row >= 1) {
    // A subtotal column whose frame has no left side here keeps the style it has.
    if (memo->FrameTyp & frLeft) {
      CopyStyle(StyleTemplate("ColumnTotalMemo"), *memo);
      reachDown();
    }
  } else if (Cross->IsTotalRow(row)) {
    // Value cells of a subtotal row take the subtotal style; a caption takes it only where its
    // frame has a top side.
    if (!caption || (memo->FrameTyp & frTop)) CopyStyle(StyleTemplate("RowTotalMemo"), *memo);
  }
  // Numbers in total rows and columns keep the alignment of the cell template, so that they line
  // up with the values; captions take their template's.
  if (!caption) memo->Alignment = savedAlignment;
  // The value goes into the report variable "CrossVariable" and is
  // formatted as the memo's own expression would be, with the memo as the
  // current view: its format and hide-zeros flag apply, and the value it
  // formatted is what "Value" means to its highlight condition.
  auto format = [this, memo](const Variant& value) {
    NameState().ScriptVariables.SetVariable(kCrossVariable, value);
    TRestore<TvrView*> current(Engine().CurView, memo);
    try {
      return Report->CalcFormattedValue(kCrossVariable);
    } catch (const Exception&) {
      return value.IsNullOrEmpty() ? AnsiString() : value.AsString();  // a caption under a number format: its text
    }
  };
  AnsiString out;
  bool cell = false;
  if (col >= rhd && row > chd) {
    // Replaces the value of element 0 read above by that of this memo's own cell field.
    v = Cross->GetCellAt(row, col, field);
    out = format(v);
    cell = true;
    // The cell fields' lines form one framed cell: with three of them the top side stays on the
    // first, the bottom side on the last, and the middle one has neither.
    if (field != cellCount - 1) memo->FrameTyp &= static_cast<uint16_t>(~frBottom);
    if (field != 0) memo->FrameTyp &= static_cast<uint16_t>(~frTop);
  } else if (!v.IsNull()) {
    out = format(v);
  }
  // Set after the last CopyStyle, which overwrites the flags. The grid fixes the width, so the
  // text must wrap within it and not widen the memo.
  memo->Flags &= static_cast<uint16_t>(~mfAutoWidth);
  memo->Flags |= mfWordWrap;
  if (!ShowHeader && kind == '~') {
    memo->FrameAngStyle = 2;
    out = CornerText;
    memo->FrameTyp = frAll;
    // Clears the horizontal and the vertical bits, which puts the text at the top left.
    memo->Alignment &= ~(kAlignHorizontal | kAlignVertical);
  }
  memo->Memo.SetText(out);
  // The caller's text is what is printed or measured, so it must be set along with the memo's own.
  text = memo->Memo;
  // A cell's number goes with its text, for the exports that keep numbers.
  memo->TypedValue = {};
  // Reset for each cell, or a caption or an empty cell would carry the number of the cell filled
  // before.
  memo->TypedValue.Kind = TvrTypedValue::tvText;
  memo->TypedValueHash = 0;
  if (cell && !out.empty() && !v.IsNullOrEmpty()) {
    memo->TypedValue = TypedValueOf(v, memo->FormatCode, memo->FormatText);
    // Taken from the text as finished above, to tie the number to that text.
    memo->TypedValueHash = MemoValueHash(memo->Memo);
  }
}

// ---- build end ------------------------------------------------------------------

void TvrCrossView::EndDoc() {
  // With the grid freed below, later calls of BeforePrint and PrintColumn return at their first
  // test.
  if (Skipped) return;
  // The data sources stay until the object goes (the template reload) or
  // the next build: the build's bands still hold them when this fires.
  Cross.reset();
  ColumnWidths.reset();
  HeaderHeights.reset();
  CoveredColumns.reset();
  FootnoteList.Clear();
}

// Brings the object back to the state before a build; called at the start of each build and by the
// destructor, and harmless when nothing was built.
void TvrCrossView::FreeBuild() {
  Cross.reset();
  // A source that the report's owner holds is freed only while the owner
  // still has it (the owner frees what it holds when it goes first).
  for (TvrUserDataset* source : {RowSource, ColumnSource})
    if (source && sourceOwner_ && sourceOwner_->FindComponent(source == RowSource ? rowName_ : columnName_) == source)
      delete source;
  // Frees the sources made without an owner; the loop above passes those by, as sourceOwner_ is
  // null then.
  ownedRows_.reset();
  ownedColumns_.reset();
  // Cleared so that a second call deletes nothing again and BeforePrint sees that there are no
  // sources.
  RowSource = ColumnSource = nullptr;
  sourceOwner_ = nullptr;
  ColumnWidths.reset();
  HeaderHeights.reset();
  CoveredColumns.reset();
  FootnoteList.Clear();
}

}  // namespace vr
