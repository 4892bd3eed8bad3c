// TVessaGlobalsBaseUtil: the base of every program's globals object, the one
// object through which a program hands its settings and shared services to
// the libraries it loads (the designer's globals, the viewer's and the batch
// tool's).
//
// The owner creates one globals object at start, calls LoadGlobals, and at
// the end calls SaveGlobals and destroys it; descendants fill both in.
//
// The designer's globals own a script interpreter, with which the design
// forms compile every function body before accepting it; the viewer's and
// the batch tool's have none. This library does not know the engine, so a
// program that wants the interpreter installs its maker once at start, and
// every globals object created afterwards owns one.
#pragma once

#include <memory>

#include "platform/rtl/TObject.h"

namespace vr {

class TvrInterpretator;
// The globals' interpreter is the engine's script interpreter as it is.
using TOstraInterpretator = TvrInterpretator;

// How globals objects create and destroy their interpreter.
struct TGlobalsInterpreterMaker {
  TOstraInterpretator* (*Create)();
  void (*Destroy)(TOstraInterpretator*);
};
// Installs the maker (none: later globals objects have no interpreter) and
// gives the previous one.
const TGlobalsInterpreterMaker* SetGlobalsInterpreterMaker(const TGlobalsInterpreterMaker* maker);

class TVessaGlobalsBaseUtil : public TObject {
 public:
  VR_CLASS_NAME(TVessaGlobalsBaseUtil)
  TVessaGlobalsBaseUtil();
  ~TVessaGlobalsBaseUtil() override;
  TVessaGlobalsBaseUtil(const TVessaGlobalsBaseUtil&) = delete;
  TVessaGlobalsBaseUtil& operator=(const TVessaGlobalsBaseUtil&) = delete;

  // Read and write the settings; empty here.
  virtual void LoadGlobals() {}
  virtual void SaveGlobals() {}

  // Two references that descendants fill (not owned; none at creation). In
  // the designer's globals the second is the database-tools object that the
  // design forms put there while their pickers are open.
  TObject* UserObject = nullptr;
  TObject* DataBaseTools = nullptr;

  // The script interpreter, owned; none where no maker was installed.
  TOstraInterpretator* Interpreter() const { return Interpreter_.get(); }

 private:
  std::unique_ptr<TOstraInterpretator, void (*)(TOstraInterpretator*)> Interpreter_;
};

}  // namespace vr
