// The small pictures of the code editors: the glyphs of their tool buttons
// and of the rows of the pickers' lists, drawn once in code. Button glyphs
// are 16 x 16 on the speed buttons' transparent colour (olive); list glyphs
// are 18 x 16 with a transparent background.
#pragma once

#include <QImage>

namespace vr {

enum class TEditorGlyph {
  InsertExpression, InsertField, Cut, Copy, Paste, WordWrap, Script, Cancel, Ok,  // buttons
  DataSet, Field, Category, Variable, Function                                    // list rows
};

const QImage& EditorGlyph(TEditorGlyph kind);

}  // namespace vr
