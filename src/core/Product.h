#pragma once

#include <QString>

// Fixed product texts.
namespace Product {

// The product name, with its trailing blank.
inline QString ProductName()
{
    return QStringLiteral("Quorvex固定资产管理软件 ");
}
inline QString ProductVersion()
{
    return QStringLiteral("v2.29(网络版)");
}
// Task bar and message box title.
inline QString ApplicationTitle()
{
    return QStringLiteral("Quorvex固定资产管理软件(网络版)");
}
// The short organisation text of the list forms' status bars.
inline QString StatusCaption()
{
    return QStringLiteral("Quorvex软件工作室");
}

// The database setup tool, started by its bare name from the program's folder.
inline QString SetupToolName()
{
    return QStringLiteral("Prandex");
}
// The maker's web site ("浏览作者的网站").
inline QString Homepage()
{
    return QStringLiteral("https://www.quorvex.cn/");
}
// The program's documents beside the executable.
inline QString HelpFile()
{
    return QStringLiteral("help.html");
}
inline QString ReadmeFile()
{
    return QStringLiteral("readme.txt");
}
inline QString WhatsNewFile()
{
    return QStringLiteral("whatisnew.txt");
}
// The default catalogue.
inline QString DefaultDatabase()
{
    return QStringLiteral("Tervanix");
}

} // namespace Product
