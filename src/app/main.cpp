#include "AppPaths.h"
#include "AppStartup.h"
#include "GridReportRunner.h"
#include "HostServices.h"
#include "WidgetHostServices.h"
#include "WidgetMap.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int main(int argc, char** argv)
{
    // Without TZ the C library looks at /etc/localtime again for every local-time conversion, and
    // the PostgreSQL driver converts every date it reads: a noticeable share of a large list.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quorvex"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quorvex"), QIcon(QStringLiteral(":/quorvex.svg"))));
    {
        // Everything else is set in the program; --help lists Qt's own options too.
        QCommandLineParser p;
        p.setApplicationDescription(QStringLiteral("Quorvex固定资产管理软件"));
        p.addHelpOption();
        p.addVersionOption();
        p.process(app);
    }
    WidgetHostServices host;
    HostServices::install(&host);
    GridReportRunner reports;
    ReportRunner::install(&reports);
    AppPaths::setCurrent(AppPaths::resolve(QApplication::applicationDirPath()));
    WidgetMap::startFromEnvironment();
    const int rc = RunQuorvex(app, AppPaths::current());
    ReportRunner::install(nullptr);
    HostServices::install(nullptr);
    return rc;
}
