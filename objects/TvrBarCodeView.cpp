// TvrBarCodeView.
#include "objects/TvrBarCodeView.h"

#include <cmath>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrParser.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

// Draws the first memo line as a bar code and prints it with its expression resolved. Draw hands
// the settings to the barcode object, lets the symbol's length decide the size of the view,
// records bars and text in a metafile at unscaled size, then stretches that onto the canvas at the
// zoomed size. PrintToStream evaluates a first line that starts with a bracket and writes "0" for
// a failure, a value that Draw leaves out. Text that cannot be encoded as it stands, such as an
// unevaluated expression, is drawn as the sample text.
TvrBarCodeView::TvrBarCodeView() : barcode_(std::make_unique<TvrBarcode>()) {
  ObjectType = gtAddIn;
  BaseName = "Bar";
  Memo.Add(kBarcodeSampleText);
}

TvrBarCodeView::~TvrBarCodeView() = default;

namespace {
const TvrPropertyDef kBarCodeProperties[] = {
    {.Name = "Barcode", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* v = static_cast<TvrBarCodeView*>(&o);
       l.Editor = [v] { v->ShowEditor(); };
       return true;
     }},
    // The value is the view's.
    {.Name = "DataField", .PropType = ptEditor | ptOneObject | ptString,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataField>(), true);
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TvrBarCodeView::Properties =
    MakePropertyTable("TvrBarCodeView", &TvrView::Properties, kBarCodeProperties);

void TvrBarCodeView::ShowEditor() {
  // Nothing happens when no bar code editor has been registered.
  if (auto& hook = Editor<TvrEditorId::BarCode>()) hook(this);
}

// ---- record --------------------------------------------------------------------

void TvrBarCodeView::SaveToStream(TStream& s) {
  // The base part comes first, and LoadFromStream reads the fields back in this same order. The
  // reserved values are carried through so that a loaded record is written back with them
  // unchanged.
  TvrView::SaveToStream(s);
  WriteBool(s, CalcCheckSum);
  WriteBool(s, ShowText);
  WriteByte(s, Reserved1);
  WriteByte(s, BarType);
  WriteInteger(s, Reserved2);
  s.WriteF64(Zoom);
  s.WriteF64(Rotation);
}

void TvrBarCodeView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  CalcCheckSum = ReadBool(s);
  ShowText = ReadBool(s);
  Reserved1 = ReadByte(s);
  BarType = ReadByte(s);
  Reserved2 = ReadInteger(s);
  Zoom = s.ReadF64();
  Rotation = s.ReadF64();
}

void TvrBarCodeView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  // Only the first line is exported, since the drawing encodes no other.
  if (Memo.Count() > 0) WriteLr3Attribute(s, "Text", EscapeXmlText(Memo[0]));
  WriteLr3Attribute(s, "BarType", IntToStr(BarType));
  WriteLr3Attribute(s, "CalcCheckSum", CalcCheckSum ? "1" : "0");
  WriteLr3Attribute(s, "Rotation", FloatToStr(Rotation));
  WriteLr3Attribute(s, "ShowText", ShowText ? "1" : "0");
  WriteLr3Attribute(s, "Zoom", FloatToStr(Zoom));
  if (Memo.Count() > 0) WriteLr3DataFieldAttributes(Memo[0], s);
}

// ---- drawing -------------------------------------------------------------------

void TvrBarCodeView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  if (Width < 0 || Height < 0) return;
  // An empty first line has nothing to encode, also when lines follow.
  if (Memo.Count() > 0 && Memo[0].empty()) return;
  ApplyBandAlign(&canvas);
  EvaluatedText = Memo;
  AnsiString text = EvaluatedText.Count() > 0 ? EvaluatedText[0] : AnsiString();
  // The count is tested first so that text[0] is not read from an empty memo. A leading bracket
  // means the expression has not been evaluated, as while designing.
  if (EvaluatedText.Count() == 0 || text[0] == '[') text = kBarcodeSampleText;

  TvrBarcode& b = *barcode_;
  b.SetAngle(Rotation);
  b.SetRatio(2.0);
  b.SetModul(1);
  b.SetChecksum(CalcCheckSum);
  b.SetColor(FillColor == clNone ? clWhite : FillColor);
  b.SetTyp(static_cast<TvrBarcodeType>(BarType));
  double number = 0;
  // The range test has to come before the table lookup, because BarType is a plain byte from the
  // record. For a numeric type, a text such as "12A" does not parse as a number and gives way to
  // the sample.
  if (BarType < kBarcodeTypeCount && BarcodeTypeTable[BarType].Numeric && !TryStrToFloat(text, number))
    text = kBarcodeSampleText;
  b.SetText(text);

  // The object follows the symbol's length (times Zoom); the bar height is
  // the user's.
  const bool turned = Rotation == 90 || Rotation == 270;
  int finalWidth, finalHeight;
  if (turned) {
    // For a turned symbol the length runs down the page, so it sets the height and Zoom scales the
    // height alone.
    SetHeight(b.Width());
    finalWidth = Width;
    finalHeight = RoundToEven(Height * Zoom);
  } else {
    // The view takes the unscaled length for now, because the metafile is recorded at that size. A
    // symbol 95 long with Zoom 2 is recorded 95 wide and stretched to 190 at the end.
    SetWidth(b.Width());
    finalWidth = RoundToEven(Width * Zoom);
    finalHeight = Height;
  }
  if (Trim(b.Text()) == "0") return;  // a failed or zero value prints nothing

  // The bars get the side across the symbol, less the strip kept for the text when it is shown.
  const int bars = (turned ? Width : Height) - (ShowText ? kBarcodeTextRoom : 0);
  b.SetLeft(0);
  b.SetTop(0);
  b.SetHeight(bars);
  if (b.Typ() == bcCodePostNet && Rotation == 0) {
    // Bars stand on the bottom line, short bars too.
    b.SetTop(bars);
    // A negative height from a top at the bottom line makes the bars grow upwards, which gives
    // tall and short bars a common foot.
    b.SetHeight(-bars);
  } else if (Rotation == 180) {
    // Upside down, the text sits at the top, so the bars move down by the room left for it. At 270
    // degrees the text is on the left and the bars move right instead.
    b.SetTop(Height - bars);
  } else if (Rotation == 270) {
    b.SetLeft(Width - bars);
  }
  TMetafile symbol(Width, Height);
  {
    // The inner block matters: the metafile receives its recorded drawing when the canvas is
    // destroyed, which must happen before StretchDraw uses it.
    TMetafileCanvas mc(symbol);
    b.DrawSymbol(mc);
    if (ShowText) {
      TFont f;
      f.Name = kBarcodeTextFont;
      f.SetHeight(-kBarcodeTextHeight);
      f.Color = clBlack;
      f.Style = 0;
      // Font orientation counts tenths of a degree, so 90 degrees becomes 900.
      f.Orientation = RoundToEven(Rotation * 10);
      mc.Font = f;
      mc.Brush.Style = TBrushStyle::bsClear;
      const AnsiString shown = b.Text();
      const int tw = mc.TextWidth(shown);
      const int w = Width, h = Height;
      // The text is centred along the symbol: with w = 200 and tw = 60 it starts at 70. Turned
      // text starts at the end it is read from, so at 90 degrees with h = 200 it starts at y = 130
      // and runs up to 70.
      if (Rotation == 0) mc.TextOut((w - tw) / 2, h - kBarcodeTextHeight, shown);
      else if (Rotation == 90) mc.TextOut(w - kBarcodeTextHeight, h - (h - tw) / 2, shown);
      else if (Rotation == 180) mc.TextOut(w - (w - tw) / 2, kBarcodeTextHeight, shown);
      else mc.TextOut(kBarcodeTextHeight, (h - tw) / 2, shown);
    }
  }
  // The zoomed size is set only after recording, so that the stretch into DrawRect does the
  // scaling.
  SetWidth(finalWidth);
  SetHeight(finalHeight);
  BeginDraw();
  DrawBackground();
  canvas.StretchDraw(DrawRect, symbol);
  DrawFrame();
  EndDraw();
}

// ---- printing ------------------------------------------------------------------

void TvrBarCodeView::PrintToStream(TStream& stream) {
  // An object that is not to be printed writes nothing, not even a header.
  if (!PreparePrint()) return;
  TRestore<AnsiString> tag(Tag);  // printed expanded; the template keeps its expressions
  if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
  if (EvaluatedText.Count() > 0 && !EvaluatedText[0].empty() && EvaluatedText[0][0] == '[') {
    // The whole line is one expression; a failure leaves "0", which the
    // drawing leaves out.
    AnsiString value = "0";
    // The value starts as "0" so that a missing parser ends the same way as a failed expression.
    try {
      if (TvrParser* parser = Engine().GlobalParser) value = parser->Calculate(EvaluatedText[0]).AsString();
    } catch (const std::exception&) {
      value = "0";
    }
    EvaluatedText.SetString(0, value);
  }
  WriteObjectHeader(stream);
  SaveToStream(stream);
}

}  // namespace vr
