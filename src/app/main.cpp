#include "AppStartup.h"
#include "GridReportRunner.h"
#include "HostServices.h"
#include "WidgetHostServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Without TZ the C library looks at /etc/localtime again for every local-time conversion, and
    // the PostgreSQL driver converts every date it reads: a noticeable share of a large list.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    WidgetHostServices host;
    HostServices::install(&host);
    GridReportRunner reports;
    ReportRunner::install(&reports);
    const int rc = RunQuorvex(app, QApplication::applicationDirPath());
    ReportRunner::install(nullptr);
    HostServices::install(nullptr);
    return rc;
}
