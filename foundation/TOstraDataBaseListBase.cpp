// The connection list's base: the free notifications of its connections.
#include "foundation/TOstraDataBaseListBase.h"

#include <algorithm>

#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLParser2.h"

namespace vr {

TOstraDataBaseListBase::TOstraDataBaseListBase() = default;

TOstraDataBaseListBase::~TOstraDataBaseListBase() {
  for (TOstraDataBase* c : Connections) RemoveFreeNotification(c);
}

void TOstraDataBaseListBase::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op != TOperation::opRemove) return;
  // A connection freed by its owner (or anyone): no longer ours to touch.
  Connections.erase(std::remove(Connections.begin(), Connections.end(), c), Connections.end());
  if (Current == c) Current = nullptr;
}

}  // namespace vr
