// The designer window's link to the object inspector, the window's editors
// in the engine's editor registry, the window's editor commands and the
// insert-fields tool.
//
// The inspector shows what the selected objects have in common (the page's
// properties when nothing is selected): the names every selected object
// lists, without the single-object ones when several are selected, each
// with the value they share or an empty text where they differ. An edit
// comes back through PropertyChanged, which applies it to every selected
// object that the restrictions let change, and refills.
//
// The window's editors are registered once, when the library is bound, as
// functors of our own (TWindowEditor) that call the current designer
// window, and the editor they cover when no window of ours is current.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cmath>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/tools/TColorSelector.h"
#include "designer/window/TDesignerForm.h"
#include "designer/dialogs/TvrDialogControlEditors.h"
#include "designer/dialogs/TInsFieldsForm.h"
#include "designer/tools/TInspForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/dialogs/TvrInsertFieldsForm.h"
#include "designer/tools/TvrTextEditorForm.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrDataDictionary.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrView.h"
#include "output/forms/FormPlacement.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

// The insert-fields tool: the rows of headers and data lie this far apart.
inline constexpr int kInsertRowDistance = 72;
// A field's display width that is missing or unusable becomes this.
inline constexpr int kDefaultFieldWidth = 6;
inline constexpr int kMaxFieldWidth = 256;

bool& InspectorRefillSuppressed() {
  static bool suppressed = false;
  return suppressed;
}

// The tool windows' first places: this far below the designer window's top
// and left of its right edge, one below the other with this gap.
inline constexpr int kToolWindowsTop = 120, kToolWindowsRight = 40, kToolWindowsGap = 8;

QPointer<TInsFieldsForm>& InsFieldsTool() {
  static QPointer<TInsFieldsForm> tool;
  return tool;
}

TDesignerEditorDialogs& DesignerEditorDialogs() {
  static TDesignerEditorDialogs dialogs;
  return dialogs;
}

namespace {

// A window editor: calls the current designer window, or the editor it
// covers when no window of ours is current.
struct TWindowEditor {
  void (TDesignerForm::*Method)(TvrView*);
  TvrViewEditorHook Outside;
  void operator()(TvrView* view) const {
    if (TDesignerForm* form = CurDesignerForm()) (form->*Method)(view);
    else if (Outside) Outside(view);
  }
};

template <TvrEditorId Id>
void AddWindowEditor(TvrEditorRegistration& registration, void (TDesignerForm::*method)(TvrView*)) {
  registration.Add<Id>(TWindowEditor{method, Editor<Id>()});
}

// The names an object lists in the inspector (every record whose type is
// not 0), in record order; the records are made afresh.
std::vector<AnsiString> ListedNames(TvrObject& o) {
  o.ClearProperties();
  o.ListProperties();
  std::vector<AnsiString> names;
  for (const auto& rec : o.PropList)
    if (rec->PropType != ptNone) names.push_back(rec->Name);
  return names;
}

bool Contains(const std::vector<AnsiString>& names, const AnsiString& name) {
  return std::any_of(names.begin(), names.end(), [&](const AnsiString& n) { return SameText(n, name); });
}

// What a row shows for one object before the size rule.
AnsiString DisplayText(TvrObject& o, const AnsiString& name) {
  const TvrPropRec* rec = o.FindProperty(name);
  const uint16_t type = rec ? rec->PropType : ptNone;
  if ((type & ptEditor) && !(type & ptString)) return "(" + name + ")";
  const Variant v = o.GetPropertyValue(name);
  return v.IsNullOrEmpty() ? AnsiString() : v.AsString();
}

// General format with 4 significant digits: whole pixels as they are.
AnsiString PixelText(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e9) return IntToStr(static_cast<long long>(v));
  return Format("%.4g", v);
}

}  // namespace

// ---- the inspector ------------------------------------------------------------------

void TDesignerForm::CreateInspector() {
  if (InspectorForm) return;
  InspectorForm = new TInspForm(this);
  InspectorForm->setObjectName("InspForm");
  InspectorForm->OnModify = [this](int index) { PropertyChanged(index); };
  InspectorForm->OnHeightChanged = [this](TInspForm*) { ToolWindowHeightChanged(); };
  InspectorForm->OnGetObjects = [this](TStringList& items) { GetInspectorObjects(items); };
  InspectorForm->OnSelectObject = [this](const AnsiString& name) { SelectObject(name); };
  // At the window's right, below the bars, until the settings place it.
  PlaceToolWindow(*InspectorForm, kToolWindowsTop);
  InspectorForm->SetSplitPos(InspectorSplitPos);
  if (InspectorWanted) ShowToolWindow(*InspectorForm);
}

TvrView* TDesignerForm::LastSelected() const {
  if (!Page) return nullptr;
  for (int i = Page->ObjectList.Count() - 1; i >= 0; --i)
    if (Page->ObjectList[i]->Selected) return Page->ObjectList[i];
  return nullptr;
}

void TDesignerForm::FillInspector() {
  if (InspectorRefillSuppressed() || !InspectorForm || !Page) return;
  TInspForm& insp = *InspectorForm;
  insp.ClearProperties();
  insp.ObjectName.clear();
  insp.CurrentObject = nullptr;

  std::vector<TvrObject*> targets;
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (Page->ObjectList[i]->Selected) targets.push_back(Page->ObjectList[i]);
  const bool page = targets.empty();
  std::vector<AnsiString> names;
  if (page) {
    targets.push_back(Page);
    names = ListedNames(*Page);
    insp.CurrentObject = Page;
    insp.ObjectName = "Page" + IntToStr(PageIndex + 1);
  } else {
    const bool several = targets.size() > 1;
    for (size_t k = 0; k < targets.size(); ++k) {
      TvrObject& o = *targets[k];
      const std::vector<AnsiString> own = ListedNames(o);
      if (k == 0) names = own;
      else
        std::erase_if(names, [&](const AnsiString& n) { return !Contains(own, n); });
      if (several)
        std::erase_if(names, [&](const AnsiString& n) {
          const TvrPropRec* rec = o.FindProperty(n);
          return rec && (rec->PropType & ptOneObject);
        });
    }
    if (!several) {
      auto* v = static_cast<TvrView*>(targets.front());
      insp.ObjectName = v->Name;
      insp.CurrentObject = v;
    }
  }
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });

  // The values: the first object's, emptied where a later one differs.
  std::vector<AnsiString> values(names.size(), "-");
  std::vector<bool> differ(names.size(), false);
  for (size_t k = 0; k < targets.size(); ++k)
    for (size_t i = 0; i < names.size(); ++i) {
      const AnsiString text = DisplayText(*targets[k], names[i]);
      if (k == 0) values[i] = text;
      else if (!differ[i] && text != values[i]) {
        differ[i] = true;
        values[i].clear();
      }
    }

  TvrObject& target = *targets.back();
  const bool pixels = Units == kUnitsPixels || IsDialogPage;
  for (size_t i = 0; i < names.size(); ++i) {
    const TvrPropRec* rec = target.FindProperty(names[i]);
    if (!rec) continue;
    uint16_t type = rec->PropType;
    AnsiString text = values[i];
    if ((type & ptPixels) && !text.empty()) {
      double d = 0;
      if (TryStrToFloat(text, d)) text = pixels ? PixelText(d) : Format("%.2f", PixelsToUnits(d));
    }
    if (type == ptPixels) type |= pixels ? ptInteger : ptFloat;
    insp.AddProperty(names[i], Variant(text), rec->ReadOnly, rec->Editor, rec->EnumValues, rec->EnumNames.get(), type);
  }
  insp.ItemsChanged();
}

void TDesignerForm::PropertyChanged(int index) {
  if (!InspectorForm || !Page || index < 0 || index >= InspectorForm->Props.Count()) return;
  TInspForm& insp = *InspectorForm;
  const AnsiString name = insp.Props[index];
  const uint16_t type = insp.Prop(index).PropType;
  Variant value = insp.GetPropValue(index);  // a text that does not convert raises here
  const uint16_t r = DesignerRestrictions();
  // A size arrives in the display unit; the page keeps pixels, whole ones
  // for a whole-pixel size (a record of the size flag alone: the bounds),
  // and with their fraction for a size that is a number (a frame width of
  // 2,5 pixels, or 0,5 mm = 1,8 pixels).
  TvrObject* target = LastSelected() ? static_cast<TvrObject*>(LastSelected()) : static_cast<TvrObject*>(Page);
  const TvrPropRec* rec = target->FindProperty(name);
  const bool fractional = rec && (rec->PropType & ptFloat);
  auto toPixels = [this, type, fractional](Variant& v) {
    if (!(type & ptPixels) || IsDialogPage) return;
    const double pixels = UnitsToPixels(v.AsFloat());
    v = fractional ? Variant(pixels) : Variant(static_cast<int>(std::lround(pixels)));
  };

  if (!LastSelected()) {
    if (r & drNoPageOptions) return;
    toPixels(value);
    const bool typeChange = SameText(name, "Type");
    if (typeChange && value.AsInteger() != Page->PageType) {
      if (Page->Count() > 0) {
        const int answer = UiService().MessageBox(LoadLocaleStr(kTextDeletesPageObjects), LoadLocaleStr(kTextWarning),
                                                  MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) {
          FillInspector();
          return;
        }
        FSelectedCount = 0;
        Page->ClearObjects();
      }
      // The histories name objects of the page's former kind: an undo
      // would bring report objects onto a dialog page, or the reverse.
      ClearUndo();
      ClearRedo();
    }
    Page->SetPropertyValue(name, value);
    SetModified(true);
    Page->SetPaper(Page->pgSize, Page->pgWidth, Page->pgHeight, Page->pgOr, Page->pgBin);
    if (!typeChange) {
      InspectorRefillSuppressed() = true;
      SetCurPage(PageIndex);
      InspectorRefillSuppressed() = false;
    } else {
      SetCurPage(PageIndex);
    }
  } else {
    if (r & drNoChangeObjects) return;
    AddUndoAction(uaModify);
    TvrReport* report = Report();
    for (int i = 0; i < Page->ObjectList.Count(); ++i) {
      TvrView* v = Page->ObjectList[i];
      if (!v->Selected) continue;
      if (SameText(name, "Name")) {
        const AnsiString newName = value.AsString();
        bool free = !newName.empty() && !(report && report->FindObject(newName));
        if (free && dynamic_cast<TvrControl*>(v) && EngineGlobals().DialogHostForm().FindComponent(newName))
          free = false;
        if (!free || (v->Restrictions & vrNoModify)) continue;
        if (report)
          for (int p = 0; p < report->Pages.Count(); ++p) {
            TReportObjectList& list = report->Pages[p].ObjectList;
            for (int j = 0; j < list.Count(); ++j)
              if (auto* band = dynamic_cast<TvrBandView*>(list[j]); band && SameText(band->ChildBand, v->Name))
                band->ChildBand = newName;
          }
        v->SetPropertyValue("Name", Variant(newName));
        continue;
      }
      if ((SameText(name, "Left") || SameText(name, "Top")) && ((r & drNoMove) || (v->Restrictions & vrNoMove)))
        continue;
      if ((SameText(name, "Width") || SameText(name, "Height")) &&
          ((r & drNoResize) || (v->Restrictions & vrNoResize)))
        continue;
      Variant own = value;
      toPixels(own);
      v->SetPropertyValue(name, own);
    }
  }
  FillInspector();
  if (InspectorForm) InspectorForm->ItemsChanged();
  RedrawPage();
  FillPageTabs();
  if (TInsFieldsForm* tool = InsFieldsTool()) tool->RefreshLists();
  UpdateStatus();
}

void TDesignerForm::GetInspectorObjects(TStringList& items) {
  if (!Page) return;
  for (int i = 0; i < Page->ObjectList.Count(); ++i) items.Add(Page->ObjectList[i]->Name);
  items.Add("Page" + IntToStr(PageIndex + 1));
}

void TDesignerForm::PlaceToolWindow(QWidget& tool, int top) {
  const QPoint at = mapToGlobal(QPoint(std::max(0, width() - tool.width() - kToolWindowsRight), top));
  PlaceWindow(tool, at, tool.size());
}

void TDesignerForm::ToolWindowHeightChanged() {
  TInsFieldsForm* tool = InsFieldsTool();
  if (!InspectorForm || !tool || !InspectorForm->isVisible() || !tool->isVisible()) return;
  QRect a = InspectorForm->frameGeometry(), b = tool->frameGeometry();
  if (a.bottom() < b.top() || b.bottom() < a.top()) return;
  // The upper one stays; the other goes just below it.
  if (a.top() <= b.top()) tool->move(tool->x(), a.bottom() + 1);
  else InspectorForm->move(InspectorForm->x(), b.bottom() + 1);
}

// ---- editors --------------------------------------------------------------------------

void TDesignerForm::RegisterWindowEditors(TvrEditorRegistration& r) {
  AddWindowEditor<TvrEditorId::Memo>(r, &TDesignerForm::EditMemo);
  AddWindowEditor<TvrEditorId::Tag>(r, &TDesignerForm::EditTag);
  AddWindowEditor<TvrEditorId::Restrictions>(r, &TDesignerForm::EditRestrictions);
  AddWindowEditor<TvrEditorId::Font>(r, &TDesignerForm::EditFont);
  AddWindowEditor<TvrEditorId::Highlight>(r, &TDesignerForm::EditHighlight);
  AddWindowEditor<TvrEditorId::ReportLink>(r, &TDesignerForm::EditReportLink);
  AddWindowEditor<TvrEditorId::SubmitInfo>(r, &TDesignerForm::EditSubmitInfo);
  AddWindowEditor<TvrEditorId::DataField>(r, &TDesignerForm::EditDataField);
  AddWindowEditor<TvrEditorId::Picture>(r, &TDesignerForm::EditPicture);
  AddWindowEditor<TvrEditorId::DataSource>(r, &TDesignerForm::EditBandSource);
  AddWindowEditor<TvrEditorId::CrossDataSource>(r, &TDesignerForm::EditCrossBandSource);
  AddWindowEditor<TvrEditorId::GroupCondition>(r, &TDesignerForm::EditGroupCondition);
}

bool TDesignerForm::CanEditSelected() {
  if (DesignerRestrictions() & drNoEditObjects) return false;
  TvrView* v = LastSelected();
  if (v && (v->Restrictions & vrNoContentsEdit)) return false;
  PageView->DrawSelectionMarks(1);
  return true;
}

void TDesignerForm::RepaintView(TvrView* v) {
  if (!v) return RedrawPage();
  PageView->PaintObjects(kPaintAllObjects, v->GetClipRegion(true));
}

void TDesignerForm::RunEditor(const std::function<void(TvrView*)>& showEditor, TvrView* view) {
  if (!CanEditSelected()) return;
  TvrView* v = view ? view : LastSelected();
  if (!v || !showEditor) return;
  showEditor(v);
  RepaintView(v);
}

void TDesignerForm::EditPicture(TvrView* view) { RunEditor(DesignerEditorDialogs().Picture, view); }
void TDesignerForm::EditBandSource(TvrView* view) { RunEditor(DesignerEditorDialogs().Band, view); }
void TDesignerForm::EditCrossBandSource(TvrView* view) { RunEditor(DesignerEditorDialogs().CrossBand, view); }
void TDesignerForm::EditGroupCondition(TvrView* view) { RunEditor(DesignerEditorDialogs().Group, view); }
void TDesignerForm::EditHighlight(TvrView*) { HlB1Click(); }

void TDesignerForm::EditMemo(TvrView* view) {
  TvrView* v = view ? view : LastSelected();
  if (v && MemoEditor && MemoEditor->ShowEditor(v) == mrOk) {
    PageView->DrawSelectionMarks(1);
    RepaintView(v);
  }
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
}

void TDesignerForm::EditSelected(bool memo) {
  if (memo) {
    if (!(DesignerRestrictions() & drNoEditObjects)) EditMemo(nullptr);
  } else {
    EditSelectedObject();
  }
}

void TDesignerForm::EditSelectedObject() {
  TvrView* v = LastSelected();
  if (!v || (DesignerRestrictions() & drNoEditObjects) || (v->Restrictions & vrNoContentsEdit)) return;
  if (auto* sub = dynamic_cast<TvrSubReportView*>(v)) {
    SetCurPage(sub->SubPage);
  } else if (auto* band = dynamic_cast<TvrBandView*>(v)) {
    PageView->DrawSelectionMarks(1);
    const int type = band->GetBandType();
    const TDesignerEditorDialogs& d = DesignerEditorDialogs();
    const std::function<void(TvrView*)>* editor = nullptr;
    if (IsDataBandType(type)) editor = &d.Band;
    else if (type == btGroupHeader) editor = &d.Group;
    else if (type == btCrossDataBand) editor = &d.CrossBand;
    if (editor && *editor) (*editor)(band);
    else if (!editor) PageView->SkipNextMouseDown = false;
    RepaintView(band);
  } else {
    PageView->DrawSelectionMarks(1);
    v->ShowEditor();
    RepaintView(v);
  }
  RefreshInspectorAndStatus();
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
}

void TDesignerForm::EditTag(TvrView* view) {
  if (!CanEditSelected()) return;
  TvrView* v = view ? view : LastSelected();
  if (!v || !DesignerEditorDialogs().Tag) return;
  DesignerEditorDialogs().Tag(v);
  RepaintView(v);
}

void TDesignerForm::EditRestrictions(TvrView* view) {
  TvrView* v = view ? view : LastSelected();
  if (!v || !Page || !DesignerEditorDialogs().Restrictions) return;
  uint16_t word = v->Restrictions & 127;
  if (!DesignerEditorDialogs().Restrictions(word)) return;
  // The change is a step of its own that undo takes back, and the report
  // is changed.
  AddUndoAction(uaModify);
  PageView->DrawSelectionMarks(1);
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (Page->ObjectList[i]->Selected) Page->ObjectList[i]->Restrictions = word & 127;
  SetModified(true);
  RepaintView(LastSelected());
}

void TDesignerForm::EditReportLink(TvrView* view) {
  auto* source = dynamic_cast<TvrMemoView*>(LastSelected() ? LastSelected() : view);
  if (!source || !Page || !DesignerEditorDialogs().ReportLink) return;
  TOstraReportLink link = source->ReportLink;
  if (!DesignerEditorDialogs().ReportLink(link)) return;
  AddUndoAction(uaModify);
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (auto* m = dynamic_cast<TvrMemoView*>(Page->ObjectList[i]); m && m->Selected) m->ReportLink = link;
  SetModified(true);
  RedrawPage();
}

void TDesignerForm::EditSubmitInfo(TvrView* view) {
  auto* v = dynamic_cast<TvrMemoView*>(LastSelected() ? LastSelected() : view);
  if (!v || !DesignerEditorDialogs().Submit) return;
  if (DesignerEditorDialogs().Submit(*v)) SetModified(true);
  RedrawPage();
}

void TDesignerForm::EditDataField(TvrView* view) {
  if (!CanEditSelected()) return;
  TvrView* v = LastSelected() ? LastSelected() : view;
  if (!v) return;
  const AnsiString field = InsertDBField();
  if (field.empty()) return;
  BeforeChange();
  v->SetPropertyValue("DataField", Variant(field));
  FillInspector();
  RepaintView(v);
}

void TDesignerForm::EditFont(TvrView*) {
  // A dialog control's font lives in its wrapped control.
  if (EditControlFont(*this)) return;
  if (!CanEditSelected()) return;
  auto* first = dynamic_cast<TvrMemoView*>(LastSelected());
  if (!first || !Page) return;
  const TFont start = first->Font;
  TFont picked;
  if (!ChooseFont(this, start, picked)) return;
  BeforeChange();
  for (int i = 0; i < Page->ObjectList.Count(); ++i) {
    auto* m = dynamic_cast<TvrMemoView*>(Page->ObjectList[i]);
    if (!m || !m->Selected || (m->Restrictions & vrNoModify)) continue;
    if (picked.Name != start.Name) m->Font.Name = picked.Name;
    if (picked.Size != start.Size) m->Font.Size = picked.Size;
    if (picked.Color != start.Color) m->Font.Color = picked.Color;
    if (picked.Style != start.Style) m->Font.Style = picked.Style;
    if (picked.Charset != start.Charset) {
      m->Font.Charset = picked.Charset;
      RememberedFormatting().LastCharset = picked.Charset;
    }
  }
  AfterChange();
}

// ---- the insert-fields tool --------------------------------------------------------

void TDesignerForm::InsertFieldsCommand() {
  if (IsDialogPage || !Page) return;
  TvrInsertFieldsForm dialog(this);
  if (dialog.exec() != QDialog::Accepted || dialog.DatasetCB->currentIndex() < 0) return;
  const std::vector<AnsiString> fields = dialog.SelectedFields();
  if (fields.empty()) return;
  InsertFields(FromQString(dialog.DatasetCB->currentText()), dialog.DataSet, fields, dialog.HorzRB->isChecked(),
               dialog.HeaderCB->isChecked(), dialog.BandCB->isChecked());
}

namespace {

// The data set a chosen entry stands for: the entry itself, or the data
// set that an engine data source (the design host's CustomerData.vessa_*)
// walks.
TDataSet* WalkedDataSet(TComponent* c) {
  if (auto* ds = dynamic_cast<TDataSet*>(c)) return ds;
  auto* source = dynamic_cast<TvrDBDataSet*>(c);
  if (!source) return nullptr;
  if (source->DataSource() && source->DataSource()->DataSet()) return source->DataSource()->DataSet();
  return source->DataSet();
}

// The name a data band binds to for the data set: the first report data
// set over it among the forms and data modules, with its owner's name in
// front unless that owner is the report's.
AnsiString BandSourceName(TDataSet* dataSet) {
  if (!dataSet) return {};
  TvrReport* report = Engine().CurReport;
  TComponent* reportOwner = report ? report->Owner() : nullptr;
  std::vector<TComponent*> owners;
  if (reportOwner) owners.push_back(reportOwner);
  for (TComponent* g : GlobalComponents())
    if (g != reportOwner) owners.push_back(g);
  for (TComponent* owner : owners)
    for (TComponent* c : owner->ComponentList())
      if (auto* ds = dynamic_cast<TvrDBDataSet*>(c); ds && WalkedDataSet(ds) == dataSet)
        return owner == reportOwner ? ds->Name() : owner->Name() + "." + ds->Name();
  return {};
}

}  // namespace

void TDesignerForm::InsertFields(const AnsiString& setName, TComponent* dataSet, const std::vector<AnsiString>& fields,
                                 bool horizontal, bool headers, bool bands) {
  if (!Page) return;
  TvrReport* report = Report();
  const int left = Page->LeftLimit(), top = Page->TopLimit();
  int x = left, y = top;
  UnselectAll();
  FSelectedCount = 0;
  const TDesignerFormatting& f = RememberedFormatting();
  // Either entry of the dialog, the data set or the engine data source over
  // it, gives the fields' labels and widths and the band's source.
  TDataSet* ds = WalkedDataSet(dataSet);
  std::vector<TvrMemoView*> headerList, dataList;
  TvrMemoView* last = nullptr;
  auto makeText = [&](int atX, int atY, bool bold) {
    std::unique_ptr<TvrView> made = CreateViewByType(gtMemo, "");
    auto* m = static_cast<TvrMemoView*>(made.get());
    m->CreateUniqueName();
    int w = 0, h = 0;
    DefaultObjectSize(w, h);
    m->SetBounds(atX, atY, w, h);
    m->Font.Name = f.LastFontName;
    m->Font.Size = f.LastFontSize;
    if (bold) m->Font.Style = fsBold;
    m->SetSelected(true);
    ++FSelectedCount;
    return Page->AddObject(std::unique_ptr<TvrMemoView>(static_cast<TvrMemoView*>(made.release())));
  };
  auto snapped = [this](int w) { return GridStepX > 0 ? w / GridStepX * GridStepX : w; };
  for (const AnsiString& field : fields) {
    AnsiString label = field;
    int width = 0;
    if (ds) {
      AnsiString own = report ? report->Dictionary.RealFieldName(setName + "." + field) : field;
      if (own.size() >= 2 && own.front() == '"' && own.back() == '"') own = own.substr(1, own.size() - 2);
      if (TField* fd = ds->FindField(own)) {
        label = fd->DisplayLabel();
        width = fd->DisplayWidth();
      }
    }
    if (width <= 0 || width >= kMaxFieldWidth) width = kDefaultFieldWidth;
    const AnsiString reference = "[" + setName + "." + "\"" + field + "\"" + "]";
    TvrMemoView* first = makeText(x, y, headers);
    if (headers) {
      first->Memo.SetText(label);
      first->SetWidth(snapped(MeasureMemoText(first->Font, label + "   ", 0)));
      headerList.push_back(first);
      last = first;
      const int dx = horizontal ? 0 : GridStepX * 2 + first->GetWidth();
      const int dy = horizontal ? kInsertRowDistance : 0;
      TvrMemoView* data = makeText(x + dx, y + dy, false);
      data->Memo.SetText(reference);
      data->SetWidth(snapped(MeasureMemoText(data->Font, "=", 0) * width));
      dataList.push_back(data);
      last = data;
    } else {
      first->Memo.SetText(reference);
      first->SetWidth(snapped(MeasureMemoText(first->Font, "=", 0) * width));
      dataList.push_back(first);
      last = first;
    }
    if (horizontal) x += last->GetWidth() + GridStepX;
    else y += last->GetHeight() + GridStepY;
  }
  // Horizontally, fields past the printable width are scaled to fit.
  if (horizontal && !dataList.empty()) {
    const int printable = Page->RightLimit() - left;
    const int used = dataList.back()->GetLeft() + dataList.back()->GetWidth() - left;
    if (used > printable && used > 0) {
      const double k = static_cast<double>(printable) / used;
      for (size_t i = 0; i < dataList.size(); ++i) {
        TvrMemoView* d = dataList[i];
        d->SetLeft(left + static_cast<int>(std::lround((d->GetLeft() - left) * k)));
        d->SetWidth(static_cast<int>(std::lround(d->GetWidth() * k)));
        if (headers && i < headerList.size()) {
          TvrMemoView* hd = headerList[i];
          hd->SetLeft(left + static_cast<int>(std::lround((hd->GetLeft() - left) * k)));
          hd->SetWidth(std::min(static_cast<int>(std::lround(hd->GetWidth() * k)), d->GetWidth()));
        }
      }
    }
  }
  if (bands && !dataList.empty()) {
    TvrView* lowest = headers ? static_cast<TvrView*>(headerList.back()) : dataList.back();
    const int height = lowest->GetTop() + lowest->GetHeight() - top;
    const AnsiString source = BandSourceName(ds);
    auto makeBand = [&](int type, int atY) {
      std::unique_ptr<TvrView> made = CreateViewByType(gtBand, "");
      auto* b = static_cast<TvrBandView*>(made.get());
      b->SetBandType(type);
      b->CreateUniqueName();
      b->SetBounds(0, atY, 0, height);
      return std::unique_ptr<TvrBandView>(static_cast<TvrBandView*>(made.release()));
    };
    auto add = [&](std::unique_ptr<TvrBandView> b) {
      b->SetSelected(true);
      ++FSelectedCount;
      Page->AddObject(std::move(b));
    };
    if (headers && horizontal) {
      auto header = makeBand(btPageHeader, top);
      if (!BandTypeExists(btPageHeader)) add(std::move(header));
      auto data = makeBand(btMasterData, top + kInsertRowDistance);
      data->SetPropertyValue("DataSource", Variant(source));
      add(std::move(data));
    } else {
      auto data = makeBand(btMasterData, top);
      data->SetPropertyValue("DataSource", Variant(source));
      add(std::move(data));
    }
  }
  SelectionChanged();
  OrderBands(Page->ObjectList);
  RefreshSelectionFrame();
  RedrawPage();
  AddUndoAction(uaInsert);
}

QWidget* TDesignerForm::FieldsToolWindow() const { return InsFieldsTool().data(); }

void TDesignerForm::ShowFieldsTool(bool visible) {
  QPointer<TInsFieldsForm>& tool = InsFieldsTool();
  if (!visible) {
    delete tool.data();
    tool = nullptr;
    return;
  }
  if (!tool) {
    tool = new TInsFieldsForm(this);
    tool->OnHeightChanged = [this](TInsFieldsForm*) { ToolWindowHeightChanged(); };
    // Never placed: below the inspector (where it stands), at the window's
    // right.
    if (!HasStoredPosition(*tool)) {
      int top = kToolWindowsTop;
      if (ToolWindowShown(InspectorForm))
        top = mapFromGlobal(InspectorForm->frameGeometry().bottomLeft()).y() + kToolWindowsGap;
      PlaceToolWindow(*tool, top);
    }
    ShowToolWindow(*tool);
  } else {
    tool->RefreshLists();
    // Asked for while it exists (Insert, the tool-bar menu): a window rolled
    // up to its caption unfolds, a hidden one shows.
    if (tool->RolledUp()) tool->Unfold();
    if (!ToolWindowShown(tool)) ShowToolWindow(*tool);
  }
  tool->raise();
}

}  // namespace vr
