// The function picker.
#include "designer/dialogs/TvrFuncForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/CodeEditorTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Lets the user browse the installed functions by category and read how the chosen one is called.
// Control runs one way: a new tree node calls ListFunctions, which refills the list and calls
// ShowFunction, while a new list row calls ShowFunction alone. ShowFunction keeps the two halves
// of the description text in syntax_ and description_, which the accessors hand out.
constexpr int kCategoryRole = Qt::UserRole;  // a node's category (empty: all)
}

TvrFuncForm::TvrFuncForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrFuncForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextFunctionsCaption)));
  resize(480, 360);
  Tree1 = new QTreeWidget(this);
  Tree1->setObjectName("Tree1");
  Tree1->setHeaderHidden(true);
  FuncLB = NewGlyphList(this, "FuncLB", EditorGlyph(TEditorGlyph::Function));
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  FuncLabel = new QLabel(this);
  FuncLabel->setObjectName("FuncLabel");
  QFont bold = FuncLabel->font();
  bold.setBold(true);
  FuncLabel->setFont(bold);
  DescrLabel = new QLabel(this);
  DescrLabel->setObjectName("DescrLabel");
  DescrLabel->setWordWrap(true);
  DescrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  DescrLabel->setMinimumHeight(48);
  auto* lists = new QHBoxLayout;
  lists->addWidget(Tree1, 2);
  lists->addWidget(FuncLB, 3);
  LayOutAboveOkCancelRow(*this, {{lists, 1}, Bevel1, FuncLabel, DescrLabel}, Button1, Button2, {"Button1", "Button2"});
  connect(FuncLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(FuncLB, &QListWidget::currentRowChanged, this, [this] { ShowFunction(); });
  connect(Tree1, &QTreeWidget::currentItemChanged, this, [this] { ListFunctions(); });

  // The root stands for every function; one child per category, sorted.
  auto* root = new QTreeWidgetItem(Tree1, QStringList(ToQString(LoadLocaleStr(kTextAllFunctions))));
  root->setIcon(0, QIcon(QPixmap::fromImage(EditorGlyph(TEditorGlyph::Category))));
  root->setData(0, kCategoryRole, QByteArray());
  TStringList categories;
  Registries().InstalledFunctions.GetCategories(categories);
  for (int i = 0; i < categories.Count(); ++i) {
    auto* node = new QTreeWidgetItem(root, QStringList(ToQString(categories[i])));
    node->setIcon(0, QIcon(QPixmap::fromImage(EditorGlyph(TEditorGlyph::Category))));
    // The category is kept as raw bytes beside the label, so that ListFunctions hands the registry
    // the same text it gave out, with no round trip through QString.
    node->setData(0, kCategoryRole, QByteArray(categories[i].data(), static_cast<qsizetype>(categories[i].size())));
  }
  Tree1->expandAll();
  // This has to follow the connections and the filling of the tree: the change of current item
  // runs ListFunctions, which fills the list and the labels for the first time.
  Tree1->setCurrentItem(root);
}

void TvrFuncForm::ListFunctions() {
  // Clearing the list and choosing row 0 could each fire currentRowChanged. With the signals held
  // back, the one explicit ShowFunction at the end does the work.
  const QSignalBlocker quiet(FuncLB);
  FuncLB->clear();
  if (const QTreeWidgetItem* node = Tree1->currentItem()) {
    const QByteArray bytes = node->data(0, kCategoryRole).toByteArray();
    TStringList names;
    Registries().InstalledFunctions.GetFunctions(AnsiString(bytes.constData(), static_cast<size_t>(bytes.size())),
                                                 names);
    for (int i = 0; i < names.Count(); ++i) AddListItem(FuncLB, names[i]);
  }
  if (FuncLB->count() > 0) FuncLB->setCurrentRow(0);
  ShowFunction();
}

AnsiString TvrFuncForm::SelectedFunction() const { return ListItemText(FuncLB->currentItem()); }

void TvrFuncForm::ShowFunction() {
  const AnsiString text = Registries().InstalledFunctions.GetDescription(SelectedFunction());
  const size_t slash = text.find('/');
  syntax_ = text.substr(0, slash);
  // TRIM(S)/Cuts blanks splits at 7 into TRIM(S) and Cuts blanks; later slashes stay in the
  // description. Text without a slash is handled apart, because npos + 1 wraps to 0 and would
  // repeat the whole text as the description.
  description_ = slash == AnsiString::npos ? AnsiString() : text.substr(slash + 1);
  // The limit applies after the split, so the syntax line does not count towards it. A plain cut
  // at the byte limit could halve a multi-byte character.
  description_.resize(CharBoundaryLength(description_, kMaxFunctionDescription));
  FuncLabel->setText(ToQString(syntax_));
  DescrLabel->setText(ToQString(description_));
}

}  // namespace vr
