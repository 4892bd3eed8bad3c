// The object base: object list, property interface, common object record,
// frame and background drawing, band alignment and printing into a
// prepared page.
#include "engine/TvrView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/FindBracketedExpression.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/BandTypes.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReportLink.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {
// Text id of the "stretched" menu item.
constexpr int kTextStretched = 55190;
}  // namespace

// Returns a new font on each call, so a caller may change its copy freely. The character set
// follows EngineGlobals at the time of the call.
TFont ObjectCaptionFont() {
  TFont f;
  // The literal is UTF-8, so the face name is converted to code page 936 before it is stored.
  f.Name = Utf8ToCp936("宋体");
  f.Size = 9;
  f.Color = clBlack;
  f.Charset = static_cast<uint8_t>(EngineGlobals().DefaultCharset);
  return f;
}

// Packs a width into one integer with two ranges: up to kFrameWidthWholeLimit (10) it is a whole
// width, above that it counts thousandths. So 2 gives 2, 1.5 gives 1500 and 12 gives 12000.
// DecodeFrameWidth undoes this; the two must change together, because stored records depend on the
// split.
int32_t EncodeFrameWidth(float width) {
  if (!(width > 0)) return 0;  // negative widths and NaN
  // The range is tested before the cast, since casting a float too large for int32_t is undefined.
  if (width <= kFrameWidthWholeLimit) {
    const auto whole = static_cast<int32_t>(width);  // most frames are a whole width
    if (whole == width) return whole;
  }
  double w = width;
  if (w == std::floor(w) && w <= kFrameWidthWholeLimit) return static_cast<int32_t>(w);
  // A width of 0.008 comes to 8 thousandths, which would read back as 8 whole units; the test
  // below catches this and 11 is stored instead.
  int32_t thousandths = RoundToEven(w * 1000);
  if (thousandths > kFrameWidthWholeLimit) return thousandths;
  // Stored values up to 10 read as whole widths, so the thinnest width the
  // record holds above 0 is 0.011: take whichever of 0 and 0.011 is nearer.
  return w < 0.0055 ? 0 : kFrameWidthWholeLimit + 1;
}

// Tells the two ranges apart by size alone: 2 becomes 2000 / 1000 = 2, while 1500 gives 1.5. A
// negative stored number falls in the whole range and comes back negative.
float DecodeFrameWidth(int32_t stored) {
  double v = stored;
  if (stored <= kFrameWidthWholeLimit) v *= 1000;
  return static_cast<float>(v / 1000);
}

// ---- TReportObjectList ------------------------------------------------------

TvrView* TReportObjectList::GetItem(int index) const {
  // An index out of range gives null, and a slot may itself hold null, so callers that walk the
  // list test each pointer before using it.
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TReportObjectList::SetItem(int index, TvrView* v) {
  // Only the pointer in the slot is replaced; the object that stood there is not destroyed.
  if (index >= 0 && index < Count()) items_[static_cast<size_t>(index)] = v;
}

void TReportObjectList::Delete(int index) {
  // The entry leaves the list, but the object it points to lives on and remains the caller's
  // concern.
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

int TReportObjectList::IndexOf(const TvrView* v) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)] == v) return i;
  return -1;
}

void TReportObjectList::Insert(int index, TvrView* v) {
  // An index beyond either end is brought to the nearest end. The reading order kept by Add is not
  // looked at here, even when Sorted is set.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, v);
}

TvrView* TReportObjectList::Last() const {
  // back() on an empty vector is undefined, so the empty list is reported as an exception instead.
  if (items_.empty()) throw EListError("List index out of bounds (-1)");
  return items_.back();
}

// Returns the index at which the object was placed, or -1 for null, which is not added. The sorted
// search runs from the end, so objects that arrive already in reading order are placed at the
// first comparison.
int TReportObjectList::Add(TvrView* v) {
  if (!v) return -1;
  if (!Sorted) {
    items_.push_back(v);
    return Count() - 1;
  }
  // Directly after the last entry that comes before it in reading order.
  for (int i = Count() - 1; i >= 0; --i) {
    TvrView* e = items_[static_cast<size_t>(i)];
    // Equal positions count as coming before, so of two objects at the same Top and Left the one
    // added later stands later.
    if (e->Top < v->Top || (e->Top == v->Top && e->Left <= v->Left)) {
      items_.insert(items_.begin() + i + 1, v);
      return i + 1;
    }
  }
  // No entry comes before the new object, so it becomes the first.
  items_.insert(items_.begin(), v);
  return 0;
}

// ---- TvrView ----------------------------------------------------------------

TvrView::TvrView() { FormatCode = 2 * 256 + '.'; }

// Scales the sum of left and width and rounds once, so that objects sharing an edge also share it
// on the device. With Left 1, Width 1 and scale 1.5 the edge is 3, while rounding both parts first
// would give 2 + 2 = 4. It reads SavedCoords, so BeginDraw must have filled them.
int TvrView::DeviceRight() const {
  return RoundToEven((double(SavedCoords.Left) + SavedCoords.Width) * ScaleX + OffsetX);
}
int TvrView::DeviceBottom() const {
  return RoundToEven((double(SavedCoords.Top) + SavedCoords.Height) * ScaleY + OffsetY);
}

// With no current page, or with an empty name, the answer is false. The getters of
// ControlSubReport and AlignXView act on that answer by clearing the stored name.
bool TvrView::PageHasObject(const AnsiString& name) {
  TvrPageLink* page = Engine().PageLink;
  return page && !name.empty() && page->FindObject(name) != nullptr;
}

// ---- the property table -------------------------------------------------------

namespace {

// An unchecked cast: the rows below may only be used with objects derived from TvrView.
TvrView& View(TvrObject& o) { return static_cast<TvrView&>(o); }

// Words, bytes and colors are widened to int32_t here, so that they all come out as the same kind
// of integer variant.
Variant Int(int32_t v) { return Variant(v); }

// Rows 7 to 14 of the list are left out for bands and sub-reports (compared
// by exact class name).
bool NotBandOrSubReport(TvrObject& o, TvrPropListing&) {
  const AnsiString cls = o.ClassName();
  return cls != "TvrBandView" && cls != "TvrSubReportView";
}

// The names of the objects of one type on the current page, each followed
// by ";", collected only while designing; the lists are offered only by
// text objects (exact class name).
bool PageObjectNames(TvrObject& o, TvrPropListing& l, uint8_t type) {
  // False leaves the row out of the list altogether; true with no names collected still lists it.
  if (o.ClassName() != AnsiString("TvrMemoView")) return false;
  TvrPageLink* page = Engine().PageLink;
  if (page && Engine().DocMode == dmDesigning) {
    TReportObjectList& objs = page->Objects();
    for (int i = 0; i < objs.Count(); ++i)
      if (TvrView* v = objs[i]; v && v->ObjectType == type) l.EnumNames += v->Name + ";";
  }
  return true;
}

// Null and empty variants become an empty string, which the two name setters below take as a
// request to remove the link.
AnsiString TextOf(const Variant& v) { return v.IsNullOrEmpty() ? AnsiString() : v.AsString(); }

// Each row ties a property name to small functions that read and write one field. Place and size
// go through SetLeft to SetHeight instead of the fields, so a new Width also runs the partner step
// in SetWidth. Numbers meant for 16-bit or 8-bit fields are cut to that size by the casts, without
// a range check.
const TvrPropertyDef kViewProperties[] = {
    {.Name = "Name", .PropType = ptString | ptOneObject,
     .Get = [](TvrObject& o, int32_t) { return Variant(View(o).Name); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Name = v.AsString(); },
     .List = ListViewName},
    {.Name = "Left", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).GetLeft()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).SetLeft(v.AsInteger()); }},
    {.Name = "Top", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).GetTop()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).SetTop(v.AsInteger()); }},
    {.Name = "Width", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).GetWidth()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).SetWidth(v.AsInteger()); }},
    {.Name = "Height", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).GetHeight()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).SetHeight(v.AsInteger()); }},
    {.Name = "Flags", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).Flags); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Flags = static_cast<uint16_t>(v.AsInteger()); }},
    {.Name = "FrameTyp", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).FrameTyp); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FrameTyp = static_cast<uint16_t>(v.AsInteger()); },
     .List = NotBandOrSubReport},
    {.Name = "FrameWidth", .PropType = ptPixels | ptFloat,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<double>(View(o).FrameWidth)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FrameWidth = static_cast<float>(v.AsFloat()); },
     .List = NotBandOrSubReport},
    {.Name = "FrameColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).FrameColor); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FrameColor = v.AsInteger(); },
     .List = NotBandOrSubReport},
    {.Name = "FrameStyle", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).FrameStyle); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FrameStyle = static_cast<uint16_t>(v.AsInteger()); },
     .EnumNames = "psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble", .List = NotBandOrSubReport},
    {.Name = "FrameAngStyle", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).FrameAngStyle); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FrameAngStyle = static_cast<uint16_t>(v.AsInteger()); },
     .List = NotBandOrSubReport},
    {.Name = "FillColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).FillColor); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).FillColor = v.AsInteger(); },
     .List = NotBandOrSubReport},
    {.Name = "Tag", .PropType = ptEditor | ptOneObject,
     .Get = [](TvrObject& o, int32_t) { return Variant(View(o).Tag); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Tag = v.AsString(); },
     .List = [](TvrObject& o, TvrPropListing& l) {
       // The editor is attached first; the shared test then decides whether the row is listed at
       // all.
       l.Editor = ViewEditor(o, Editor<TvrEditorId::Tag>());
       return NotBandOrSubReport(o, l);
     }},
    {.Name = "BandAlign", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).BandAlign); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).BandAlign = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest", .List = NotBandOrSubReport},
    {.Name = "Visible", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(View(o).IsVisible()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Visible = v.AsBoolean() ? 0xFFFF : 0; }},
    {.Name = "Memo", .PropType = ptEditor | ptOneObject,
     .Get = [](TvrObject& o, int32_t) { return Variant(View(o).Memo.Text()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Memo.SetText(v.AsString()); },
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::Memo>());
       return true;
     }},
    {.Name = "Memo.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).Memo.Count()); }},
    {.Name = "Restrictions", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::Restrictions>());
       return true;
     }},
    {.Name = "ObjectID", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Int(View(o).ObjectID); }, .Flags = pdReadOnly},
    {.Name = "ControlSubReport", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) {
       // Reading has a side effect: a name whose object is no longer on the current page is
       // dropped, together with its flag. HasControlSubReport has to change wherever the name
       // changes, as LoadFromStream derives it from the name too.
       TvrView& w = View(o);
       if (!TvrView::PageHasObject(w.ControlSubReport)) {
         w.ControlSubReport.clear();
         w.HasControlSubReport = false;
       }
       return Variant(w.ControlSubReport);
     },
     .Set = [](TvrObject& o, const Variant& value, int32_t) {
       // An empty value removes the link. A name the page does not know changes nothing, so the
       // previous link stays in force.
       TvrView& w = View(o);
       const AnsiString v = TextOf(value);
       if (v.empty()) {
         w.ControlSubReport.clear();
         w.HasControlSubReport = false;
       } else if (TvrView::PageHasObject(v)) {
         w.ControlSubReport = v;
         w.HasControlSubReport = true;
       }
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) { return PageObjectNames(o, l, gtSubReport); }},
    {.Name = "AlignXView", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) {
       // As with ControlSubReport, reading drops a name that the current page no longer knows.
       TvrView& w = View(o);
       if (!TvrView::PageHasObject(w.AlignXView)) w.AlignXView.clear();
       return Variant(w.AlignXView);
     },
     .Set = [](TvrObject& o, const Variant& value, int32_t) {
       TvrView& w = View(o);
       const AnsiString v = TextOf(value);
       // Cleared before the check, so an unknown name removes the link here, whereas
       // ControlSubReport keeps its old one.
       w.AlignXView.clear();
       if (!v.empty() && TvrView::PageHasObject(v)) w.AlignXView = v;
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) { return PageObjectNames(o, l, gtMemo); }},
    {.Name = "PrintVisible", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(View(o).PrintVisible); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).PrintVisible = v.AsBoolean(); }},
    // Scripts only.
    {.Name = "GapX", .Get = [](TvrObject& o, int32_t) { return Int(View(o).GapX); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).GapX = v.AsInteger(); }, .Flags = pdUnlisted},
    {.Name = "GapY", .Get = [](TvrObject& o, int32_t) { return Int(View(o).GapY); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).GapY = v.AsInteger(); }, .Flags = pdUnlisted},
    {.Name = "Stretched",
     .Get = [](TvrObject& o, int32_t) { return Variant((View(o).Flags & flStretched) != 0); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Only the one bit changes. The operator ~ yields an int, hence the cast back to the 16
       // bits of Flags.
       TvrView& w = View(o);
       if (v.AsBoolean()) w.Flags |= flStretched;
       else w.Flags &= static_cast<uint16_t>(~flStretched);
     },
     .Flags = pdUnlisted},
    {.Name = "DataField",
     .Get = [](TvrObject& o, int32_t) {
       TvrView& w = View(o);
       return Variant(w.Memo.Count() > 0 ? w.Memo[0] : AnsiString());
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { View(o).Memo.SetText(v.AsString()); }, .Flags = pdUnlisted},
};

// A dialog-page control lists only these; the values are the view's.
const TvrPropertyDef kControlProperties[] = {
    {.Name = "Name", .PropType = ptString | ptOneObject,
     .List = ListViewName},
    {.Name = "Left", .PropType = ptPixels},
    {.Name = "Top", .PropType = ptPixels},
    {.Name = "Width", .PropType = ptPixels},
    {.Name = "Height", .PropType = ptPixels},
    {.Name = "Visible", .PropType = ptBoolean},
    {.Name = "Restrictions", .PropType = ptEditor},
};

// These rows have no functions of their own: values come from the view's rows of the same name
// through the parent tables. Place, size and visibility are not among the rows.
const TvrPropertyDef kNonVisualControlProperties[] = {
    {.Name = "Name", .PropType = ptString | ptOneObject,
     .List = ListViewName},
    {.Name = "Restrictions", .PropType = ptEditor},
};

}  // namespace

// The row is listed in either case; a name that may not be edited is only shown as read-only.
bool ListViewName(TvrObject& self, TvrPropListing& listing) {
  listing.ReadOnly = View(self).NameEditable ? 0 : 1;
  return true;
}

// Wraps a hook as the editor of one object, or gives an empty editor when no hook is set and
// always is false. The result holds a pointer to the view and a reference to hook, so both must
// outlive it. With always set, a hook installed later is still picked up, because it is tested at
// the time of the call.
TvrPropEditor ViewEditor(TvrObject& self, const std::function<void(TvrView*)>& hook, bool always) {
  if (!hook && !always) return {};
  TvrView* v = &View(self);
  return [v, &hook] { if (hook) hook(v); };
}

// Statics of one source file are initialized from top to bottom, so these definitions must stay in
// this order: each table takes the address of the one above as its parent.
const TvrPropertyTable TvrView::Properties = MakePropertyTable("TvrView", nullptr, kViewProperties);
const TvrPropertyTable TvrControl::Properties =
    MakePropertyTable("TvrControl", &TvrView::Properties, kControlProperties, false);
const TvrPropertyTable TvrNonVisualControl::Properties =
    MakePropertyTable("TvrNonVisualControl", &TvrControl::Properties, kNonVisualControlProperties, false);

Variant TvrView::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                            const Variant& p3) {
  // The general object methods come first, and the memo's methods get their turn only while the
  // result is Null. Names are compared exactly, so HIDE and SHOW have to arrive in upper case.
  Variant r = TvrObject::CallMethod(methodName, p1, p2, p3);
  if (r.IsNull()) r = CallStringsMethod(Memo, methodName, "MEMO", p1, p2, p3, r);
  // Goes through the property instead of the field, so a class that handles Visible in its own way
  // is respected.
  if (methodName == "HIDE") SetPropertyValue("Visible", Variant(false));
  else if (methodName == "SHOW") SetPropertyValue("Visible", Variant(true));
  return r;
}

// Stores the width and, while designing, passes it on to the text object named by AlignXView.
// Drawing and loading also set widths through this method, so its cost and side effects reach well
// beyond the property list.
void TvrView::SetWidth(int v) {
  Width = v;
  if (Engine().DocMode != dmDesigning || ObjectType != gtMemo) return;
  if (AlignXView.empty() || AlignXView == Name) return;
  TvrPageLink* page = Engine().DesignerPageLink ? Engine().DesignerPageLink : Engine().PageLink;
  TvrView* partner = page ? page->FindObject(AlignXView) : nullptr;
  // Equal widths end the chain. If A and B name each other, setting A to 100 sets B to 100, and B
  // then finds A already at 100 and stops. This needs Width to be stored before the partner is
  // called.
  if (!partner || partner == this || partner->GetWidth() == v) return;
  partner->SetWidth(v);
  // The partner becomes selected as well, so its changed size is part of the current selection.
  partner->SetSelected(true);
  if (auto* d = Engine().CurDesigner) d->SetModified(true);
}

// Selecting and deselecting both record the current place in OldLeft and OldTop.
void TvrView::SetSelected(bool v) {
  Selected = v;
  OldLeft = Left;
  OldTop = Top;
}

void TvrView::SetBounds(int left, int top, int width, int height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

// Creates an object from the type byte and class name that WriteObjectHeader writes. The caller
// owns the result and must be ready for two kinds of failure: null for an unregistered or unknown
// type, an exception for an add-in class that cannot be found.
std::unique_ptr<TvrView> CreateViewByType(uint8_t typ, const AnsiString& className) {
  auto& e = Engine();
  std::unique_ptr<TvrView> v;
  if (typ <= gtLine) {
    // The acquire load pairs with a release store on registration, so the class data behind the
    // pointer is visible to this thread.
    const TvrViewClass cls = KindRegistry().BuiltInViews[typ].load(std::memory_order_acquire);
    if (!cls) return nullptr;
    v.reset(cls->Create());
  } else if (typ == gtAddIn) {
    if (TvrViewClass cls = FindAddInKind(className)) {
      v.reset(cls->Create());
      // Set here whatever the constructor chose, as only gtAddIn makes WriteObjectHeader store the
      // class name needed to create the object again.
      v->ObjectType = gtAddIn;
    }
    if (!v) {
      e.LoadError = true;
      // The text grows with each failure, so the exception lists all class names missed so far,
      // each followed by a carriage return.
      e.LoadErrorText += className + "\r";
      throw EClassNotFound(e.LoadErrorText);
    }
  } else {
    return nullptr;
  }
  // Only a created object uses up a number. LoadFromStream replaces it when the record carries an
  // ObjectID of its own.
  v->ObjectID = e.NextObjectID++;
  return v;
}

void TvrView::CreateUniqueName() {
  // The old name is cleared first, so that the object does not find itself in the report and take
  // its own name for occupied.
  Name.clear();
  TvrReportLink* report = ReportLinkOf(Engine().CurReport);
  // If every number up to the limit is taken, the object is left with an empty name.
  for (int i = 1; i <= kMaxUniqueNameNumber; ++i) {
    AnsiString candidate = BaseName + IntToStr(i);
    if (report && report->FindObject(candidate)) continue;
    // Controls of dialog pages also need a name free on the host form.
    if (dynamic_cast<TvrControl*>(this) && EngineGlobals().DialogHostForm().FindComponent(candidate)) continue;
    SetPropertyValue("Name", Variant(candidate));
    return;
  }
}

// Copies by writing the source to memory and reading it back, so a derived class that overrides
// SaveToStream and LoadFromStream has its own fields copied too. ObjectType and Selected are not
// part of the record and are copied by hand.
void TvrView::Assign(TvrView& source) {
  Name = source.Name;
  ObjectType = source.ObjectType;
  Selected = source.Selected;
  // Writing and reading must agree on the layout, and the current version carries every field. The
  // previous version comes back when the scope ends, also after an exception.
  TRestore<uint8_t> version(Engine().StreamVersion, kCurrentStreamVersion);
  TMemoryStream ms;
  // A prepared record lacks format, script and visibility, so both sides are switched to the
  // template form; the source stays in that form afterwards.
  source.PreparedMode = false;
  source.SaveToStream(ms);
  PreparedMode = false;
  // The stream stands at its end after writing and has to be rewound before it is read.
  ms.SetPosition(0);
  LoadFromStream(ms);
}

// ---- the common object record ------------------------------------------------

void TvrView::SaveToStream(TStream& s) {
  // Derived classes write their own fields straight after this call, as TvrSubReportView does with
  // SubPage, so the common record has to be flushed before it returns.
  TRecordFields f(s);
  SaveViewFields(f);
  f.Flush();
}

// Writes the fields in the order in which LoadFromStream reads them; a change here needs the same
// change there, under a version test, or every later field is read from the wrong place.
void TvrView::SaveViewFields(TRecordFields& f) {
  RecordFormat = kViewRecordFormat;
  f.String(Name);
  const int32_t left = GetLeft(), top = GetTop(), width = GetWidth(), height = GetHeight();
  // The type of each argument sets its size in the record, so the braces around the colors must
  // match the ReadInteger calls on loading.
  f.Fixed(RecordFormat, RecordSubFormat, left, top, width, height, Flags, FrameTyp, EncodeFrameWidth(FrameWidth),
          int32_t{FrameColor}, FrameStyle, int32_t{FillColor});
  if (!PreparedMode) f.Integer(FormatCode);
  if (!PreparedMode) f.String(FormatText);
  // A prepared page stores the text with its values filled in, a template the text with its
  // expressions.
  f.Memo(PreparedMode ? EvaluatedText : Memo);
  if (!PreparedMode) {
    f.Memo(Script);
    f.Word(IsVisible() ? 0xFFFF : 0);
  }
  f.Word(Restrictions);
  f.String(Tag);
  f.Fixed(GapX, GapY, BandAlign, ObjectID, Reserved, DataRowIndex);
  f.String(ControlSubReport);
  f.String(AlignXView);
  f.Fixed(uint8_t{PrintVisible}, uint8_t{NameEditable}, uint8_t{OwnedByObject});
  // The angle style is the one field here that depends on the stream version; the others are
  // written whatever the version.
  if (Engine().StreamVersion >= kVersionFrameAngle) f.Word(FrameAngStyle);
}

// Reads records of all supported versions: each group of fields is read only when the stream's
// version has it, and otherwise the object keeps what it held before. PreparedMode must match the
// mode the record was written in, because it decides whether format, script and visibility are
// present.
void TvrView::LoadFromStream(TStream& s) {
  const uint8_t v = Engine().StreamVersion;
  if (v >= kVersionRecordHeader || (v == kVersionName23 && !PreparedMode))
    ReadString(s, Name);
  else
    CreateUniqueName();
  if (v >= kVersionRecordHeader) {
    RecordFormat = ReadByte(s);
    RecordSubFormat = ReadByte(s);
  }
  // A damaged template's place and size are held to what a page can hold,
  // so that drawing and laying it out never leave the int range.
  SetLeft(HeldExtent(ReadInteger(s)));
  SetTop(HeldExtent(ReadInteger(s)));
  SetWidth(HeldExtent(ReadInteger(s)));
  SetHeight(HeldExtent(ReadInteger(s)));
  Flags = ReadWord(s);
  FrameTyp = ReadWord(s);
  FrameWidth = DecodeFrameWidth(ReadInteger(s));
  FrameColor = ReadInteger(s);
  FrameStyle = ReadWord(s);
  FillColor = ReadInteger(s);
  if (!PreparedMode) {
    FormatCode = ReadInteger(s);
    ReadTemplateString(s, FormatText);
  }
  ReadTemplateMemo(s, Memo);
  if (v >= kVersionName23 && !PreparedMode) {
    ReadMemo(s, Script);
    // Any nonzero word counts as visible and is brought to the one value 0xFFFF.
    Visible = ReadWord(s) != 0 ? 0xFFFF : 0;
  }
  // A prepared record has no visibility word. Hidden objects are not written by PrintToStream, so
  // whatever is read back is meant to show.
  if (PreparedMode) Visible = 0xFFFF;
  if (v >= kVersionRecordHeader) {
    Restrictions = ReadWord(s);
    ReadString(s, Tag);
    GapX = ReadInteger(s);
    GapY = ReadInteger(s);
  }
  // Depends on the format byte of the record, unlike the fields around it, which go by the stream
  // version.
  if (RecordFormat >= kFirstBandAlignFormat) BandAlign = ReadByte(s);
  if (v >= kVersionObjectID) {
    ObjectID = ReadInteger(s);
    Reserved = ReadInteger(s);
  }
  if (v >= kVersionDataRow) {
    DataRowIndex = ReadInteger(s);
    ReadString(s, ControlSubReport);
    // The flag is not stored; it is worked out from the name.
    HasControlSubReport = !ControlSubReport.empty();
  }
  if (v >= kVersionAlignXView) ReadString(s, AlignXView);
  if (v >= kVersionPrintVisible) PrintVisible = ReadBool(s);
  if (v >= kVersionNameEditable) {
    NameEditable = ReadBool(s);
    OwnedByObject = ReadBool(s);
  }
  if (v >= kVersionFrameAngle) FrameAngStyle = ReadWord(s);
}

// ---- drawing -------------------------------------------------------------------

void TvrView::BeginDraw() {
  // Drawing overwrites the object's own place, size, gaps and frame width with device values, and
  // these copies are the only way back. Each BeginDraw therefore needs its EndDraw before the
  // object is saved, aligned or drawn again.
  SavedCoords = {GetLeft(), GetTop(), GetWidth(), GetHeight(), GapX, GapY, FrameWidth};
  if (Engine().DocMode == dmDesigning) {
    // The designer shows objects at full size with no shift, whatever scale an earlier output left
    // behind.
    ScaleX = ScaleY = 1;
    OffsetX = OffsetY = 0;
  }
  const auto& sc = SavedCoords;
  const double w = sc.FrameWidth;
  int ax, bx, ay, by;
  int right, bottom;  // DeviceRight() and DeviceBottom()
  if (ScaleX == 1 && ScaleY == 1 && OffsetX == 0 && OffsetY == 0) {
    // Unscaled, as every object of a build and of an export at full size:
    // whole coordinates stay as they are, and the frame's halves are the
    // same both ways.
    SetLeft(sc.Left);
    SetTop(sc.Top);
    SetWidth(sc.Width);
    SetHeight(sc.Height);
    // Splits the frame's thickness to the two sides of its line. Width 3 gives ax = 1 and bx = 1.5
    // rounded to 2, so the parts cover the whole width without overlapping.
    ax = ay = RoundToEven((w - 1) / 2);
    bx = by = RoundToEven(w / 2);
    // The text gap grows by half the frame, so that text does not run into it; vertically only
    // half of that is added. The sum is made in 64 bits because a stored gap may be any integer.
    GapX = ClampToInt(int64_t{sc.GapX} + bx);
    GapY = ClampToInt(int64_t{sc.GapY} + by / 2);
    // Whole sums, exact as doubles: what the rounding of the scaled ones gives.
    right = ClampToInt(int64_t{sc.Left} + sc.Width);
    bottom = ClampToInt(int64_t{sc.Top} + sc.Height);
  } else {
    SetLeft(ClampToInt(int64_t{RoundToEven(sc.Left * ScaleX)} + OffsetX));
    SetTop(ClampToInt(int64_t{RoundToEven(sc.Top * ScaleY)} + OffsetY));
    // Width is rounded on its own, so Left + Width may miss the true right edge by a pixel. Code
    // that needs the edge uses DeviceRight.
    SetWidth(RoundToEven(sc.Width * ScaleX));
    SetHeight(RoundToEven(sc.Height * ScaleY));
    ax = RoundToEven((w * ScaleX - 1) / 2);
    bx = RoundToEven(w * ScaleX / 2);
    ay = RoundToEven((w * ScaleY - 1) / 2);
    by = RoundToEven(w * ScaleY / 2);
    GapX = ClampToInt(int64_t{RoundToEven(sc.GapX * ScaleX)} + bx);
    GapY = ClampToInt(int64_t{RoundToEven(sc.GapY * ScaleY)} + by / 2);
    // These read SavedCoords and not the Width and Height just scaled, so the scale is not applied
    // twice.
    right = DeviceRight();
    bottom = DeviceBottom();
  }
  // One width serves all four sides, taken from the horizontal scale.
  FrameWidth = static_cast<float>(w * ScaleX);
  // The area inside the frame: only sides that have a line are moved inwards.
  DrawRect.Left = ClampToInt(int64_t{Left} + ((FrameTyp & frLeft) ? ax : 0));
  DrawRect.Top = ClampToInt(int64_t{Top} + ((FrameTyp & frTop) ? ay : 0));
  // The right and bottom edges are exclusive, hence the 1 added. Left 10 and Width 20 give 31
  // without a frame, and 30 - 2 + 1 = 29 with a right line of width 3.
  DrawRect.Right = ClampToInt(int64_t{right} - ((FrameTyp & frRight) ? bx : 0) + 1);
  DrawRect.Bottom = ClampToInt(int64_t{bottom} - ((FrameTyp & frBottom) ? by : 0) + 1);
}

// Puts back what BeginDraw saved. DrawRect is not reset and keeps the values of the last drawing.
void TvrView::EndDraw() {
  const auto& sc = SavedCoords;
  SetLeft(sc.Left);
  SetTop(sc.Top);
  SetWidth(sc.Width);
  SetHeight(sc.Height);
  FrameWidth = sc.FrameWidth;
  GapX = sc.GapX;
  GapY = sc.GapY;
}

// Fills the object between BeginDraw and EndDraw. An object without a fill color is painted white
// on screen, while on the printer the paper is left untouched; the brush is set before that
// return, so drawing that follows finds it in the same state.
void TvrView::DrawBackground() {
  auto& e = Engine();
  if (e.DrawingDisabled || !Canvas) return;
  Canvas->Brush.Style = TBrushStyle::bsSolid;
  Canvas->Brush.Color = FillColor == clNone ? clWhite : FillColor;
  if (e.DocMode == dmPrinting && FillColor == clNone) return;
  // Output fills up to the exact device edges, so that neighbouring objects meet; the designer
  // fills only inside the frame.
  if (e.DocMode != dmDesigning)
    Canvas->FillRect(Rect(Left, Top, DeviceRight(), DeviceBottom()));
  else
    Canvas->FillRect(DrawRect);
}

namespace {

// Narrows the shifts [from, to] of the line (x1, y1)-(x2, y2), across it in
// y when acrossY and in x otherwise, to those at which the shifted line can
// meet `shown` (with a pixel to spare).
void NarrowShiftsToShown(const TRect& shown, int x1, int y1, int x2, int y2, bool acrossY, int64_t& from,
                         int64_t& to) {
  // u: the axis of the shift; v: the other one.
  const double u1 = acrossY ? y1 : x1, u2 = acrossY ? y2 : x2;
  // Exchanging the axes here lets the rest of the function handle both directions with the same
  // formulas.
  const double v1 = acrossY ? x1 : y1, v2 = acrossY ? x2 : y2;
  const double uLo = acrossY ? shown.Top : shown.Left, uHi = acrossY ? shown.Bottom : shown.Right;
  const double vLo = acrossY ? shown.Left : shown.Top, vHi = acrossY ? shown.Right : shown.Bottom;
  // Only the stretch from a to b of the line can lie over the canvas, so only its heights matter
  // below.
  const double a = std::max(std::min(v1, v2), vLo - 1), b = std::min(std::max(v1, v2), vHi + 1);
  if (a > b) {
    to = from - 1;  // the line passes beside the canvas
    return;
  }
  double ua = std::min(u1, u2), ub = std::max(u1, u2);
  if (v1 != v2) {
    // Interpolates along the line in doubles, so that extreme coordinates cannot overflow; the
    // test above rules out a division by zero.
    const auto uAt = [&](double v) { return u1 + (v - v1) * (u2 - u1) / (v2 - v1); };
    ua = std::min(uAt(a), uAt(b));
    ub = std::max(uAt(a), uAt(b));
  }
  // A shift shows when the shifted stretch reaches into the range uLo to uHi. For a level line at
  // y = 5 on a canvas from 0 to 100 this leaves -6 to 96.
  from = std::max(from, static_cast<int64_t>(std::floor(uLo - ub)) - 1);
  to = std::min(to, static_cast<int64_t>(std::ceil(uHi - ua)) + 1);
}

}  // namespace

// Draws one side or diagonal with the pen that DrawFrame has set up. A broken pen is built from
// one-pixel lines, a double frame from three lines, and anything else is a single line. The pen's
// width and color are put back on the way, as the same pen serves the next side.
void TvrView::DrawFrameLine(int x1, int y1, int x2, int y2) {
  TCanvas& c = *Canvas;
  auto line = [&c](int a, int b, int p, int q) {
    c.MoveTo(a, b);
    c.LineTo(p, q);
  };
  const bool across_y = x1 != x2;  // shift across the line: in y unless vertical
  if (c.Pen.Style != TPenStyle::psSolid) {
    c.Brush.Color = FillColor;
    // The shifts start at -(n / 2): width 3 gives -1, 0, 1 and width 4 gives -2, -1, 0, 1.
    const int n = c.Pen.Width;
    if (n <= 0) return;
    // One line of one pixel per unit of width, centred on the frame line;
    // only those that can show on the canvas are drawn.
    int64_t from = -(n / 2), to = n - 1 - n / 2;
    // The width comes from the record and may be huge; without this step the loop below would run
    // once for each unit of it.
    NarrowShiftsToShown(c.ClipBounds(), x1, y1, x2, y2, across_y, from, to);
    c.Pen.Width = 1;
    for (int64_t shift = from; shift <= to; ++shift) {
      if (across_y) line(x1, ClampToInt(y1 + shift), x2, ClampToInt(y2 + shift));
      else line(ClampToInt(x1 + shift), y1, ClampToInt(x1 + shift), y2);
    }
    // Without this the next side would find width 1 and draw a single thin line.
    c.Pen.Width = n;
  } else if (FrameStyle == fsDouble) {
    // The three lines lie one frame width apart. With d = 2 they are shifted by -2, 0 and 2, and
    // the middle one, in the fill color, keeps the gap between the outer two clear.
    const int d = RoundToEven(FrameWidth);
    const TColor frameColor = c.Pen.Color;
    // The width may be any stored number: -d in 64 bits.
    auto shifted = [&](int64_t shift) {
      if (across_y) line(x1, ClampToInt(int64_t{y1} + shift), x2, ClampToInt(int64_t{y2} + shift));
      else line(ClampToInt(int64_t{x1} + shift), y1, ClampToInt(int64_t{x2} + shift), y2);
    };
    shifted(-int64_t{d});
    c.Pen.Color = FillColor;
    shifted(0);
    c.Pen.Color = frameColor;
    shifted(d);
  } else {
    line(x1, y1, x2, y2);
  }
}

// Draws corner marks while designing, then the sides named in FrameTyp, then the diagonals. It
// works on device coordinates and so belongs between BeginDraw and EndDraw.
void TvrView::DrawFrame() {
  auto& e = Engine();
  if (e.DrawingDisabled || !Canvas) return;
  // When printing, an object without side lines ends here, before the diagonals are reached.
  if (e.DocMode == dmPrinting && (FrameTyp & frAll) == 0) return;
  TCanvas& c = *Canvas;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Pen.Style = TPenStyle::psSolid;
  if (e.DocMode == dmDesigning && Width > 0 && Height > 0) {
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    const int64_t L = Left, T = Top, W = Width, H = Height;
    // Each row holds a starting point and the step from it to the end point, two short strokes for
    // each corner.
    const int64_t marks[8][4] = {{L, T + 3, 0, -3},     {L, T, 4, 0},     {L, T + H - 3, 0, 3},
                                 {L, T + H, 4, 0},      {L + W - 3, T, 3, 0}, {L + W, T, 0, 4},
                                 {L + W - 3, T + H, 3, 0}, {L + W, T + H, 0, -4}};
    for (const auto& m : marks) {
      c.MoveTo(ClampToInt(m[0]), ClampToInt(m[1]));
      c.LineTo(ClampToInt(m[0] + m[2]), ClampToInt(m[1] + m[3]));
    }
  }
  // Set only now, because the corner marks use a thin black pen of their own.
  c.Pen.Color = FrameColor;
  c.Pen.Width = RoundToEven(FrameWidth);
  // Only numbers up to fsDashDotDot are valid pen styles. A double frame, or an unknown number
  // from a record, keeps the solid pen set above.
  if (FrameStyle != fsDouble && FrameStyle <= fsDashDotDot) c.Pen.Style = static_cast<TPenStyle>(FrameStyle);
  const int L = Left, T = Top, R = DeviceRight(), B = DeviceBottom();
  if (FrameTyp & frRight) DrawFrameLine(R, T, R, B);
  if (FrameTyp & frLeft) DrawFrameLine(L, T, L, B);
  if (FrameTyp & frBottom) DrawFrameLine(L, B, R, B);
  if (FrameTyp & frTop) DrawFrameLine(L, T, R, T);
  // Halving the distance in 64 bits avoids the overflow that R - L could cause in int: L = 10 and
  // R = 31 give 20.
  const int xm = ClampToInt(L + (int64_t{R} - L) / 2), ym = ClampToInt(T + (int64_t{B} - T) / 2);
  // Styles 1 to 3 start from the top left corner: the diagonal, two lines to the middles of the
  // bottom and right sides, or all three. Styles 4 to 6 are their mirror images, meeting in the
  // top right corner.
  switch (FrameAngStyle) {
    case 1: DrawFrameLine(L, T, R, B); break;
    case 2: DrawFrameLine(L, T, xm, B); DrawFrameLine(L, T, R, ym); break;
    case 3: DrawFrameLine(L, T, R, B); DrawFrameLine(L, T, xm, B); DrawFrameLine(L, T, R, ym); break;
    case 4: DrawFrameLine(L, B, R, T); break;
    case 5: DrawFrameLine(L, ym, R, T); DrawFrameLine(xm, B, R, T); break;
    case 6: DrawFrameLine(L, B, R, T); DrawFrameLine(L, ym, R, T); DrawFrameLine(xm, B, R, T); break;
    default: break;
  }
}

// Gives the area the object can touch, including the part of the frame outside its rectangle. For
// a plain frame of width 3 that is a = 2 at the left and top and b = 1 at the right and bottom,
// the complement of the inner parts in BeginDraw. A double frame reaches one whole width further.
TRegion TvrView::GetClipRegion(bool grow) {
  const double w = FrameWidth;
  int a, b;
  if (FrameStyle == fsDouble) {
    a = RoundToEven(w * 1.5);
    b = RoundToEven((w - 1) / 2 + w);
  } else {
    a = RoundToEven(w / 2);
    b = RoundToEven((w - 1) / 2);
  }
  // Ten extra units on each side when the caller asks for a margin.
  const int64_t grown = grow ? 10 : 0;
  const TRect r{ClampToInt(int64_t{Left} - ((FrameTyp & frLeft) ? a : 0) - grown),
                ClampToInt(int64_t{Top} - ((FrameTyp & frTop) ? a : 0) - grown),
                ClampToInt(int64_t{Left} + Width + 1 + ((FrameTyp & frRight) ? b : 0) + grown),
                ClampToInt(int64_t{Top} + Height + 1 + ((FrameTyp & frBottom) ? b : 0) + grown)};
  return TRegion(r);
}

// ---- band alignment ----------------------------------------------------------

namespace {

// The last band object of the page whose rectangle holds the point, edges
// included.
TvrView* FindParentBandView(TReportObjectList& objs, int x, int y) {
  TvrView* found = nullptr;
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* b = objs[i];
    if (b && b->ObjectType == gtBand && x >= b->Left && x <= int64_t{b->Left} + b->Width && y >= b->Top &&
        y <= int64_t{b->Top} + b->Height)
      found = b;
  }
  return found;
}

}  // namespace

// Moves or resizes the object according to BandAlign, in page units, so it has to run before
// BeginDraw scales the coordinates. Results depend on where the neighbours stand at this moment,
// so the order in which a page's objects are aligned matters.
void TvrView::ApplyBandAlign(TCanvas* canvas) {
  Canvas = canvas;
  auto& e = Engine();
  // Set before the early return, so the current object is known even when nothing is aligned.
  e.CurView = this;
  auto& links = Engine();
  const bool designing = e.DocMode == dmDesigning;
  TvrPageLink* page = designing ? (links.DesignerPageLink ? links.DesignerPageLink : links.PageLink) : links.PageLink;
  // A number above baRest, as a record may hold, is treated like no alignment.
  if (!page || BandAlign == baNone || BandAlign > baRest) return;
  const int LL = page->LeftLimit(), RL = page->RightLimit();
  TReportObjectList& objs = page->Objects();
  TvrBandLink* band = designing ? nullptr : links.BandLink;

  // Decides whether another object stands on the same line. An object of another band is compared
  // after taking off the current band's top: with Top 130 and the band at 100, it must stand at
  // 30. A stretched band also accepts an equal Top as it is.
  auto onRow = [&](TvrView* c) {
    int row = Top;
    if (band && c->ParentBand != band) row = ClampToInt(int64_t{Top} - band->Top());
    return c->Top == row || (band && c->Top == Top && band->Stretched());
  };
  // Finds the nearest object on the row with the given alignment on one side. The comparison is
  // strict, so an object with the same Left is no neighbour on either side.
  auto neighbour = [&](uint8_t align, bool left) -> TvrView* {
    TvrView* best = nullptr;
    for (int i = 0; i < objs.Count(); ++i) {
      TvrView* c = objs[i];
      if (!c || c == this || c->ObjectType == gtBand || c->BandAlign != align || !onRow(c)) continue;
      if (left ? c->Left < Left && (!best || c->Left > best->Left)
               : c->Left > Left && (!best || c->Left < best->Left))
        best = c;
    }
    return best;
  };

  switch (BandAlign) {
    case baLeft:
    case baRest: {
      TvrView* n = neighbour(baLeft, true);
      // Left-aligned objects line up one after another, the first of them at the page's left
      // limit.
      SetLeft(n ? ClampToInt(int64_t{n->Left} + n->Width) : LL);
      if (BandAlign == baRest) {
        TvrView* r = neighbour(baRight, false);
        // Left is already final here. With Left 60 and a right-aligned neighbour at 200 the width
        // becomes 140.
        SetWidth(ClampToInt(int64_t{r ? r->Left : RL} - Left));
      }
      break;
    }
    case baRight: {
      TvrView* n = neighbour(baRight, false);
      // One pixel is left free before a neighbour, none before the page limit.
      SetLeft(ClampToInt(n ? int64_t{n->Left} - Width - 1 : int64_t{RL} - Width));
      break;
    }
    // Limits 20 and 220 with Width 100 give 20 + 50 = 70. An object wider than the page sticks out
    // equally on both sides.
    case baCenter: SetLeft(ClampToInt(LL + (int64_t{RL} - LL - Width) / 2)); break;
    case baWidth:
      if (designing) {
        TvrView* b = FindParentBandView(objs, Left, Top);
        // For a band object FrameTyp holds the band's type and not frame lines.
        if (b && IsCrossBandType(b->FrameTyp)) {
          SetLeft(b->Left);
          SetWidth(b->Width);
        } else {
          SetLeft(LL);
          SetWidth(ClampToInt(int64_t{RL} - LL));
        }
      } else if (!links.BandLink) {
        // Only without a current band. Within one, PrintToStream sets the width, and only for a
        // cross band.
        SetLeft(LL);
        SetWidth(ClampToInt(int64_t{RL} - LL - 1));
      }
      break;
    case baBottom:
    case baTop:
      // While a report is built the band's final place and height are needed, so PrintToStream
      // handles these two cases then.
      if (designing) {
        if (TvrView* b = FindParentBandView(objs, Left, Top))
          SetTop(BandAlign == baBottom ? ClampToInt(int64_t{b->Top} + b->Height - Height) : b->Top);
      }
      break;
    default: break;
  }
}

// ---- printing ------------------------------------------------------------------

void TvrView::ExpandExpressions(AnsiString& text) {
  // Replaces each bracketed expression by its value, in place. Positions count from 1, as
  // FindBracketedExpression expects, hence the - 1 at every access to the string. Without a report
  // the text stays as it is.
  TvrReportLink* report = ReportLinkOf(Engine().CurReport);
  if (!report) return;
  int i = 1;
  for (;;) {
    while (i <= static_cast<int>(text.size()) && text[static_cast<size_t>(i - 1)] != '[') ++i;
    if (i > static_cast<int>(text.size())) return;
    int start = i, pos = i;
    AnsiString expr = FindBracketedExpression(text, start, pos);
    const bool found = start >= 1 && pos <= static_cast<int>(text.size()) &&
                       text[static_cast<size_t>(start - 1)] == '[' && text[static_cast<size_t>(pos - 1)] == ']';
    // A bracket without its partner ends the work, and the text after it stays unexpanded.
    if (!found) return;
    AnsiString value = report->CalcFormattedValue(expr);
    // In "a[x]b" start is 2 and pos is 4, so three characters from offset 1 are replaced; the
    // value 12 gives "a12b".
    text.replace(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start + 1), value);
    // Goes on behind the inserted value, so brackets inside a value are not evaluated again.
    i = start + static_cast<int>(value.size());
  }
}

// Writes what CreateViewByType needs to create the object again, so it must come before the record
// itself.
void TvrView::WriteObjectHeader(TStream& stream) {
  WriteByte(stream, ObjectType);
  if (ObjectType == gtAddIn) WriteString(stream, ClassName());
}

// Aligns the object, then runs the report's event and the object's script, and reports whether to
// print. Visibility is read last, because either of them may hide the object.
bool TvrView::PreparePrint() {
  auto& e = Engine();
  ApplyBandAlign(Canvas);
  // The event works on this copy, so the template's memo keeps its expressions for the next
  // record.
  EvaluatedText = Memo;
  if (TvrReportLink* report = ReportLinkOf(e.CurReport)) report->DoBeforePrint(EvaluatedText, this);
  if (e.GlobalInterpreter && Script.Count() > 0) e.GlobalInterpreter->DoScript(Script);
  return IsVisible();
}

void TvrView::PrintToStream(TStream& stream) {
  // A hidden object writes nothing at all, but its event and script have run by then.
  if (!PreparePrint()) return;
  // The tag prints expanded; the template keeps its expressions, also when
  // an expression fails.
  TRestore<AnsiString> tag(Tag);
  if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
  // Uses the band's place and height as they are now, after any stretching, and must come before
  // the record is written.
  if (TvrBandLink* band = Engine().BandLink) {
    if (BandAlign == baBottom) SetTop(ClampToInt(int64_t{band->Top()} + band->Height() - Height));
    else if (BandAlign == baTop) SetTop(band->Top());
    else if (BandAlign == baWidth && IsCrossBandType(band->BandType())) SetWidth(band->Width());
  }
  WriteObjectHeader(stream);
  SaveToStream(stream);
}

void TvrView::ExportData() {
  if (TvrReportLink* r = ReportLinkOf(Engine().CurReport)) r->ExportData(this);
}

void TvrView::FillPopupMenu(TvrPopupMenu& menu) {
  menu.AddSeparator();
  menu.AddCheck(LoadLocaleStr(kTextStretched), (Flags & flStretched) != 0, true, [](bool checked) {
    // The change applies to the designer's selected objects and not to the view that filled the
    // menu; vrNoModify leaves out those locked against modification.
    ChangeSelectedViews(vrNoModify, [checked](TvrView& v) {
      if (checked) v.Flags |= flStretched;
      else v.Flags &= static_cast<uint16_t>(~flStretched);
    });
  });
}

// Applies one change to each selected object of the designer's page, skipping objects whose
// Restrictions include the given bit. Without a designer or its page nothing happens.
void TvrView::ChangeSelectedViews(uint16_t restriction, const std::function<void(TvrView&)>& change,
                                  bool notifyAfter) {
  TvrReportDesigner* d = Engine().CurDesigner;
  TvrPageLink* page = Engine().DesignerPageLink;
  if (!d || !page) return;
  // Called before the first object is touched, and even if none turns out to be selected, so the
  // designer sees the state before the change.
  d->BeforeChange();
  TReportObjectList& objs = page->Objects();
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* v = objs[i];
    if (v && v->Selected && !(v->Restrictions & restriction)) change(*v);
  }
  if (notifyAfter) d->AfterChange();
}

// ---- controls ------------------------------------------------------------------

TvrControl::TvrControl() {
  // The add-in type makes WriteObjectHeader store the class name, by which CreateViewByType finds
  // the control again.
  ObjectType = gtAddIn;
  FillColor = clBtnFace;
  FrameTyp = 0;
}

// Derived controls change their looks by overriding PaintControl. Alignment has to precede
// BeginDraw, and EndDraw restores the coordinates afterwards.
void TvrControl::Draw(TCanvas& canvas) {
  ApplyBandAlign(&canvas);
  BeginDraw();
  PaintControl();
  EndDraw();
}

void TvrControl::PaintControl() {
  if (!Canvas) return;
  Canvas->Brush.Style = TBrushStyle::bsSolid;
  Canvas->Brush.Color = clBtnFace;
  // The 1 is added in 64 bits, as Width and Height may already be the largest int.
  Canvas->FillRect(Bounds(Left, Top, ClampToInt(int64_t{Width} + 1), ClampToInt(int64_t{Height} + 1)));
}

TvrNonVisualControl::TvrNonVisualControl() {
  Width = 28;
  Height = 28;
}

void TvrNonVisualControl::Draw(TCanvas& canvas) {
  ApplyBandAlign(&canvas);
  BeginDraw();
  // Set at every drawing, so a fill color read from a record does not show.
  FillColor = clBtnFace;
  DrawBackground();
  PaintControl();
  EndDraw();
}

void TvrNonVisualControl::PaintControl() {
  if (!Canvas) return;
  // A raised edge: light top and left, dark bottom and right.
  TCanvas& c = *Canvas;
  const TRect& r = DrawRect;
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Width = 1;
  c.Pen.Color = clWhite;
  // The rectangle comes from the record: its last pixel may lie at INT_MIN.
  const int right = ClampToInt(int64_t{r.Right} - 1), bottom = ClampToInt(int64_t{r.Bottom} - 1);
  // One path around the rectangle: up the left side, along the top, and after the color change on
  // from the top right corner down and back, so the order of these calls matters.
  c.MoveTo(r.Left, bottom);
  c.LineTo(r.Left, r.Top);
  c.LineTo(right, r.Top);
  c.Pen.Color = clGray;
  c.LineTo(right, bottom);
  c.LineTo(r.Left, bottom);
}

Variant TvrStretcheable::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                    const Variant& p3) {
  Variant r = TvrView::CallMethod(methodName, p1, p2, p3);
  // CALCHEIGHT is tried only when the base classes gave no result, so a method of theirs with that
  // name would win.
  if (r.IsNull() && methodName == "CALCHEIGHT") r = Variant(CalcHeight());
  return r;
}

}  // namespace vr
