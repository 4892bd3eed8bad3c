// The texts the report designer window puts on its components at creation
// in place of whatever its layout holds: each component's caption or hint
// by string-table number, and the window's caption base (53080 "设计器").
//
// One hint has its own text: the preview button's number, 53090, is also
// the preview's message about printer paper in the one string table of the
// suite, so the button keeps "预览报表" rather than showing that message.
#pragma once

#include <vector>

#include "designer/host/DesignerTexts.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

enum TDesignerTextKind { dtCaption, dtHint };

struct TDesignerText {
  const char* Component;  // the component's name
  TDesignerTextKind Kind;
  int Id;                    // its string-table number
  const char* OwnText = nullptr;  // CP936; given instead of the table's text
};

inline constexpr int kDesignerCaptionBaseText = 53080;

// The string-table ids of the window's own texts (engine/strings/
// designer-window.inc); texts other windows show too are in
// DesignerTexts.h.

// The tool bars' captions.
inline constexpr int kTextRectangleBar = 53081;  // "矩形"
inline constexpr int kTextStandardBar = 53082;  // "标准"
inline constexpr int kTextTextBar = 53083;  // "文本"
inline constexpr int kTextObjectBar = 53084;  // "对象"
inline constexpr int kTextAlignmentBar = 53085;  // "对齐方式"
inline constexpr int kTextToolsBar = 53086;  // "工具"
// The standard bar's hints and the close button's caption.
inline constexpr int kTextNewReportHint = 53087;  // "新建报表"
inline constexpr int kTextOpenReportHint = 53088;  // "打开报表"
inline constexpr int kTextSaveReportHint = 53089;  // "保存报表"
inline constexpr int kTextPreviewHint = 53090;  // the preview button's number (its hint is its own text, above)
inline constexpr int kTextUndoHint = 53094;  // "取消最后一次操作"
inline constexpr int kTextRedoHint = 53095;  // "重做取消的操作"
inline constexpr int kTextBringToFrontHint = 53096;  // "放在最前面"
inline constexpr int kTextSendToBackHint = 53097;  // "放到最后面"
inline constexpr int kTextSelectAllHint = 53098;  // "全选"
inline constexpr int kTextAddPageHint = 53099;  // "添加页"
inline constexpr int kTextDeletePageHint = 53100;  // "删除页"
inline constexpr int kTextPageOptionsHint = 53101;  // "页选项"
inline constexpr int kTextAddDialogHint = 53193;  // "添加对话框"
inline constexpr int kTextGridHint = 53102;  // "栅格"
inline constexpr int kTextAlignToGridHint = 53103;  // "栅格对齐"
inline constexpr int kTextFitToGridHint = 53104;  // "匹配栅格"
inline constexpr int kTextHelpHint = 53032;  // "显示帮助"
inline constexpr int kTextCloseCaption = 53105;  // "关闭"
inline constexpr int kTextCloseDesignerHint = 53106;  // "关闭设计器"
// The text bar's hints.
inline constexpr int kTextAlignLeftHint = 53107;  // "左对齐"
inline constexpr int kTextAlignRightHint = 53108;  // "右对齐"
inline constexpr int kTextAlignCenterHint = 53109;  // "中间对齐"
inline constexpr int kTextRotateHint = 53110;  // "转90度"
inline constexpr int kTextVAlignCenterHint = 53111;  // "垂向中间对齐"
inline constexpr int kTextVAlignTopHint = 53112;  // "顶端对齐"
inline constexpr int kTextVAlignBottomHint = 53113;  // "底端对齐"
inline constexpr int kTextAlignWidthHint = 53114;  // "宽度对齐"
inline constexpr int kTextBoldHint = 53115;  // "粗体"
inline constexpr int kTextItalicHint = 53116;  // "斜体"
inline constexpr int kTextUnderlineHint = 53117;  // "下划线"
inline constexpr int kTextFontColorHint = 53118;  // "字体颜色"
inline constexpr int kTextHighlightHint = 53119;  // "条件高亮度"
inline constexpr int kTextFontSizeHint = 53120;  // "字体大小"
inline constexpr int kTextFontNameHint = 53121;  // "字体名称"
// The rectangle bar's hints and the diagonal panel's captions.
inline constexpr int kTextFrameTopHint = 53122;  // "顶框线"
inline constexpr int kTextFrameLeftHint = 53123;  // "左框线"
inline constexpr int kTextFrameBottomHint = 53124;  // "底框线"
inline constexpr int kTextFrameRightHint = 53125;  // "右框线"
inline constexpr int kTextFrameAllHint = 53126;  // "有框线"
inline constexpr int kTextFrameNoneHint = 53127;  // "无框线"
inline constexpr int kTextFillColorHint = 53128;  // "背景色"
inline constexpr int kTextFrameColorHint = 53129;  // "框线色"
inline constexpr int kTextFrameWidthHint = 53130;  // "框线宽"
inline constexpr int kTextLineStyleHint = 53191;  // "线型"
inline constexpr int kTextDiagonalHint = 53757;  // "框斜线"
inline constexpr int kTextLeftSingleDiagonal = 53758;  // "左单斜线"
inline constexpr int kTextLeftDoubleDiagonal = 53759;  // "左双斜线"
inline constexpr int kTextLeftTripleDiagonal = 53760;  // "左三斜线"
inline constexpr int kTextRightSingleDiagonal = 53761;  // "右单斜线"
inline constexpr int kTextRightDoubleDiagonal = 53762;  // "右双斜线"
inline constexpr int kTextRightTripleDiagonal = 53763;  // "右三斜线"
inline constexpr int kTextClearDiagonals = 53764;  // "清除斜线"
// The object bar's hints.
inline constexpr int kTextSelectObjectHint = 53132;  // "选择对象"
inline constexpr int kTextInsertRectangleHint = 53133;  // "插入矩形对象"
inline constexpr int kTextInsertBandHint = 53134;  // "插入 band"
inline constexpr int kTextInsertPictureHint = 53135;  // "插入图片"
inline constexpr int kTextInsertSubReportHint = 53136;  // "插入子报表"
inline constexpr int kTextDrawLineHint = 53137;  // "画线"
// The alignment bar's hints.
inline constexpr int kTextAlignLeftEdgesHint = 53138;  // "左边缘对齐"
inline constexpr int kTextAlignHorzCentresHint = 53139;  // "水平中心对齐"
inline constexpr int kTextCentreHorzInWindowHint = 53140;  // "窗口水平中心对齐"
inline constexpr int kTextSpaceHorzEquallyHint = 53141;  // "水平均匀分布"
inline constexpr int kTextAlignRightEdgesHint = 53142;  // "右边缘对齐"
inline constexpr int kTextAlignTopEdgesHint = 53143;  // "顶端对齐"
inline constexpr int kTextAlignVertCentresHint = 53144;  // "垂向中心对齐"
inline constexpr int kTextCentreVertInWindowHint = 53145;  // "窗口垂向中心对齐"
inline constexpr int kTextSpaceVertEquallyHint = 53146;  // "垂向均匀分布"
inline constexpr int kTextAlignBottomEdgesHint = 53147;  // "底端对齐"
inline constexpr int kTextSameHeightHint = 53755;  // "相同高度"
inline constexpr int kTextSameWidthHint = 53756;  // "相同宽度"
// The page's pop-up menu.
inline constexpr int kTextPopupCut = 53148;  // "剪切(&U)"
inline constexpr int kTextPopupCopy = 53149;  // "复制(&C)"
inline constexpr int kTextPopupPaste = 53150;  // "粘贴(&P)"
inline constexpr int kTextPopupDelete = 53151;  // "删除(&D)"
inline constexpr int kTextPopupSelectAll = 53152;  // "全选(&a)"
inline constexpr int kTextPopupEdit = 53153;  // "编辑(&E)..."
// The main menu.
inline constexpr int kTextFileMenu = 53154;  // "文件(&F)"
inline constexpr int kTextVariablesItem = 53158;  // "变量定义(&D)..."
inline constexpr int kTextReportOptionsItem = 53159;  // "报表设置(&R)..."
inline constexpr int kTextPageOptionsItem = 53160;  // "页面设置(&P)..."
inline constexpr int kTextPreviewItem = 53161;  // "预览(&V)"
inline constexpr int kTextExitItem = 53162;  // "退出(&x)"
inline constexpr int kTextEditMenu = 53163;  // "编辑(&E)"
inline constexpr int kTextUndoItem = 53164;  // "取消(&Undo)"
inline constexpr int kTextRedoItem = 53165;  // "重做(&Redo)"
inline constexpr int kTextCutItem = 53166;  // "剪切(&U)"
inline constexpr int kTextCopyItem = 53167;  // "复制(&C)"
inline constexpr int kTextPasteItem = 53168;  // "粘贴(&P)"
inline constexpr int kTextDeleteItem = 53169;  // "删除(&D)"
inline constexpr int kTextSelectAllItem = 53170;  // "全选(&a)"
inline constexpr int kTextEditItem = 53171;  // "编辑(&E)..."
inline constexpr int kTextAddPageItem = 53172;  // "添加页(&A)"
inline constexpr int kTextDeletePageItem = 53173;  // "删除页(&R)"
inline constexpr int kTextBringToFrontItem = 53174;  // "放到最前面(&f)"
inline constexpr int kTextSendToBackItem = 53175;  // "放到最后面(&b)"
inline constexpr int kTextFindReplace = 55493;  // "查找并替换": the menu item and its button's hint
inline constexpr int kTextToolsMenu = 53176;  // "工具(&T)"
inline constexpr int kTextToolBarsMenu = 53177;  // "工具栏(&T)"
inline constexpr int kTextToolboxMenu = 53178;  // "工具箱(&l)"
inline constexpr int kTextOptionsItem = 53179;  // "选项(&O)..."
inline constexpr int kTextRulerItem = 53194;  // "设置标尺属性"
// The tool bars menu (the field list's item is kTextInsertDataField).
inline constexpr int kTextRectangleBarItem = 53180;  // "矩形(&R)"
inline constexpr int kTextStandardBarItem = 53181;  // "标准(&S)"
inline constexpr int kTextTextBarItem = 53182;  // "文本(&T)"
inline constexpr int kTextObjectBarItem = 53183;  // "对象(&O)"
inline constexpr int kTextInspectorItem = 53184;  // "对象查看器(&I)"
inline constexpr int kTextAlignmentBarItem = 53185;  // "对齐工具栏(&A)"
inline constexpr int kTextToolboxItem = 53186;  // "工具箱(&l)"
// The window's messages, units and page tabs.
inline constexpr int kTextPageTab = 55004;  // "页"
inline constexpr int kTextDeletePageQuestion = 55005;  // "删除该页吗?"
inline constexpr int kTextConfirm = 55006;  // "确认"
inline constexpr int kTextUntitledReport = 55209;  // "Untitled": the file name of a report not yet saved
inline constexpr int kTextInsertDBFieldTool = 55305;  // "插入数据库字段"
inline constexpr int kTextSaveChanges = 55306;  // "保存变动"
inline constexpr int kTextUnitsPixels = 55330;  // "象素"
inline constexpr int kTextUnitsMillimetres = 55331;  // "MM"
inline constexpr int kTextUnitsInches = 55332;  // "英寸"
inline constexpr int kTextTo = 55336;  // "到"
// The question before a page type change deletes the page's objects.
inline constexpr int kTextDeletesPageObjects = 55436;
inline constexpr int kTextWarning = 55437;

// Every component text, in the window's order of creation.
const std::vector<TDesignerText>& DesignerWindowTexts();
// The text of one component's caption or hint; empty when the window sets
// none for it.
AnsiString DesignerWindowText(const AnsiString& component, TDesignerTextKind kind);
// The window's caption base.
AnsiString DesignerCaptionBase();

}  // namespace vr
