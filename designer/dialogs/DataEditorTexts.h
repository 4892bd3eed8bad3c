// The string-table ids of the texts of the editors of the report's database
// objects (engine/strings/designer-data-editors.inc): the fields editor, the
// lookup field, the master/detail link, the SQL editor, the parameters, the
// data-link file chooser and the connection-string builder.
#pragma once

namespace vr {

// The fields editor and its list of the fields to add.
inline constexpr int kTextFieldsEditorCaption = 55239;  // "字段", followed by the data set's name
inline constexpr int kTextAddFields = 56040;            // "添加字段(&A)..."
inline constexpr int kTextAddLookupField = 56041;       // "添加查找字段（&l）..."
inline constexpr int kTextSelectAll = 56042;            // "全选(&S)"
inline constexpr int kTextDeleteFields = 56043;         // "删除(&D)"
inline constexpr int kTextExitFieldsEditor = 56044;     // "退出(&E)"
inline constexpr int kTextAvailableFields = 56060;      // " 可用字段"

// The lookup field.
inline constexpr int kTextLookupFieldCaption = 56070;   // "新建查找字段"
inline constexpr int kTextLookupFieldGroup = 56071;     // "字段"
inline constexpr int kTextLookupFieldName = 56072;      // "名称(&N)"
inline constexpr int kTextLookupFieldType = 56073;      // "类型(&T)"
inline constexpr int kTextLookupFieldSize = 56074;      // "长度(&S)"
inline constexpr int kTextLookupDefinition = 56075;     // "查找定义"
inline constexpr int kTextLookupKeyFields = 56076;      // "关键字段(&Key)"
inline constexpr int kTextLookupDataSet = 56077;        // "数据表(&D)"
inline constexpr int kTextLookupLookupKeys = 56078;     // "查找关键字段(&L)"
inline constexpr int kTextLookupResultField = 56079;    // "结果字段(&R)"
// The first of the lookup field's type names, in list order ("String" ..
// "Blob").
inline constexpr int kTextLookupFieldTypes = 55243;

// The master/detail link.
inline constexpr int kTextDetailFields = 56130;  // "明细字段(&D)"
inline constexpr int kTextMasterFields = 56131;  // "主字段(&M)"
inline constexpr int kTextJoinedFields = 56132;  // "连接字段(&J)"
inline constexpr int kTextAddJoin = 56133;       // "添加(&A)"
inline constexpr int kTextClearJoins = 56134;    // "清除(&C)"

// The SQL editor.
inline constexpr int kTextSqlEditorCaption = 57010;  // "SQL 编辑器"
inline constexpr int kTextLoadSql = 56099;           // "从文件装入SQL"
inline constexpr int kTextSaveSql = 56100;           // "保存SQL到文件"
inline constexpr int kTextSqlBuilder = 56101;        // "SQL 编辑器..."
inline constexpr int kTextAllFilesFilter = 56145;    // "所有文件": the file dialogs' filter of any file

// The parameters.
inline constexpr int kTextParamsCaption = 55301;       // "参数", followed by the query's name
inline constexpr int kTextQueryParamsGroup = 56110;         // "参数"
inline constexpr int kTextParamDataType = 56111;       // "数据类型(&D)"
inline constexpr int kTextParamName = 56112;           // "名称(&N)"
inline constexpr int kTextParamValue = 56113;          // "值(&V):"
inline constexpr int kTextParamFromMaster = 56115;     // "从主数据集赋值(&m)"
// The first of the parameter's data type names, in list order ("BCD" ..
// "Word").
inline constexpr int kTextParamDataTypes = 55270;

// The data-link file chooser.
inline constexpr int kTextDataLinkCaption = 56140;       // "选择数据链接文件"
inline constexpr int kTextDataLinkFile = 56141;          // "数据链接文件(&F)"
inline constexpr int kTextBrowse = 56142;                // "浏览(&B)..."
inline constexpr int kTextNewDataLink = 56143;           // "新建(&N)..."
inline constexpr int kTextDataLinkFilter = 56144;        // "数据链接文件"
inline constexpr int kTextDataLinkWriteFailed = 56158;   // "不能写入数据链接文件："

// The connection-string builder.
inline constexpr int kTextConnectionStringCaption = 56146;  // "连接字符串"
inline constexpr int kTextConnectionKind = 56147;           // "连接方式(&K)"
inline constexpr int kTextConnectionKinds = 56148;          // "ODBC 驱动程序,ODBC 数据源,SQL Server"
inline constexpr int kTextDriver = 56149;                   // "驱动程序或数据源(&D)"
inline constexpr int kTextServer = 56150;                   // "服务器(&S)"
inline constexpr int kTextDatabase = 56151;                 // "数据库(&B)"
inline constexpr int kTextUserName = 56152;                 // "用户名(&U)"
inline constexpr int kTextPassword = 56153;                 // "密码(&P)"
inline constexpr int kTextAllowSavingPassword = 56154;      // "允许保存密码(&A)"
inline constexpr int kTextTestConnection = 56155;           // "测试连接(&T)"
inline constexpr int kTextConnectionSucceeded = 56156;      // "测试连接成功。"
inline constexpr int kTextConnectionFailed = 56157;         // "测试连接失败："
inline constexpr int kTextConnectionString = 56159;         // "连接字符串(&C)"

}  // namespace vr
