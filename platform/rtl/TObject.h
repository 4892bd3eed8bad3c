// TObject: the root of the classes that the engine keeps in lists and
// registries and names by class (registries compare class names exactly).
#pragma once

namespace vr {

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as stored in templates and compared by the registries.
  virtual const char* ClassName() const { return "TObject"; }
};

// Declares ClassName() for a class; use inside the class body.
#define VR_CLASS_NAME(Name)                                        \
  static constexpr const char* StaticClassName() { return #Name; } \
  const char* ClassName() const override { return #Name; }

// A class reference (the class library's metaclass): the class name and a
// creator of fresh instances through the default constructor.
template <class Base>
struct TClassRef {
  const char* Name;
  Base* (*Create)();
};

// The one class reference of class T, seen as a class of Base.
template <class T, class Base>
const TClassRef<Base>* ClassOf() {
  static const TClassRef<Base> ref{T::StaticClassName(), []() -> Base* { return new T(); }};
  return &ref;
}

}  // namespace vr
