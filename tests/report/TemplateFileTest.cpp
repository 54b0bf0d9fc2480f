/*
 * Saves report templates through TemplateFile in a temporary folder and checks two promises: a
 * save that fails leaves the old bytes in place, and a file altered by someone else is noticed.
 * Tests put a template on disk, disturb the file or the conditions for writing, then compare raw
 * bytes and the answer of changedOnDisk(). That answer is relative to a remembered state, taken at
 * construction and renewed by a successful save or by remember(), so the order of these calls
 * decides what counts as a change.
 */
#include "TemplateFile.h"
#include "ReportBuild.h"
#include "TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The title is the one part that varies, so two samples with different titles differ in a single
// text and nothing else.
ReportTemplate Sample(const QString& title)
{
    ReportTemplate t;
    t.name = QStringLiteral("frAssetBq");
    t.marginTop = 80;
    ReportBand b = MakeBand(ReportBand::Kind::MasterData, 400,
        {TextAt(10, 5, 910, 60, title, QStringLiteral("Title"))}, QStringLiteral("frxDM"));
    b.columns = 2;
    b.columnGap = 40;
    t.bands = {b};
    return t;
}

// A file that cannot be opened reads as empty, so comparing with bytes taken after a successful
// save also fails when the file has vanished.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed open ends this helper, not the test that
// called it.
void Overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Files beyond a size cannot be written while it lives, as on a full disk (root ignores folder
// permissions, not this limit).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Just the soft limit is lowered, since a process without privileges may raise that one
        // again up to the hard limit. SIGXFSZ is ignored before the limit drops: its default
        // action would end the process, whereas an ignored signal lets the write fail with an
        // error.
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so at no moment is the small limit in force
        // with the default signal action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(TemplateFile, SavedTemplateReadsBackEqualIntoAFolderItCreates)
{
    QTemporaryDir dir;
    const QString path
        = TemplateXml::pathFor(dir.filePath(QStringLiteral("Qr")), QStringLiteral("frAssetBq"));
    TemplateFile file(path);
    QString error;
    ASSERT_TRUE(file.save(Sample(QStringLiteral("固定资产标签")), &error)) << error.toStdString();

    ReportTemplate back;
    ASSERT_TRUE(TemplateXml::read(path, &back, &error, nullptr)) << error.toStdString();
    EXPECT_EQ(back, Sample(QStringLiteral("固定资产标签")));
    EXPECT_FALSE(file.changedOnDisk());
}

TEST(TemplateFile, FailedWriteLeavesTheFileOnDiskIntactAndSaysWhich)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frAssetBq.qxr"));
    TemplateFile file(path);
    QString error;
    ASSERT_TRUE(file.save(Sample(QStringLiteral("原来的")), &error));
    const QByteArray before = Contents(path);

    // Even at one byte a character, 4000 characters outgrow the 100 bytes allowed beyond the old
    // size.
    ReportTemplate bigger = Sample(QString(4000, QChar(u'长')));
    {
        FileSizeLimit full(before.size() + 100);
        EXPECT_FALSE(file.save(bigger, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("frAssetBq.qxr"))) << error.toStdString();
    EXPECT_EQ(Contents(path), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("frAssetBq.qxr")});
    // The failed save must not disturb the remembered state either: the old file still counts as
    // the known one.
    EXPECT_FALSE(file.changedOnDisk());
}

TEST(TemplateFile, ReadOnlyFolderRefusesTheSaveAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frAssetBq.qxr"));
    TemplateFile file(path);
    QString error;
    ASSERT_TRUE(file.save(Sample(QStringLiteral("原来的")), &error));
    const QByteArray before = Contents(path);
    // The execute bit stays so that the file inside can still be reached and read; without the
    // write bit no entry can be created or replaced.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(file.save(Sample(QStringLiteral("新的")), &error));
    // Write permission returns before the checks so that QTemporaryDir can delete the folder's
    // contents at the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Contents(path), before);
    EXPECT_FALSE(error.isEmpty());
}

struct DiskChange
{
    const char* what;
    std::function<void(const QString& path)> change;
    bool noticed;
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const DiskChange& c, std::ostream* os)
{
    *os << c.what;
}

// Writing the same bytes again may move the modification time yet must not count as a change, so
// content decides, not the time stamp.
const DiskChange DiskChanges[] = {
    {"untouched", [](const QString&) {}, false},
    {"rewritten with the same bytes", [](const QString& p) { Overwrite(p, Contents(p)); }, false},
    {"one character changed, same size",
        [](const QString& p) {
            QByteArray b = Contents(p);
            // The two texts differ in their first character, which takes three bytes in UTF-8 in
            // both, so a comparison of sizes alone would miss this change.
            b.replace("原来的", "后来的");
            Overwrite(p, b);
        },
        true},
    {"saved by another workstation",
        [](const QString& p) { TemplateXml::write(Sample(QStringLiteral("别人改的")), p, nullptr); }, true},
    {"removed", [](const QString& p) { QFile::remove(p); }, true},
};

class ChangedOnDisk : public testing::TestWithParam<DiskChange>
{
};

TEST_P(ChangedOnDisk, IsNoticedOnlyWhenTheFileDiffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frAssetList.qxr"));
    ASSERT_TRUE(TemplateXml::write(Sample(QStringLiteral("原来的")), path, nullptr));
    TemplateFile file(path);
    GetParam().change(path);
    EXPECT_EQ(file.changedOnDisk(), GetParam().noticed);
    // Accepts whatever is there now as the known state, which in the "removed" case is the absence
    // of a file.
    file.remember();
    EXPECT_FALSE(file.changedOnDisk());
}

// Test names may not contain spaces, so the descriptions cannot serve; the index gives Case0 to
// Case4.
INSTANTIATE_TEST_SUITE_P(Designer, ChangedOnDisk, testing::ValuesIn(DiskChanges),
    [](const testing::TestParamInfo<DiskChange>& info) { return "Case" + std::to_string(info.index); });

// Absence is a state to remember like any other: still missing means unchanged, and appearing
// means changed.
TEST(TemplateFile, MissingFileThatAppearsCountsAsChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frNew.qxr"));
    TemplateFile file(path);
    EXPECT_FALSE(file.changedOnDisk());
    ASSERT_TRUE(TemplateXml::write(Sample(QStringLiteral("新")), path, nullptr));
    EXPECT_TRUE(file.changedOnDisk());
}

} // namespace
