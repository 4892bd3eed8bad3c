// TvrGEditorForm: the editor of a picture object's picture. Image1 holds
// the picture being edited (its stored bytes kept: BMP, JPEG, PNG and the
// stored metafiles WMF and EMF as read; an icon, which pictures do not
// store as such, is kept as the bitmap Qt decodes from it); PB1, a paint
// box in a scroll box, shows it: a picture that fits is drawn at its own
// size, centred, a larger one is stretched over the whole box, and without
// one "[无]" is written across the box at y = 100.
//
// ShowEditor copies the view's picture in, runs the form and, on OK, runs
// the designer's BeforeChange and copies the picture back.
#pragma once

#include <functional>

#include "designer/tools/TvrTextEditorForm.h"
#include "platform/graphics/TPicture.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrGEditorForm;

// The paint box of the picture editor.
class TvrPictureBox : public QWidget {
 public:
  TvrPictureBox(TvrGEditorForm& form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TvrGEditorForm& form_;
};

class TvrGEditorForm : public TvrObjEditorForm {
 public:
  explicit TvrGEditorForm(QWidget* parent = nullptr);

  TPicture Image1;
  QScrollArea* ScrollBox1;
  TvrPictureBox* PB1;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel
  QPushButton* Button3;  // load
  QPushButton* Button4;  // clear

  // Asks for the picture file to load; false on Cancel. The platform's
  // open dialog unless a caller puts another in place.
  std::function<bool(AnsiString& fileName)> ChooseFile;

  // Raises an invalid-cast error, before anything shows, for a view that is
  // not a picture object.
  int ShowEditor(TvrView* view) override;
  void Button3Click();
  void Button4Click();
  // Loads a picture file into Image1; a file that does not read raises the
  // picture loader's error and leaves the picture as it was.
  void LoadPicture(const AnsiString& fileName);
  // Puts the clipboard's picture into Image1 (nothing when it holds none).
  void PastePicture();
  // Where PB1 draws a picture of that size into a box of that size.
  static QRect PictureRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// The filter of the picture open dialog.
AnsiString PictureFileFilter();
// A picture from a file's bytes: the stored kinds as they are, an icon (or
// anything else Qt decodes) as its bitmap; raises EInvalidGraphic otherwise.
void LoadPictureBytes(TPicture& picture, std::string bytes);
// A bitmap from a Qt image, and back.
void QImageToBitmap(const QImage& image, TBitmap& bitmap);
QImage BitmapToQImage(const TBitmap& bitmap);

}  // namespace vr
