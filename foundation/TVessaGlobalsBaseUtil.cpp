// The globals base class and the installed interpreter maker.
#include "foundation/TVessaGlobalsBaseUtil.h"

namespace vr {

namespace {
const TGlobalsInterpreterMaker* g_maker = nullptr;
void DestroyNothing(TOstraInterpretator*) {}
}  // namespace

const TGlobalsInterpreterMaker* SetGlobalsInterpreterMaker(const TGlobalsInterpreterMaker* maker) {
  const TGlobalsInterpreterMaker* previous = g_maker;
  g_maker = maker;
  return previous;
}

TVessaGlobalsBaseUtil::TVessaGlobalsBaseUtil()
    : Interpreter_(g_maker ? g_maker->Create() : nullptr, g_maker ? g_maker->Destroy : DestroyNothing) {}

TVessaGlobalsBaseUtil::~TVessaGlobalsBaseUtil() = default;

}  // namespace vr
