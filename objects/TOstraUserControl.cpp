// TOstraNonVisualControl, TOstraUserControl and TOstraUserDataControlBase.
#include "objects/TOstraUserControl.h"

#include "engine/DataSetHelpers.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "objects/DialogHostParts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// Keeps small non-visual designer objects off the report's bands and stores what a viewer may sort
// or filter in one data set. A user control holds permissions, a data set name and a field list in
// its companion component; a dependent object refers to such a control by name through a companion
// its descendant supplies. Property rows expose these companions to the designer, and the stream
// methods carry them in a fixed order, each class calling its base first. Saving passes through
// the placement check, so a stored position is one that has already been corrected.
constexpr int kTextPlacementCaption = 1790;  // "控件位置错误"
constexpr int kTextPlacementMessage = 1791;  // not on a band; moved to (-24, -24)
constexpr int kTextNeedPermission = 1792;    // UserCanOrderBy or UserCanWhere
constexpr int kTextNeedDataSet = 1742;       // "必须选择 UseDataSet 的值。"
constexpr int kTextListTooLong = 55206;      // "错误", the caption of the count warning
constexpr int kUserDataControlSize = 24;

}  // namespace

// ---- placement ------------------------------------------------------------------

TOstraNonVisualControl::TOstraNonVisualControl() {
  // CheckPlacement uses the size as the distance it moves the object, so this also sets where a
  // misplaced object ends up.
  Width = kUserDataControlSize;
  Height = kUserDataControlSize;
  Visible = 0;
}

// Returns false just when the object has been moved; outside the designer, or without a page,
// there is nothing to check and the answer is true.
bool TOstraNonVisualControl::CheckPlacement() {
  TvrNonVisualControl::CheckPlacement();
  TvrEngineState& e = Engine();
  TvrReportDesigner* designer = Engine().CurDesigner;
  if (e.DocMode != dmDesigning || !designer || !e.DesignerPageLink) return true;
  TReportObjectList& objects = e.DesignerPageLink->Objects();
  const TvrView* holder = nullptr;
  for (int i = 0; i < objects.Count() && !holder; ++i) {
    const TvrView* b = objects[i];
    if (!b || b == this || b->ObjectType != gtBand) continue;
    // The edges are summed in 64 bits, because a position near the integer limit plus a size would
    // overflow 32 bits.
    const int64_t l = Left, t = Top, r = int64_t{Left} + Width, bt = int64_t{Top} + Height;
    // Touching the edge counts as inside, a partial overlap does not. For a band with Top 100 and
    // Height 50, an object 24 high at Top 110 ends at 134 and is held, while one at Top 130 ends
    // at 154 and passes.
    if (l >= b->Left && r <= int64_t{b->Left} + b->Width && t >= b->Top && bt <= int64_t{b->Top} + b->Height)
      holder = b;
  }
  if (!holder) return true;
  if (e.ReportErrorHook)
    e.ReportErrorHook(LoadLocaleStr(kTextPlacementCaption), LoadLocaleStr(kTextPlacementMessage),
                      e.CurReport ? e.CurReport->ReportName : AnsiString(), 1);
  // Moving by its own size puts the object's right and bottom edges at 0. This happens whether or
  // not a hook was there to report it.
  Left = -Width;
  Top = -Height;
  designer->BeforeChange();
  designer->AfterChange();
  return false;
}

void TOstraNonVisualControl::SaveToStream(TStream& s) {
  // The check runs before the base class writes, so the corrected position is the one stored.
  CheckPlacement();
  TvrNonVisualControl::SaveToStream(s);
}

int32_t ReadListCount(TStream& s, const TvrView& owner, const char* listName) {
  const int32_t n = ReadInteger(s);
  if (n < 0)
    throw EReadError(owner.Name + ": " + listName + " count " + IntToStr(n) + " is negative");
  if (n > kUserListRoom)
    ReportError(LoadLocaleStr(kTextListTooLong),
                owner.Name + ": " + listName + " holds " + IntToStr(n) + " entries; the first " +
                    IntToStr(kUserListRoom) + " are kept",
                0);
  // The full count is returned, not the room, because the caller has to read the surplus entries
  // too; otherwise the next field would be read from the middle of the list.
  return n;
}

// ---- user control ------------------------------------------------------------------

TOstraUserControl::TOstraUserControl() : data_(std::make_unique<TOstraUserControlClass>(nullptr)) {
  BaseName = "UserControl";
}

TOstraUserControl::~TOstraUserControl() = default;

// The rows must not be the control's own list, which is emptied before they are read.
void TOstraUserControl::SetUserFields(const std::vector<TOstraUserField>& rows) {
  TOstraUserControlClass& d = *data_;
  d.UserFields.clear();
  for (const TOstraUserField& f : rows) {
    // Blank rows are dropped before the room is tested, so they use none of it.
    if (f.FieldName.empty()) continue;
    if (static_cast<int>(d.UserFields.size()) == kUserListRoom) break;
    d.UserFields.push_back(f);
  }
  d.FieldCount = static_cast<int32_t>(d.UserFields.size());
}

void TOstraUserControl::EditUserFields() {
  TOstraUserControlClass& d = *data_;
  // With neither permission the fields would serve nothing, so this is asked before the data set,
  // and one message is shown at a time.
  if (!d.UserCanOrderBy && !d.UserCanWhere) {
    UiService().MessageBox(LoadLocaleStr(kTextNeedPermission), {}, MB_OK);
    return;
  }
  if (d.UseDataSet.empty()) {
    UiService().MessageBox(LoadLocaleStr(kTextNeedDataSet), {}, MB_OK);
    return;
  }
  auto& hook = Editor<TvrEditorId::UserControl>();
  // The hook is told which list to edit by the property name, and its true result is what marks
  // the report as modified.
  if (hook && hook(this, "UserFields"))
    if (auto* designer = Engine().CurDesigner) designer->SetModified(true);
}

const TvrPropertyDef TOstraUserControl::PropertyRows[] = {
    {.Name = "UserCanOrderBy", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TOstraUserControl&>(o).data_->UserCanOrderBy); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TOstraUserControl&>(o).data_->UserCanOrderBy = v.AsBoolean();
     }},
    {.Name = "UserCanWhere", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TOstraUserControl&>(o).data_->UserCanWhere); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TOstraUserControl&>(o).data_->UserCanWhere = v.AsBoolean();
     }},
    {.Name = "UserFields", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* u = static_cast<TOstraUserControl*>(&o);
       l.Editor = [u] { u->EditUserFields(); };
       return true;
     }},
    // The engine data sets of the report's form and of the dialog host
    // form, each qualified by its form's name.
    {.Name = "UseDataSet", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TOstraUserControl&>(o).data_->UseDataSet); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TOstraUserControl&>(o).data_->UseDataSet = v.AsString();
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject&, TvrPropListing& l) {
       TStringList sets;
       // The dialog host form is searched in any case, the report's owner only when there is a
       // current report that has one.
       std::vector<TComponent*> forms{&EngineGlobals().DialogHostForm()};
       if (TvrReport* r = Engine().CurReport; r && r->Owner()) forms.push_back(r->Owner());
       for (TComponent* form : forms)
         for (TComponent* c : form->ComponentList())
           if (dynamic_cast<TvrDataset*>(c) && !c->Name().empty()) sets.Add(form->Name() + "." + c->Name());
       sets.Sort();
       // Names take the form Form.DataSet, and sets without a name have been left out because
       // nothing could refer to them.
       l.EnumNames = EnumNameList(sets);
       return true;
     }},
};

// The parent table is that of TvrNonVisualControl, since the placement class between the two
// declares none of its own.
const TvrPropertyTable TOstraUserControl::Properties =
    MakePropertyTable("TOstraUserControl", &TvrNonVisualControl::Properties, PropertyRows);

void TOstraUserControl::SaveToStream(TStream& s) {
  TOstraNonVisualControl::SaveToStream(s);
  const TOstraUserControlClass& d = *data_;
  // LoadFromStream reads these fields back in this order; the record carries no tags that could
  // put a mismatch right.
  WriteBool(s, d.UserCanOrderBy);
  WriteBool(s, d.UserCanWhere);
  WriteString(s, d.UseDataSet);
  WriteUserList(s, d.UserFields, &TOstraUserField::FieldName, &TOstraUserField::Caption);
}

void TOstraUserControl::LoadFromStream(TStream& s) {
  TOstraNonVisualControl::LoadFromStream(s);
  TOstraUserControlClass& d = *data_;
  d.UserCanOrderBy = ReadBool(s);
  d.UserCanWhere = ReadBool(s);
  d.UseDataSet = ReadString(s);
  d.UserFields = ReadUserList(s, *this, "UserFields", &TOstraUserField::FieldName, &TOstraUserField::Caption);
  // Set from the entries kept, which can be fewer than the count in the stream.
  d.FieldCount = static_cast<int32_t>(d.UserFields.size());
}

// ---- user-data controls ----------------------------------------------------------------

TOstraUserDataControlBase::TOstraUserDataControlBase() = default;

// The user-control objects of the current report's pages.
const TvrPropertyDef TOstraUserDataControlBase::PropertyRows[] = {
    {.Name = "UserControl", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) {
       auto& b = static_cast<TOstraUserDataControlBase&>(o);
       // The companion is absent until a descendant has made one, so the getter answers Null and
       // the setter does nothing in that state.
       return b.baseData_ ? Variant(b.baseData_->UserControl()) : Variant::Null();
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       auto& b = static_cast<TOstraUserDataControlBase&>(o);
       if (b.baseData_) b.baseData_->SetUserControl(v.AsString());
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject&, TvrPropListing& l) {
       TStringList names;
       if (TvrReport* r = Engine().CurReport)
         for (int p = 0; p < r->Pages.Count(); ++p) {
           TvrPage& page = r->Pages[p];
           for (int i = 0; i < page.ObjectList.Count(); ++i) {
             auto* v = dynamic_cast<TvrNonVisualControl*>(page.ObjectList[i]);
             // A control is recognised by the component it wraps and not by its own class. The
             // cast above gives null for other objects, which are skipped.
             if (v && dynamic_cast<TOstraUserControlClass*>(v->WrappedComponent())) names.Add(v->Name);
           }
         }
       l.EnumNames = EnumNameList(names);
       return true;
     }},
};

const TvrPropertyTable TOstraUserDataControlBase::Properties =
    MakePropertyTable("TOstraUserDataControlBase", &TvrNonVisualControl::Properties, PropertyRows);

void TOstraUserDataControlBase::SaveToStream(TStream& s) {
  TOstraNonVisualControl::SaveToStream(s);
  // Without a companion an empty name is still written, so the record keeps the same layout.
  WriteString(s, baseData_ ? baseData_->UserControl() : AnsiString());
}

void TOstraUserDataControlBase::LoadFromStream(TStream& s) {
  TOstraNonVisualControl::LoadFromStream(s);
  // The name is read even when there is no companion to take it, which leaves the stream at the
  // start of the descendant's fields.
  const AnsiString name = ReadString(s);
  if (baseData_) baseData_->SetUserControl(name);
}

}  // namespace vr
