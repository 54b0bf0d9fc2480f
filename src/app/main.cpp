#include "AppStartup.h"
#include "HostServices.h"
#include "WidgetHostServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    WidgetHostServices host;
    HostServices::install(&host);
    const int rc = RunQuorvex(app, QApplication::applicationDirPath());
    HostServices::install(nullptr);
    return rc;
}
