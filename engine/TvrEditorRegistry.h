// The editor registry: the one place where the designer puts the editors
// that report objects, their property rows and their menus call. Each
// editor has an id (TvrEditorId); the id fixes the editor's arguments
// (TvrEditorFunction). In the viewer and batch builds nothing is registered,
// so every editor is empty and each call is skipped.
//
// Editors are added through a registration object (TvrEditorRegistration):
// whoever registers keeps it, and when it goes every editor it added goes
// with it. An editor added over another one covers it while the later
// registration lives; the covered one comes back when it goes. So the
// design library's binding returns one registration, and its release takes
// the library's editors and designer class out of the engine; a test that
// stands in for an editor holds a registration for the test's length.
//
// Process-wide, like the kinds of objects: the designer registers at
// start-up, on its window thread, and every engine context sees the same
// editors. A caller may keep the reference that Editor() answers: the slot
// stays where it is and always holds the editor registered last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;
class TStringList;
struct TvrDesignerClass;

enum class TvrEditorId : uint8_t {
  // Editors of one object (the object, or none for the one selected on the
  // designer's current page); each edits modally and changes the object
  // only on OK.
  Memo,             // the text and script editor ("Memo", ShowEditor)
  Tag,              // "Tag"
  Restrictions,     // "Restrictions"
  Font,             // "Font"
  Highlight,        // "Highlight"
  ReportLink,       // "ReportLink"
  SubmitInfo,       // "SubmitInfo"
  Picture,          // the picture object's "Picture" and ShowEditor
  DataField,        // the data-field reference ("DataField")
  DataSource,       // a data band's "DataSource"
  CrossDataSource,  // a cross-tab data band's "DataSource"
  GroupCondition,   // a group header's "Condition"
  RoundRect,        // the rounded rectangle's dialog
  BarCode,          // the barcode object's dialog
  Chart,            // the data-bound chart's editor
  ChartView,        // the batch tool's chart object's dialog
  Rich,             // the rich text object's editor
  Ole,              // the OLE object's dialog
  GridTable,        // the grid-table object's grid editor
  Cross,            // the cross-tab object's dialog
  CrossDictionary,  // the cross-tab's caption dictionary
  // Editors with arguments of their own (TvrEditorTraits below).
  Lines,            // the lines editor dialog
  DataLinkFile,     // the data-link file chooser ("*.udl")
  DataSet,          // a database object's "Fields", "MasterFields", "Params"
  Sql,              // a database query object's SQL
  UserControl,      // a user control's "UserFields", a query condition's "Wheres", "OrderBys"
  PageScript,       // a page's script
  Count_
};
inline constexpr size_t kEditorIdCount = static_cast<size_t>(TvrEditorId::Count_);

// The arguments of an editor: by default the object it edits.
template <TvrEditorId Id>
struct TvrEditorTraits {
  using Function = std::function<void(TvrView* view)>;
};
// Edits the text (lines separated by CR LF); true on OK.
template <>
struct TvrEditorTraits<TvrEditorId::Lines> {
  using Function = std::function<bool(AnsiString& text)>;
};
// True and the chosen path on OK.
template <>
struct TvrEditorTraits<TvrEditorId::DataLinkFile> {
  using Function = std::function<bool(AnsiString& path)>;
};
// True when the object was changed.
template <>
struct TvrEditorTraits<TvrEditorId::DataSet> {
  using Function = std::function<bool(TvrView* view, const AnsiString& property)>;
};
// Edits the SQL text (lines separated by CR LF); true on OK.
template <>
struct TvrEditorTraits<TvrEditorId::Sql> {
  using Function = std::function<bool(TvrView* view, AnsiString& sql)>;
};
// True when the object was changed.
template <>
struct TvrEditorTraits<TvrEditorId::UserControl> {
  using Function = std::function<bool(TvrView* view, const AnsiString& property)>;
};
// Edits the script's lines in place.
template <>
struct TvrEditorTraits<TvrEditorId::PageScript> {
  using Function = std::function<void(TStringList& script)>;
};

template <TvrEditorId Id>
using TvrEditorFunction = typename TvrEditorTraits<Id>::Function;
using TvrViewEditorHook = std::function<void(TvrView* view)>;

namespace editor_detail {

// One id's editors: the one in force and those it covers, each with the
// registration that added it.
template <class F>
struct TSlot {
  F Current;                   // what callers run; stays at this address
  const void* Owner = nullptr;  // the registration that added Current
  std::vector<std::pair<const void*, F>> Covered;  // oldest first
};

template <class Ids>
struct TSlots;
template <size_t... I>
struct TSlots<std::index_sequence<I...>> {
  using Type = std::tuple<TSlot<TvrEditorFunction<static_cast<TvrEditorId>(I)>>...>;
};
using TAllSlots = TSlots<std::make_index_sequence<kEditorIdCount>>::Type;

// The process's slots.
TAllSlots& Slots();

template <TvrEditorId Id>
auto& SlotOf() {
  return std::get<static_cast<size_t>(Id)>(Slots());
}

template <class F>
void AddTo(TSlot<F>& slot, const void* owner, F editor) {
  if (slot.Owner || slot.Current) slot.Covered.emplace_back(slot.Owner, std::move(slot.Current));
  slot.Current = std::move(editor);
  slot.Owner = owner;
}

// Takes out what `owner` added last to the slot.
template <class F>
void RemoveFrom(TSlot<F>& slot, const void* owner) {
  if (slot.Owner == owner) {
    if (slot.Covered.empty()) {
      slot.Current = F{};
      slot.Owner = nullptr;
    } else {
      slot.Current = std::move(slot.Covered.back().second);
      slot.Owner = slot.Covered.back().first;
      slot.Covered.pop_back();
    }
    return;
  }
  for (size_t i = slot.Covered.size(); i-- > 0;)
    if (slot.Covered[i].first == owner) {
      slot.Covered.erase(slot.Covered.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

template <TvrEditorId Id>
void Remove(const void* owner) {
  RemoveFrom(SlotOf<Id>(), owner);
}

}  // namespace editor_detail

// The editor registered under Id; empty when there is none.
template <TvrEditorId Id>
const TvrEditorFunction<Id>& Editor() {
  return editor_detail::SlotOf<Id>().Current;
}

// What one registrar put into the registry; destroying it takes all of it
// out again, the last added first.
class TvrEditorRegistration {
 public:
  // The slots are made first, so that a registration kept in a static
  // still finds them when it goes at the process's end.
  TvrEditorRegistration();
  ~TvrEditorRegistration();
  TvrEditorRegistration(const TvrEditorRegistration&) = delete;
  TvrEditorRegistration& operator=(const TvrEditorRegistration&) = delete;

  template <TvrEditorId Id>
  void Add(TvrEditorFunction<Id> editor) {
    editor_detail::AddTo(editor_detail::SlotOf<Id>(), this, std::move(editor));
    removers_.push_back(&editor_detail::Remove<Id>);
  }
  // The designer form class (DesignerClass(), engine/DesignerHooks.h).
  void SetDesignerClass(TvrDesignerClass designerClass);

 private:
  std::vector<void (*)(const void* owner)> removers_;
};

}  // namespace vr
