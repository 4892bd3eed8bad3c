// The designer window's component texts: every caption and hint, and the
// caption base, give the window's own text through the real string table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "designer/window/DesignerWindowTexts.h"
#include "platform/rtl/Cp936.h"

namespace vr::testing {
namespace {

// The tests compare the window's text table with a second list kept here in readable UTF-8. Each
// expected text is converted to CP936 and compared with what DesignerWindowText returns for its
// component and kind, and the whole table from DesignerWindowTexts is then walked the other way to
// find entries that are repeated or not expected. Component and kind together form the key, since
// ExitB has a caption as well as a hint. A text added to the window therefore needs a row here
// too, and one removed from it must leave both.
struct TExpected {
  const char* component;
  TDesignerTextKind kind;
  const char* utf8;
};

// The texts as a user of the window reads them.
const TExpected kExpected[] = {
      {"Panel1", dtCaption, "矩形"},
      {"Panel2", dtCaption, "标准"},
      {"Panel3", dtCaption, "文本"},
      {"Panel4", dtCaption, "对象"},
      {"Panel5", dtCaption, "对齐方式"},
      {"Panel6", dtCaption, "工具"},
      {"FileBtn1", dtHint, "新建报表"},
      {"FileBtn2", dtHint, "打开报表"},
      {"FileBtn3", dtHint, "保存报表"},
      {"FileBtn4", dtHint, "预览报表"},
      {"CutB", dtHint, "剪切"},
      {"CopyB", dtHint, "复制"},
      {"PstB", dtHint, "粘贴"},
      {"UndoB", dtHint, "取消最后一次操作"},
      {"RedoB", dtHint, "重做取消的操作"},
      {"ZB1", dtHint, "放在最前面"},
      {"ZB2", dtHint, "放到最后面"},
      {"SelAllB", dtHint, "全选"},
      {"PgB1", dtHint, "添加页"},
      {"PgB2", dtHint, "删除页"},
      {"PgB3", dtHint, "页选项"},
      {"PgB4", dtHint, "添加对话框"},
      {"GB1", dtHint, "栅格"},
      {"GB2", dtHint, "栅格对齐"},
      {"GB3", dtHint, "匹配栅格"},
      {"HelpBtn", dtHint, "显示帮助"},
      {"ExitB", dtCaption, "关闭"},
      {"ExitB", dtHint, "关闭设计器"},
      {"AlB1", dtHint, "左对齐"},
      {"AlB2", dtHint, "右对齐"},
      {"AlB3", dtHint, "中间对齐"},
      {"AlB4", dtHint, "转90度"},
      {"AlB5", dtHint, "垂向中间对齐"},
      {"AlB6", dtHint, "顶端对齐"},
      {"AlB7", dtHint, "底端对齐"},
      {"AlB8", dtHint, "宽度对齐"},
      {"FnB1", dtHint, "粗体"},
      {"FnB2", dtHint, "斜体"},
      {"FnB3", dtHint, "下划线"},
      {"ClB2", dtHint, "字体颜色"},
      {"HlB1", dtHint, "条件高亮度"},
      {"C3", dtHint, "字体大小"},
      {"C2", dtHint, "字体名称"},
      {"OstraB1", dtHint, "顶框线"},
      {"OstraB2", dtHint, "左框线"},
      {"OstraB3", dtHint, "底框线"},
      {"OstraB4", dtHint, "右框线"},
      {"OstraB5", dtHint, "有框线"},
      {"OstraB6", dtHint, "无框线"},
      {"ClB1", dtHint, "背景色"},
      {"ClB3", dtHint, "框线色"},
      {"ClB4", dtHint, "框斜线"},
      {"Angled1", dtCaption, "左单斜线"},
      {"Angled2", dtCaption, "左双斜线"},
      {"Angled3", dtCaption, "左三斜线"},
      {"Angled4", dtCaption, "右单斜线"},
      {"Angled5", dtCaption, "右双斜线"},
      {"Angled6", dtCaption, "右三斜线"},
      {"Angled7", dtCaption, "清除斜线"},
      {"C4", dtHint, "框线宽"},
      {"OB1", dtHint, "选择对象"},
      {"OB2", dtHint, "插入矩形对象"},
      {"OB3", dtHint, "插入 band"},
      {"OB4", dtHint, "插入图片"},
      {"OB5", dtHint, "插入子报表"},
      {"OB6", dtHint, "画线"},
      {"Align1", dtHint, "左边缘对齐"},
      {"Align2", dtHint, "水平中心对齐"},
      {"Align3", dtHint, "窗口水平中心对齐"},
      {"Align4", dtHint, "水平均匀分布"},
      {"Align5", dtHint, "右边缘对齐"},
      {"Align6", dtHint, "顶端对齐"},
      {"Align7", dtHint, "垂向中心对齐"},
      {"Align8", dtHint, "窗口垂向中心对齐"},
      {"Align9", dtHint, "垂向均匀分布"},
      {"Align10", dtHint, "底端对齐"},
      {"Align11", dtHint, "相同高度"},
      {"Align12", dtHint, "相同宽度"},
      {"N2", dtCaption, "剪切(&U)"},
      {"N1", dtCaption, "复制(&C)"},
      {"N3", dtCaption, "粘贴(&P)"},
      {"N5", dtCaption, "删除(&D)"},
      {"N16", dtCaption, "全选(&a)"},
      {"N6", dtCaption, "编辑(&E)..."},
      {"FileMenu", dtCaption, "文件(&F)"},
      {"N42", dtCaption, "变量定义(&D)..."},
      {"N8", dtCaption, "报表设置(&R)..."},
      {"N25", dtCaption, "页面设置(&P)..."},
      {"N39", dtCaption, "预览(&V)"},
      {"N10", dtCaption, "退出(&x)"},
      {"EditMenu", dtCaption, "编辑(&E)"},
      {"N46", dtCaption, "取消(&Undo)"},
      {"N48", dtCaption, "重做(&Redo)"},
      {"N11", dtCaption, "剪切(&U)"},
      {"N12", dtCaption, "复制(&C)"},
      {"N13", dtCaption, "粘贴(&P)"},
      {"N27", dtCaption, "删除(&D)"},
      {"N28", dtCaption, "全选(&a)"},
      {"N36", dtCaption, "编辑(&E)..."},
      {"N29", dtCaption, "添加页(&A)"},
      {"N30", dtCaption, "删除页(&R)"},
      {"N32", dtCaption, "放到最前面(&f)"},
      {"N33", dtCaption, "放到最后面(&b)"},
      {"ToolMenu", dtCaption, "工具(&T)"},
      {"N37", dtCaption, "工具栏(&T)"},
      {"MastMenu", dtCaption, "工具箱(&l)"},
      {"N14", dtCaption, "选项(&O)..."},
      {"Pan1", dtCaption, "矩形(&R)"},
      {"Pan2", dtCaption, "标准(&S)"},
      {"Pan3", dtCaption, "文本(&T)"},
      {"Pan4", dtCaption, "对象(&O)"},
      {"Pan5", dtCaption, "对象查看器(&I)"},
      {"MenuRuler", dtCaption, "设置标尺属性"},
      {"Pan6", dtCaption, "对齐工具栏(&A)"},
      {"Pan7", dtCaption, "工具箱(&l)"},
      {"Pan8", dtCaption, "插入数据字段"},
      {"StB1", dtHint, "线型"},
      {"Search1", dtCaption, "查找并替换"},
};

// Works in two directions, since looking up the expected rows would not notice a surplus entry.
// The text itself cannot identify a row: N2 and N11 both read 剪切(&U), and AlB6 and Align6 share
// 顶端对齐.
TEST(DesignerWindowTexts, EveryComponentTextIsTheWindowsOwn) {
  std::set<std::pair<std::string, int>> expected;
  for (const TExpected& e : kExpected) {
    // The comparison is on CP936 bytes: 矩形 takes six bytes in UTF-8 but four after conversion. The
    // ampersands of the menu captions are part of the text and have to match as well.
    EXPECT_EQ(DesignerWindowText(e.component, e.kind), Utf8ToCp936(e.utf8))
        << e.component << (e.kind == dtCaption ? " caption" : " hint");
    // Collects the keys for the reverse pass. A row repeated in kExpected would merge here without
    // a failure.
    expected.insert({e.component, e.kind});
  }
  // The window sets no text beyond these, and each one once.
  std::set<std::pair<std::string, int>> given;
  for (const TDesignerText& t : DesignerWindowTexts()) {
    // insert reports false in second when the key is already there, so a component given the same
    // kind of text twice fails with its name.
    EXPECT_TRUE(given.insert({t.Component, t.Kind}).second) << t.Component;
    // Names the single surplus entry, which is easier to find than in the two full sets printed by
    // the comparison below.
    EXPECT_TRUE(expected.count({t.Component, t.Kind})) << t.Component;
  }
  // Closes the gap in the other direction: a key expected but absent from the table leaves the
  // sets unequal, even if its lookup gave the right text.
  EXPECT_EQ(given, expected);
}

// Covers what the table walk cannot: the caption base, which has its own function, and lookups
// that find nothing.
TEST(DesignerWindowTexts, TheCaptionBaseAndAComponentWithoutText) {
  EXPECT_EQ(DesignerCaptionBase(), Utf8ToCp936("设计器"));
  // ExitB has both; OB1 only a hint; an unknown name nothing.
  EXPECT_EQ(DesignerWindowText("ExitB", dtCaption), Utf8ToCp936("关闭"));
  // The same component as above with the other kind; the two texts differ, so a lookup that
  // ignored the kind would fail one of them.
  EXPECT_EQ(DesignerWindowText("ExitB", dtHint), Utf8ToCp936("关闭设计器"));
  // OB1 has the hint 选择对象, yet its caption comes back empty: a lookup does not fall back to the
  // other kind.
  EXPECT_EQ(DesignerWindowText("OB1", dtCaption), "");
  // An unknown component gives an empty string, the same answer as a known one without that kind
  // of text, so a caller cannot tell the two apart by the result.
  EXPECT_EQ(DesignerWindowText("NoSuchButton", dtHint), "");
}

}  // namespace
}  // namespace vr::testing
