/*
 * Checks the report manager's captions and restore button when templates are installed apart from
 * the user's copies, and when they lie beside the executable. A test makes its paths current,
 * writes template files and only then builds the form, which shows what it found.
 */
#include "AppPaths.h"
#include "AssetReports.h"
#include "ScriptedHost.h"
#include "TFrmReportGl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// AppPaths::current() for the length of a test.
struct CurrentPaths
{
    explicit CurrentPaths(const AppPaths& p) { AppPaths::setCurrent(p); }
    // Resolves the executable's folder afresh instead of a saved value, so these objects must not
    // be nested.
    ~CurrentPaths() { AppPaths::setCurrent(AppPaths::resolve(QCoreApplication::applicationDirPath())); }
};

void writeFile(const QString& path)
{
    // QFile::open does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<report/>");
}

} // namespace

TEST(ReportManager, InstalledTheEditedTemplatesAreMarkedAndCanGoBackToTheShippedOnes)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("usr/bin"));
    QDir().mkpath(root.filePath("usr/share/quorvex/Qr"));
    const AppPaths paths = AppPaths::resolve(root.filePath("usr/bin"), root.filePath("home"));
    // Declared before the form, so it is destroyed after it and the paths hold for the form's
    // whole life.
    CurrentPaths current(paths);
    const QString card = AssetReports::templateName(AssetReports::AssetCard);
    writeFile(QDir(paths.shippedReportFolder()).filePath(card + ".qxr"));
    const QString edited = QDir(paths.userReportFolder()).filePath(card + ".qxr");
    // Both copies have the same content, so the mark comes from the user's file being there, not
    // from a difference.
    writeFile(edited);

    ScriptedHost host;
    TFrmReportGl form(AssetReports::managed());
    // The enum value doubles as the list row.
    const int row = int(AssetReports::AssetCard);
    EXPECT_FALSE(form.btnRestore->isHidden());
    EXPECT_EQ(form.ListBox1->item(row)->text(),
        AssetReports::title(AssetReports::AssetCard) + QStringLiteral("（已修改）"));
    EXPECT_EQ(form.ListBox1->item(0)->text(), AssetReports::title(AssetReports::Labels));
    form.ListBox1->setCurrentRow(0);
    EXPECT_FALSE(form.btnRestore->isEnabled());
    form.ListBox1->setCurrentRow(row);
    ASSERT_TRUE(form.btnRestore->isEnabled());

    // No keeps the edited copy; yes removes it and leaves the shipped one alone.
    host.answers = {MessNo};
    form.btnRestore->click();
    EXPECT_TRUE(QFile::exists(edited));
    host.answers = {MessYes};
    form.btnRestore->click();
    EXPECT_FALSE(QFile::exists(edited));
    EXPECT_TRUE(QFile::exists(QDir(paths.shippedReportFolder()).filePath(card + ".qxr")));
    // Caption and button must follow the removal without the row being selected again.
    EXPECT_EQ(form.ListBox1->item(row)->text(), AssetReports::title(AssetReports::AssetCard));
    EXPECT_FALSE(form.btnRestore->isEnabled());
}

TEST(ReportManager, BesideTheExecutableTheListIsAsItWasAndThereIsNothingToGoBackTo)
{
    QTemporaryDir dir;
    CurrentPaths current(AppPaths::resolve(dir.path()));
    // This template is the only copy, so nothing counts as edited.
    writeFile(
        QDir(dir.path()).filePath("Qr/" + AssetReports::templateName(AssetReports::AssetCard) + ".qxr"));
    TFrmReportGl form(AssetReports::managed());
    EXPECT_TRUE(form.btnRestore->isHidden());
    for (int r = 0; r < AssetReports::ReportCount; ++r)
        EXPECT_EQ(form.ListBox1->item(r)->text(), AssetReports::title(AssetReports::Report(r)));
}
