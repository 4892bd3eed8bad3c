// TComponent: objects with an owner and a name.
//
// An owner frees the components it owns when it is destroyed (last created
// first). Names are unique among the components of one owner and compare
// without regard to ASCII case. A component destroyed before its owner takes
// itself out of the owner's list, and every component that asked for a free
// notification hears of it through Notification(opRemove).
//
// Forms and data modules are the top-level containers that the global
// component lookup (FindGlobalComponent) knows by name.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  VR_CLASS_NAME(TComponent)
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  // Raises EComponentError when another component of the owner has the name.
  virtual void SetName(const AnsiString& name);
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  const std::vector<TComponent*>& ComponentList() const { return components_; }
  // The owned component of that name (ASCII case ignored), or nothing.
  TComponent* FindComponent(std::string_view name) const;
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  // Frees every owned component.
  void DestroyComponents();
  void FreeNotification(TComponent* c);
  void RemoveFreeNotification(TComponent* c);

  intptr_t Tag = 0;

 protected:
  virtual void Notification(TComponent* c, TOperation op);

 private:
  TComponent* owner_ = nullptr;
  AnsiString name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  bool destroying_ = false;
};

// Registers a top-level container (a form or data module) for the global
// lookup of the current engine context; a container unregisters itself in
// its destructor through UnregisterGlobalComponent.
void RegisterGlobalComponent(TComponent* c);
void UnregisterGlobalComponent(TComponent* c);
// The current context's registered container of that name (ASCII case
// ignored), or nothing.
TComponent* FindGlobalComponent(std::string_view name);
// The current context's registered containers.
const std::vector<TComponent*>& GlobalComponents();

// A data module: a top-level container of non-visual components.
class TDataModule : public TComponent {
 public:
  VR_CLASS_NAME(TDataModule)
  explicit TDataModule(TComponent* owner = nullptr);
  ~TDataModule() override;
};

}  // namespace vr
