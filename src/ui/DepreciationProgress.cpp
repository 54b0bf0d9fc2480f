/*
 * Runs the computation handed in as a callback on the calling thread and keeps a progress window
 * alive through the callback's progress reports. Only a completed run hands its rows to the
 * caller, who then owns them.
 */
#include "DepreciationProgress.h"

#include "DataServices.h"
#include "HostServices.h"
#include "RowSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

std::unique_ptr<RowSource> DepreciationProgress::Run(
    QWidget* parent, const Start& start, QString* leftOutNote)
{
    if (leftOutNote)
        leftOutNote->clear();
    QProgressDialog dialog(QStringLiteral("正在计算折旧..."), QStringLiteral("取消"), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(1000);
    // With a range of 0 to 0, setValue(0) is already the maximum; automatic reset would take that
    // as finished and hide the window at each report.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QElapsedTimer clock;
    clock.start();
    const DepreciationRun::Progress progress = [&](qint64 rows) {
        // The window appears by itself after its minimum duration once it is told of progress.
        dialog.setLabelText(QStringLiteral("正在计算折旧... 已处理 %1 项资产").arg(rows));
        dialog.setValue(0);
        // The computation occupies this thread, so a click on the cancel button is noticed only
        // while events are processed here; the false returned afterwards tells the run to stop.
        QApplication::processEvents();
        return !dialog.wasCanceled();
    };
    DepreciationRun run;
    QString error;
    const DepreciationRun::Outcome outcome = start(run, progress, &error);
    dialog.close();
    switch (outcome) {
    case DepreciationRun::Outcome::Done:
        if (leftOutNote)
            *leftOutNote = run.leftOutNote();
        return run.takeRows();
    case DepreciationRun::Outcome::Failed:
        ShowMess(DataServices::openFailText() + error, MessError);
        return nullptr;
    case DepreciationRun::Outcome::Cancelled:
        break;
    }
    return nullptr;
}
