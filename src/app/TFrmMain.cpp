#include "TFrmMain.h"

#include "HostServices.h"
#include "Product.h"
#include "TdmData.h"
#include "WidgetHostServices.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(Product::ProductName() + Product::ProductVersion());
    setMinimumSize(800, 560);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* banner = new QLabel(central);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setAlignment(Qt::AlignCenter);
    QFont f = banner->font();
    f.setPixelSize(22);
    banner->setFont(f);
    banner->setText(Product::ProductName().trimmed());
    layout->addWidget(banner);
    setCentralWidget(central);

    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(i == 3 ? 240 : 160);
        statusBar()->addPermanentWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
    }
    if (TdmData* dm = dmData())
        setStatusPanel(2, QStringLiteral("数据库：") + dm->DatabaseName);
    setStatusPanel(3, Product::StatusCaption());

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    m_clock->start();
    Timer1Timer();

    DispFormPos(this, 0);
}

void TFrmMain::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString TFrmMain::statusPanel(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TFrmMain::Timer1Timer()
{
    setStatusPanel(0, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    const QString q = QStringLiteral("真的要退出“") + Product::ProductName() + QStringLiteral("”软件吗？");
    if (ShowMess(q, MessQuestion) == MessYes)
        event->accept();
    else
        event->ignore();
}
