// TPdfObject: the scalar objects of the PDF writer (names, numbers,
// Booleans, strings) and the root of its arrays, dictionaries and streams.
//
// A document is built in memory as a graph of these objects and written only
// when it is finished. Every object belongs to the document context that was
// current when it was made (TPdfContext); the context owns and frees them.
// Containers only refer to their members. Make objects with PdfNew<T>(...),
// which hands the new object to the default context.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TPdfContext;

// One entry of a typed value list (the argument lists of the array and
// dictionary constructors). The kind codes appear in error messages.
struct TPdfValue {
  static constexpr int kInteger = 0;
  static constexpr int kBoolean = 1;  // not accepted by any list
  static constexpr int kChar = 2;
  static constexpr int kReal = 3;
  static constexpr int kObject = 7;
  static constexpr int kText = 11;

  TPdfValue(int v) : Kind(kInteger), Int(v) {}
  TPdfValue(bool v) : Kind(kBoolean), Int(v) {}
  TPdfValue(char v) : Kind(kChar), Text(1, v) {}
  TPdfValue(double v) : Kind(kReal), Real(v) {}
  TPdfValue(class TPdfObject* v) : Kind(kObject), Object(v) {}
  TPdfValue(const char* v) : Kind(kText), Text(v) {}
  TPdfValue(AnsiString v) : Kind(kText), Text(std::move(v)) {}

  int Kind;
  int Int = 0;
  double Real = 0;
  class TPdfObject* Object = nullptr;
  AnsiString Text;
};
using TPdfValues = std::initializer_list<TPdfValue>;

// The written form of a real: shortest decimal text of up to 15 significant
// digits, '.' as separator, never an exponent.
AnsiString PdfReal(double v);
// Raises the writer's internal error: "Internal error: " + detail.
[[noreturn]] void PdfInternalError(const AnsiString& detail);

class TPdfObject : public TObject {
 public:
  VR_CLASS_NAME(TPdfObject)
  // Empty object of the default context; raises an internal error when
  // there is no default context.
  TPdfObject();
  // A string when text begins with "(", a Boolean for true/false, else a name.
  explicit TPdfObject(const AnsiString& text);
  explicit TPdfObject(const char* text) : TPdfObject(AnsiString(text)) {}
  explicit TPdfObject(int value);
  explicit TPdfObject(double value);
  TPdfObject(const TPdfObject&) = delete;
  TPdfObject& operator=(const TPdfObject&) = delete;

  // What a container writes where the object is used.
  virtual void Write();
  // The object's own text.
  virtual void WriteBody();
  // The object number as text, numbering the object on first use.
  AnsiString GetNumber();
  void WriteReference();

  TPdfContext* Context;          // the document the object belongs to
  AnsiString Value;              // written form of a scalar; empty for containers
  int Number = 0;                // object number; 0 = not numbered
  TPdfObject* Parent = nullptr;  // container that last received the object

 protected:
  void WriteString();
};

// Makes an object in the default context, which owns it from then on.
template <class T, class... Args>
T* PdfNew(Args&&... args);

}  // namespace vr

#include "output/pdf/TPdfContext.h"

namespace vr {
template <class T, class... Args>
T* PdfNew(Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = object.get();
  raw->Context->Adopt(std::move(object));
  return raw;
}
}  // namespace vr
