#pragma once

#include "DepreciationRun.h"

#include <functional>
#include <memory>

class QWidget;
class RowSource;

// Runs a depreciation computation for a form: a progress window with "取消" appears when the run
// takes longer than a second, a failure is reported with the database's message, and a
// cancelled or failed run gives no rows (the form then shows none rather than a part).
//
//     auto rows = DepreciationProgress::Run(this,
//         [&](DepreciationRun& run, const DepreciationRun::Progress& p, QString* error) {
//             return run.runMonth(dm, scope, y, m, p, error);
//         }, &note);
//     StatusPanels[1]->setText(run note ...);
class DepreciationProgress
{
public:
    using Start = std::function<DepreciationRun::Outcome(
        DepreciationRun& run, const DepreciationRun::Progress& progress, QString* error)>;

    // The rows of the run, or null after a failure (reported) or a cancel. leftOutNote: the
    // run's note on assets it could not compute (empty when none).
    static std::unique_ptr<RowSource> Run(
        QWidget* parent, const Start& start, QString* leftOutNote = nullptr);
};
