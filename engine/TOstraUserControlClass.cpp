// Companion components of the user control and the query-condition object.
#include "engine/TOstraUserControlClass.h"

#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"

namespace vr {

namespace {
// Text id of the default condition caption.
constexpr int kTextWhereCaption = 1744;

TvrObject* FindReportObject(const AnsiString& name) {
  TvrReport* report = Engine().CurReport;
  return report && !name.empty() ? report->FindObject(name) : nullptr;
}
}  // namespace

TOstraSimpleWhereClass::TOstraSimpleWhereClass(TComponent* owner)
    : TOstraUserDataControlBaseClass(owner), WhereCaption(LoadLocaleStr(kTextWhereCaption)) {}

AnsiString TOstraSimpleWhereClass::UserControl() {
  if (!userControl_.empty() && !FindReportObject(userControl_)) userControl_.clear();
  return userControl_;
}

TComponent* TOstraSimpleWhereClass::GetUserControlView() {
  auto* view = dynamic_cast<TvrView*>(FindReportObject(UserControl()));
  return view ? view->WrappedComponent() : nullptr;
}

}  // namespace vr
