/*
 * Keeps one image for a page object, fills it from a file, a data field or a saved record, and
 * draws, saves and exports it. File, field and record input all decode into a local TPicture first
 * and assign it to Picture only on success; a decoding failure leaves Picture empty. Draw takes
 * its target from PictureRect, which depends on the flag bits that the constructor, the property
 * table and the menu set. SaveToStream and LoadFromStream must keep the same field order.
 */
#include "engine/TvrPictureView.h"

#include <cmath>

#include "engine/DataSetHelpers.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPropertyTable.h"
#include "platform/data/TDataSet.h"
#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"
#include "engine/TvrVariables.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {
constexpr int kTextEmptyPicture = 55228, kTextCenter = 55197, kTextKeepAspect = 55198;

void SetFlag(TvrView& v, uint16_t bit, bool on) {
  if (on) v.Flags |= bit;
  else v.Flags &= static_cast<uint16_t>(~bit);
}

// Kinds without a case of their own are recorded as bitmaps. LoadFromStream only tests for
// pkRecordNone; for the rest the image bytes alone go to the decoder.
uint8_t RecordKindOf(const TPicture& p) {
  switch (p.Kind()) {
    case TPictureKind::pkNone: return pkRecordNone;
    case TPictureKind::pkJpeg: return pkRecordJpeg;
    case TPictureKind::pkRecorded:
    case TPictureKind::pkEmf:
    case TPictureKind::pkWmf: return pkRecordMetafile;
    default: return pkRecordBitmap;
  }
}
}  // namespace


TvrPictureView::TvrPictureView() {
  ObjectType = gtPicture;
  BaseName = "Picture";
  Flags = pfStretched | pfKeepAspect;
  // The numbers must match the order of TvrBlobType, because the BlobType property stores a
  // script's integer as it comes.
  TvrVariables& c = NameState().ConstantsList;
  c.SetVariable("btBMP", 0);
  c.SetVariable("btJPG", 1);
  c.SetVariable("btICO", 2);
  c.SetVariable("btWMF", 3);
}

namespace {

TvrPictureView& Pic(TvrObject& o) { return static_cast<TvrPictureView&>(o); }

// The bit comes from the Arg of the property row, so one getter and setter pair serves Center and
// KeepAspect.
Variant GetPicFlag(TvrObject& o, int32_t bit) { return Variant((Pic(o).Flags & bit) != 0); }
void SetPicFlag(TvrObject& o, const Variant& v, int32_t bit) { SetFlag(Pic(o), static_cast<uint16_t>(bit), v.AsBoolean()); }

const TvrPropertyDef kPictureProperties[] = {
    // Scripts hand a picture over by its address (as an integer); a set
    // copies that picture.
    {.Name = "Picture", .PropType = ptEditor,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(&Pic(o).Picture)));
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       auto* other = reinterpret_cast<TPicture*>(static_cast<intptr_t>(v.AsInt64()));
       if (other && other != &Pic(o).Picture) Pic(o).Picture = *other;
     },
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::Picture>(), true);
       return true;
     }},
    // The value is the view's.
    {.Name = "Stretched", .PropType = ptBoolean,
     .List = [](TvrObject& o, TvrPropListing&) { return o.FindProperty("Stretched") == nullptr; }},
    {.Name = "Center", .PropType = ptBoolean, .Get = GetPicFlag, .Set = SetPicFlag, .Arg = pfCenter},
    {.Name = "KeepAspect", .PropType = ptBoolean, .Get = GetPicFlag, .Set = SetPicFlag, .Arg = pfKeepAspect},
    // The value is the view's.
    {.Name = "DataField", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataField>(), true);
       return true;
     }},
    {.Name = "BlobType", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Pic(o).BlobType)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Pic(o).BlobType = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "btBMP;btJPG;btICO;btWMF"},
};

}  // namespace

const TvrPropertyTable TvrPictureView::Properties =
    MakePropertyTable("TvrPictureView", &TvrView::Properties, kPictureProperties);

Variant TvrPictureView::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                   const Variant& p3) {
  // The base class runs for every method name and supplies the result; LOADFROMFILE only adds its
  // effect on Picture.
  Variant r = TvrView::CallMethod(methodName, p1, p2, p3);
  if (UpperCase(methodName) == "LOADFROMFILE") {
    AnsiString file;
    // p1 is the argument's text, so it needs evaluating to become a file name. This stands outside
    // the try: an error in the expression reaches the caller, while a file that fails to load just
    // empties the picture.
    if (TvrParser* parser = Engine().GlobalParser) file = parser->Calculate(p1.AsString()).AsString();
    else file = p1.AsString();
    try {
      if (!file.empty() && FileExists(file)) {
        TPicture p;
        p.LoadFromBytes(ReadFileBytes(file));
        Picture = p;
      } else {
        Picture.Clear();
      }
    } catch (const Exception&) {
      Picture.Clear();
    }
  }
  return r;
}

void TvrPictureView::LoadFromBlob(const Variant& field) {
  // Clearing here keeps the image of an earlier field value from staying on view when the next
  // value is empty.
  if (field.IsNullOrEmpty()) {
    Picture.Clear();
    return;
  }
  try {
    TPicture p;
    p.LoadFromBytes(field.AsString());
    Picture = p;
  } catch (const Exception&) {
    Picture.Clear();
  }
}

void TvrPictureView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  WriteByte(s, RecordKindOf(Picture));
  WriteByte(s, BlobType);
  // The end position is known only after the image is written, so a zero holds its place and is
  // overwritten later. It is an absolute stream position: a field at 100 followed by 500 image
  // bytes stores 604, and an empty picture stores 104.
  const int64_t at = s.Position();
  WriteInteger(s, 0);
  if (!Picture.Empty()) Picture.SaveToStream(s);
  const int64_t end = s.Position();
  s.SetPosition(at);
  WriteInteger(s, static_cast<int32_t>(end));
  // Without this seek the next write would land on the image bytes.
  s.SetPosition(end);
}

void TvrPictureView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  const uint8_t kind = ReadByte(s);
  // Format 1 with subformat 0 gives 10 and has no blob type byte; subformat 1 gives 11 and has
  // one. Without the byte BlobType keeps its present value.
  if (RecordFormat * 10 + RecordSubFormat > kPictureBlobTypeVersion) BlobType = ReadByte(s);
  const int64_t start = s.Position();
  const int32_t end = ReadInteger(s);
  // The end lies after its own field and inside the stream; anything else
  // is a damaged record.
  if (end < start + 4 || end > s.Size())
    throw EReadError(Utf8ToCp936("Picture record end out of range"));
  // Comes after the range check, so a damaged record throws with the old picture intact, while an
  // empty or undecodable one leaves none.
  Picture.Clear();
  const int64_t n = end - s.Position();
  if (kind != pkRecordNone && n > 0) {
    std::string bytes(static_cast<size_t>(n), '\0');
    s.ReadBuffer(bytes.data(), bytes.size());
    TPicture p;
    try {
      p.LoadFromBytes(std::move(bytes));
      Picture = p;
    } catch (const Exception&) {
      // A picture of a kind this system cannot decode reads as empty.
    }
  }
  // Skips bytes left unread when the kind is pkRecordNone but the record still has a body.
  s.SetPosition(end);
}

TRect TvrPictureView::PictureRect() const {
  const int pw = Picture.Width(), ph = Picture.Height();
  TRect r = DrawRect;
  const int dw = DrawRect.Right - DrawRect.Left, dh = DrawRect.Bottom - DrawRect.Top;
  if (!(Flags & pfStretched)) {
    r.Right = r.Left + static_cast<int>(std::lround(pw * ScaleX));
    r.Bottom = r.Top + static_cast<int>(std::lround(ph * ScaleY));
  } else if (Flags & pfKeepAspect) {
    // Avoids dividing by zero; a picture without a size gets the whole DrawRect.
    if (pw <= 0 || ph <= 0) return r;
    const double kx = static_cast<double>(Width) / pw, ky = static_cast<double>(Height) / ph;
    // The smaller factor wins so that both sides fit. A 200 by 100 picture in a 100 by 100 view
    // has factors 0.5 and 1, so it becomes 100 by 50.
    if (kx < ky)
      r.Bottom = r.Top + RoundToEven(ph * kx);
    else
      r.Right = r.Left + RoundToEven(pw * ky);
  } else {
    return r;
  }
  if (Flags & pfCenter) {
    // In that example my is 25. An unstretched picture larger than the view gets negative margins
    // and overhangs both sides equally.
    const int mx = (dw - (r.Right - r.Left)) / 2, my = (dh - (r.Bottom - r.Top)) / 2;
    r = {r.Left + mx, r.Top + my, r.Right + mx, r.Bottom + my};
  }
  return r;
}

void TvrPictureView::Draw(TCanvas& canvas) {
  // Stored first because the background and frame steps take no canvas argument. The frame is
  // drawn after the picture so that the picture does not cover it.
  Canvas = &canvas;
  BeginDraw();
  DrawBackground();
  const TGraphic* g = Picture.Graphic();
  if (!g || Picture.Empty()) {
    if (Engine().DocMode == dmDesigning) {
      canvas.Font = ObjectCaptionFont();
      canvas.Brush.Style = TBrushStyle::bsClear;
      canvas.TextOut(Left + 20, Top + 3, LoadLocaleStr(kTextEmptyPicture));
    }
  } else {
    canvas.StretchDraw(PictureRect(), *g);
  }
  DrawFrame();
  EndDraw();
}

void TvrPictureView::FillPopupMenu(TvrPopupMenu& menu) {
  TvrView::FillPopupMenu(menu);
  menu.AddCheck(LoadLocaleStr(kTextCenter), (Flags & pfCenter) != 0, true, [](bool on) {
    ChangeSelectedViews(vrNoModify, [on](TvrView& v) { SetFlag(v, pfCenter, on); });
  });
  const bool stretched = (Flags & pfStretched) != 0;
  // PictureRect ignores pfKeepAspect unless pfStretched is set, so the check mark needs both; the
  // stored bit itself is untouched.
  menu.AddCheck(LoadLocaleStr(kTextKeepAspect), stretched && (Flags & pfKeepAspect), stretched, [](bool on) {
    ChangeSelectedViews(vrNoModify, [on](TvrView& v) { SetFlag(v, pfKeepAspect, on); });
  });
}

void TvrPictureView::ShowEditor() {
  if (auto& hook = Editor<TvrEditorId::Picture>()) hook(this);
}

void TvrPictureView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  if (!Picture.Empty()) {
    // An attribute holds text, so the image is written to memory first and then turned into hex
    // digits.
    TMemoryStream m;
    Picture.SaveToStream(m);
    WriteLr3Attribute(s, "Picture.Propdata", StreamToHexText(m));
  }
  if (Memo.Count() > 0) WriteLr3DataFieldAttributes(Memo[0], s);
  // Flags are written only where they differ from the constructor's defaults, so changing those
  // defaults changes what a missing attribute means.
  if (!(Flags & pfStretched)) WriteLr3Attribute(s, "Stretched", "False");
  if (Flags & pfCenter) WriteLr3Attribute(s, "Center", "True");
  if (!(Flags & pfKeepAspect)) WriteLr3Attribute(s, "KeepAspectRatio", "False");
}

}  // namespace vr
