// TPdfPage: the page's coordinate system, colour caches and word list.
#include "output/TPdfPage.h"

#include "output/TPdfContext.h"
#include "output/TFontManager.h"
#include "output/TPdfWord.h"
#include "output/TPdfWordState.h"
#include "platform/graphics/Graphics.h"

namespace vr {

TPdfPage::TPdfPage(int width, int height) : Width(width), Height(height) {
  AppendFormat("1 0 0 -1 0 %d cm", height);
}

TPdfPage::~TPdfPage() = default;

void TPdfPage::SetFillColor(int32_t color) {
  color = ColorToRGB(color);
  if (color == LastFill) return;
  AppendFormat(" %1.3f %1.3f %1.3f rg", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastFill = color;
}

void TPdfPage::SetStrokeColor(int32_t color) {
  color = ColorToRGB(color);
  if (color == LastStroke) return;
  AppendFormat(" %1.3f %1.3f %1.3f RG", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastStroke = color;
}

void TPdfPage::AddWord(const std::u16string& text, int x, int y) {
  TFontManager& fonts = PdfFontManager();
  auto word = std::make_unique<TPdfWord>();
  word->Text = text;
  word->Font = fonts.Current();
  word->Size = Context->FontSize;
  word->Width = fonts.TextWidth(text);
  word->Color = Context->TextColor;
  word->X = x;
  word->Y = y;
  word->Ascent = Context->TextAscent();
  Words.push_back(std::move(word));
}

void TPdfPage::AddWordState(const AnsiString& text) { Words.push_back(std::make_unique<TPdfWordState>(text)); }

}  // namespace vr
