// Helpers for the components that report objects keep on the engine's
// dialog host form (connections, data sets, data sources): naming them
// after their object, finding them by name, and the name a property shows
// for one.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/TComponent.h"

namespace vr {

class TDataSet;
class TDataSource;
class TStringList;

// The parts an object keeps on the dialog host form: freed with the object
// (last added first), and let go of when the host form frees one first (the
// engine stopped while a report was still loaded).
class TvrHostParts : public TComponent {
 public:
  TvrHostParts() = default;
  ~TvrHostParts() override;
  template <class T>
  T* Add(std::unique_ptr<T> part) {
    T* p = part.release();
    parts_.push_back(p);
    p->FreeNotification(this);
    return p;
  }

 protected:
  void Notification(TComponent* c, TOperation op) override;

 private:
  std::vector<TComponent*> parts_;
};

// Names a part; a name that another component of the same owner already
// bears (a second report loaded with the same object names) leaves the
// part unnamed instead of failing the load.
void NameDialogHostPart(TComponent& part, const AnsiString& name);
// The component of that name: on the dialog host form, or a qualified
// "Form.Name" through the engine's component lookup. Nothing when absent.
TComponent* FindDialogHostComponent(const AnsiString& name);
// The name a property shows for a component: qualified by its form's name
// and a point when it does not belong to the dialog host form.
AnsiString DialogHostName(const TComponent* c);
// The first data source (on the dialog host form, then in the global
// containers) whose data set is `ds`; nothing when there is none.
TDataSource* FindSourceOf(TDataSet* ds);
// The names of an enumeration property: each followed by ';'.
AnsiString EnumNameList(const TStringList& names);
// The sorted names of the data sets on the dialog host form, without
// `except`.
void HostDataSetNames(TStringList& names, const TComponent* except = nullptr);

}  // namespace vr
