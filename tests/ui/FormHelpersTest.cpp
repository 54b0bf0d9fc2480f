/*
 * Tries the form helpers on small widgets that are built inside a test and never shown, then reads
 * back the enabled state, dynamic properties or displayed text the helper left behind. The tests
 * share no fixture and can run in any order. Two of them change state of the whole process, the
 * installed translator and the PATH variable, and put it back in their last lines. The document
 * opener test also needs a running event loop, because its result arrives through a callback after
 * the call has returned.
 */
#include "FormHelpers.h"
#include "FileKinds.h"
#include "WidgetHostServices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

TEST(FormHelpers, PictureKindsByExtension)
{
    struct Case
    {
        const char* name;
        int kind;
        bool jpeg;
    };
    // Only the extension of the last path component decides, in any letter case: "dir.jpg/file"
    // and the dotless "jpg" both give kind 0, while "c:\a.b\x.JPEG" skips the dot in the folder
    // name and gives 2.
    const Case cases[] = {{"a.bmp", 1, false}, {"A.BMP", 1, false}, {"photo.JPG", 2, true},
        {"x.jpeg", 2, true}, {"anim.Gif", 3, false}, {"pic.png", 0, false}, {"jpg", 0, false},
        {"dir.jpg/file", 0, false}, {"c:\\a.b\\x.JPEG", 2, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ImageKindOfFile(c.name), c.kind) << c.name;
        EXPECT_EQ(IsJpegFile(c.name), c.jpeg) << c.name;
    }
}

TEST(FormHelpers, NavButtonsStopAtTheFirstMissingName)
{
    QWidget form;
    QList<QPushButton*> buttons;
    // The buttons are stored in this order, so index 2 is tbNext, the last one before the gap, and
    // index 3 is tbPrint, the first one after it.
    for (const char* n : {"tbFirst", "tbPrior", "tbNext", "tbPrint", "tbSet"}) { // no tbLast
        auto* b = new QPushButton(&form);
        b->setObjectName(n);
        buttons << b;
    }
    EnableNavButtons(&form, false);
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[2]->isEnabled());
    EXPECT_TRUE(buttons[3]->isEnabled()) << "tbPrint comes after the missing tbLast";
    EXPECT_TRUE(buttons[4]->isEnabled());
}

TEST(FormHelpers, InputMethodNameOnlyForChineseControlsAndOnlyWhenConfigured)
{
    QWidget form;
    auto* chinese = new QLineEdit(&form);
    chinese->setProperty("imeMode", "chinese");
    auto* code = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setProperty("imeMode", "chinese");

    // A name of blanks counts as no name. This call has to come first, since the next one sets the
    // property whose absence is checked here.
    ApplyImeName(&form, QStringLiteral("  "));
    EXPECT_FALSE(chinese->property("imeName").isValid()) << "no name configured: no preference anywhere";

    ApplyImeName(&form, QStringLiteral("拼音"));
    EXPECT_EQ(chinese->property("imeName").toString(), QStringLiteral("拼音"));
    EXPECT_EQ(combo->property("imeName").toString(), QStringLiteral("拼音"));
    // This edit has no imeMode property, so it must stay without a preference even when a name is
    // configured.
    EXPECT_FALSE(code->property("imeName").isValid());
    EXPECT_TRUE(chinese->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(FormHelpers, QtsOwnTextsAreChinese)
{
    // File dialogs and the text boxes' context menu speak the program's language.
    QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translations are installed with the program";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("查找范围："));
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    // The translator belongs to the caller. Taking it out gives later tests in the same process
    // the untranslated texts again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(FormHelpers, PasswordBoxesMaskWithAsterisks)
{
    QLineEdit edit;
    MakePasswordEdit(&edit);
    edit.setText("secret");
    // The box is never shown, so polishing is forced here; a mask character supplied by the style
    // or a style sheet would otherwise not be in effect yet.
    edit.ensurePolished();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.displayText(), QStringLiteral("******"));
}

TEST(FormHelpers, ADocumentNothingOpensIsReportedWhenTheOpenerGivesUp)
{
    // A stand-in for the desktop's opener: exits as xdg-open does when no program takes the
    // file (3), or as when one did (0).
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    const QByteArray oldPath = qgetenv("PATH");
    // The temporary folder goes in front so that the script is found before an installed xdg-open.
    // The old path stays behind it because the script itself needs sleep.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    WidgetHostServices host;
    for (const int exitCode : {3, 0}) {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\nsleep 0.2\nexit %1\n").arg(exitCode).toLatin1());
        script.close();
        // A newly written file is not executable, and the script could not be started without this
        // bit.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        int failures = 0;
        host.openDocument(bin.filePath(QStringLiteral("a.xlsx")), [&] { ++failures; });
        // The script sleeps 0.2 seconds before it exits, so a failure counted already here could
        // not have come from its exit code.
        EXPECT_EQ(failures, 0) << "the opener's answer comes later";
        QElapsedTimer waited;
        waited.start();
        // With exit code 3 the loop ends at the first failure or after 3000 ms. With 0 there is
        // nothing to wait for, so it runs the full 800 ms, well past the script's 200 ms, to give
        // a wrong report time to arrive.
        while (waited.elapsed() < 3000 && (exitCode != 0 ? failures == 0 : waited.elapsed() < 800))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(failures, exitCode != 0 ? 1 : 0) << "exit code " << exitCode;
    }
    qputenv("PATH", oldPath);
}
