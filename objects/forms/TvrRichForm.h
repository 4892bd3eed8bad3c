// TvrRichForm: the rich text object's editor, its members named after the
// dialog's components: a tool bar (open, save, undo, bold, italic,
// underline, alignment, font, expression, font name and size, help), a
// ruler of the paragraph's indents and the edit control RichEdit1. The
// editor shows the document through Qt's text document; the object's lines
// are always laid out by the report's own layout, never by Qt's.
//
// TvrOleForm: the OLE object's dialog: the object's presentation or
// placeholder, Insert (embeds a file as a package object), Edit (no
// application can be started here: it says so) and Close.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/graphics/TRichDocument.h"

class QComboBox;
class QFontComboBox;
class QLabel;
class QTextEdit;
class QToolButton;

namespace vr {

class TvrRichView;
class TvrOLEView;

class TvrRichForm : public QDialog {
 public:
  explicit TvrRichForm(QWidget* parent = nullptr);

  QToolButton *OpenButton, *SaveButton, *UndoButton, *BoldButton, *ItalicButton, *UnderlineButton;
  QToolButton *LeftAlign, *CenterAlign, *RightAlign, *SpeedButton1, *SpeedButton2, *HelpBtn;
  QFontComboBox* FontName;
  QComboBox* FontSize;
  QLabel* Ruler;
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
  bool updating_ = false;
  TRichDocument tables_;  // fonts, colours and pictures of the document shown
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
