// TvrRichForm: the rich text object's editor, its members named after the
// dialog's components: a tool bar (open, save, undo, bold, italic,
// underline, alignment, bullets, font, expression, the font name and size
// boxes, help), a ruler whose three markers show and set the paragraph's
// first-line, left and right indents, and the edit control RichEdit1. The
// editor shows the document through Qt's text document (numbered
// paragraphs as its lists, table rows as its tables); the object's lines
// are always laid out by the report's own layout, never by Qt's.
//
// Ruler positions: a marker stands at indent x 4/3 + 2 pixels (indents in
// points: the first-line indent from the left edge, the left indent from
// the first-line indent, the right indent, with its 12-point gutter, from
// the ruler's right edge), and releasing a dragged marker sets the indent
// its position gives.
//
// TvrOleForm: the OLE object's dialog: the object's presentation or
// placeholder, Insert (embeds a file as a package object), Edit (no
// application can be started here: it says so) and Close.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/graphics/TRichDocument.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrRichView;
class TvrOLEView;
class TvrComboBox;
class TvrFontComboBox;

// The ruler's pixels per point, its markers' offset and the right gutter.
inline constexpr double kRulerAdjust = 4.0 / 3.0;
inline constexpr int kRulerOffset = 2;
inline constexpr int kRulerRightGutter = 12;  // points
// The hanging indent the bullets button gives a paragraph that has none.
inline constexpr int kBulletHang = 360;       // twips

// A marker of the ruler, dragged along it with the mouse; Position is the
// marker's hot spot (its centre) in the ruler's pixels.
class TvrIndentMarker : public QWidget {
 public:
  TvrIndentMarker(QWidget* ruler, bool pointsDown);
  int Position() const;
  void SetPosition(int x);
  std::function<void(TvrIndentMarker*)> OnReleased;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool down_;          // drawn pointing down (the first-line marker)
  int grab_ = -1;      // where the mouse took it, -1 when not dragging
};

class TvrRichForm : public QDialog {
 public:
  explicit TvrRichForm(QWidget* parent = nullptr);

  QToolButton *OpenButton, *SaveButton, *UndoButton, *BoldButton, *ItalicButton, *UnderlineButton;
  QToolButton *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton, *SpeedButton1, *SpeedButton2, *HelpBtn;
  TvrFontComboBox* FontName;
  TvrComboBox* FontSize;
  QLabel* Ruler;
  TvrIndentMarker *FirstInd, *LeftInd, *RightInd;
  QTextEdit* RichEdit1;
  QToolButton *CancBtn, *OkBtn;

  // The document shown, and the one the edit control holds now.
  void SetDocument(const TRichDocument& doc);
  TRichDocument Document() const;
  // Asks for an expression (the designer's dialog); empty on Cancel.
  std::function<AnsiString()> InsertExpression;
  // Loads an RTF (or text) file into the edit control; false with nothing
  // changed when it does not read.
  bool LoadFile(const AnsiString& path);
  // Saves the edit control: RTF, or plain text for a .txt name.
  bool SaveFile(const AnsiString& path);

 private:
  void Localize();
  void SelectionChanged();
  // The markers at the current paragraph's indents.
  void SetupRuler();
  // A marker was released: the indent it gives goes to the selected paragraphs.
  void MarkerReleased(TvrIndentMarker* marker);
  void ToggleBullets();
  bool updating_ = false;
  // Fonts, colours, pictures and rows of the document shown, and the
  // numberings it gave (a list block keeps its own while the list's style
  // is unchanged).
  TRichDocument tables_;
  std::vector<TRichNumbering> numberings_;

 public:
  // The paragraph indents (twips) of a block as the editor shows them.
  static void BlockIndents(const QTextBlock& block, int& left, int& first, int& right);
};

bool ShowRichEditor(TvrRichView& view);

class TvrOleForm : public QDialog {
 public:
  explicit TvrOleForm(QWidget* parent = nullptr);
  QLabel* OleContainer1;
  QToolButton *Button1, *Button2, *Button4;
  std::string Container;  // the container form being edited
  // Embeds a file as a package object; false when it cannot be read.
  bool InsertFile(const AnsiString& path);
  void ShowObject();
};

bool ShowOleEditor(TvrOLEView& view);

}  // namespace vr
