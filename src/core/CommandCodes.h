#pragma once

// The main window's commands by name. A right's code is the number of the command it shows
// (Action101 … Action602); those numbers are stored in Limits.F_code, so they never change.
// Commands from 901 on have no right of their own: they follow another command (Rights::Followers)
// or are shown to everyone; those from 1001 on are the window's own (view, tools, help).
namespace Cmd {

enum Code : int {
    // 文件
    CompanyInfo = 101,
    ChangePassword = 102,
    Operators = 103,
    Options = 104,
    Categories = 105,
    CustomSettings = 106,
    WorkLog = 107,
    AuditTrail = 108, // 操作审计: the whole audit trail
    // 编辑
    AssetNew = 201,
    AssetEdit = 202,
    AssetDelete = 203,
    AssetCopy = 204,
    AssetChange = 205,
    AssetRepair = 206,
    AssetBorrow = 207,
    AssetDispose = 208,
    Depreciation = 209,
    DisposedAssets = 210,
    BatchTypeChangeRight = 211,
    ShowFieldList = 212,
    SaveGridSettings = 213,
    // 输出
    Export = 301,
    ReportDesign = 302,
    ReportLabels = 303,
    ReportAssetList = 304,
    ReportDeptSummary = 305,
    ReportAssetCard = 306,
    ReportCategorySummary = 307,
    ReportAssetDetail = 308,
    // 统计
    Statistics = 401,
    ChangeQuery = 402,
    RepairStatistics = 403,
    BorrowQuery = 404,
    DetailStatistics = 405,
    AccessoryStatistics = 406,
    DocumentStatistics = 407,
    YearlyDepreciation = 408,
    // 数据
    ImportAssets = 501,
    ClearData = 502,
    BackupRestore = 503,
    CompactDatabase = 504,
    ConnectNetwork = 505,
    // 盘点
    Stocktake = 601,
    StocktakeApply = 602,
    // The detail pages' tool bar and pop-up menu.
    DetailNew = 901,
    DetailEdit = 902,
    DetailDelete = 903,
    DetailRename = 904,
    DetailSort = 905,
    DetailExport = 906,
    DetailFieldList = 907,
    DetailSaveGridSettings = 908,
    DetailReturn = 909,
    // The asset grid's pop-up item "批量更改当前资产类型".
    BatchTypeChange = 910,
    // The asset grid's pop-up item "操作历史": the audit trail of the current asset and its records.
    AssetHistory = 911,
    // The window's own commands.
    ReLogin = 1001,
    Exit,
    Refresh,
    Sort,
    ClearImportRows,
    ViewToolbar,
    ViewNavigation,
    ViewStatusBar,
    Calculator,
    Notepad,
    HelpFile,
    Readme,
    WhatsNew,
    About,
    Homepage,
    ToolbarReLogin,
    Close,
};

} // namespace Cmd
