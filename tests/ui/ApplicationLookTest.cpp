#include "Product.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

// Fields that cannot be typed in show the window colour behind their text, as the desktop draws
// them, and take the editable look back when they become editable.
TEST(ApplicationLook, ReadOnlyFieldsLookReadOnly)
{
    InstallReadOnlyLook(*qApp);
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QColor base = QApplication::palette().color(QPalette::Base);
    ASSERT_NE(window, base);

    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setReadOnly(true);
    auto* memo = new QPlainTextEdit(&form);
    memo->setReadOnly(true);
    auto* date = new QDateEdit(&form);
    date->setReadOnly(true);
    auto* open = new QLineEdit(&form);
    form.show();
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);
    EXPECT_EQ(memo->palette().color(QPalette::Base), window);
    EXPECT_EQ(date->palette().color(QPalette::Base), window);
    EXPECT_EQ(open->palette().color(QPalette::Base), base);

    edit->setReadOnly(false);
    EXPECT_EQ(edit->palette().color(QPalette::Base), base);
    open->setReadOnly(true);
    EXPECT_EQ(open->palette().color(QPalette::Base), window);
}

// A message box is as wide as its title needs, however short its text.
TEST(ApplicationLook, AMessageBoxIsWideEnoughForItsTitle)
{
    QMessageBox box;
    box.setWindowTitle(Product::ApplicationTitle());
    box.setText(QStringLiteral("确定？"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    const int before = box.sizeHint().width();
    FitTitle(&box);
    EXPECT_GE(box.sizeHint().width(), TitleWidth(&box));
    EXPECT_GT(TitleWidth(&box), before) << "the title is the wider of the two here";
}
