// Opens and closes the six list forms a clerk opens all day (the change, borrowing and repair
// lists, 资产折旧, 固定资产年度折旧表 and the work log viewer) round after round on a small SQLite
// register and prints the resident memory: after the warm-up rounds, which fill Qt's caches
// (fonts, styles, the icon cache), it must stay flat. Beside it, as a check that the measurement
// sees a leak of that size, the same rounds with the twenty tool-bar pictures the forms used to
// build anew at every opening.
//
//   form_memory_bench [--rounds N] [--warmup N] [--dir FOLDER] [--keep]
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataServices.h"
#include "OperState.h"
#include "TfrmAssetBGman.h"
#include "TfrmAssetJYman.h"
#include "TfrmAssetNDzjtj.h"
#include "TfrmAssetWXman.h"
#include "TfrmAssetZjtj.h"
#include "TfrmRZlistGL.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <cstdio>
#include <memory>

using namespace Bench;

namespace {

constexpr int Assets = 2000;
constexpr int Forms = 6;

template <typename Form> void openAndClose(DataServices& dm)
{
    auto form = std::make_unique<Form>(dm);
    form->show();
    QApplication::processEvents();
    form->close();
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void round(DataServices& dm, bool rebuildIcons)
{
    openAndClose<TfrmAssetBGman>(dm);
    openAndClose<TfrmAssetJYman>(dm);
    openAndClose<TfrmAssetWXman>(dm);
    openAndClose<TfrmAssetZjtj>(dm);
    openAndClose<TfrmAssetNDzjtj>(dm);
    openAndClose<TfrmRZlistGL>(dm);
    if (rebuildIcons) {
        // What each opening did before: its tool bar's pictures built anew and drawn.
        for (int i = 0; i < Forms; ++i) {
            for (int p = 0; p < 20; ++p) {
                const QIcon icon = QApplication::style()->standardIcon(
                    QStyle::StandardPixmap(QStyle::SP_TitleBarMenuButton + p));
                (void)icon.pixmap(24, QIcon::Normal);
                (void)icon.pixmap(24, QIcon::Disabled);
            }
        }
    }
}

// Runs the rounds and prints the resident memory; true when it stayed flat after the warm-up
// (under 1 kB per opening over the measured rounds).
bool measure(DataServices& dm, const char* label, int warmup, int rounds, bool rebuildIcons)
{
    for (int i = 0; i < warmup; ++i)
        round(dm, rebuildIcons);
    const long start = currentKb();
    std::printf("  %s\n    after %d warm-up rounds: %ld kB\n", label, warmup, start);
    long last = start;
    for (int i = 1; i <= rounds; ++i) {
        round(dm, rebuildIcons);
        if (i % qMax(1, rounds / 5) == 0) {
            last = currentKb();
            std::printf("    after %5d more rounds: %ld kB (%+ld kB)\n", i, last, last - start);
        }
    }
    const double perOpening = double(last - start) / (double(rounds) * Forms);
    const bool flat = perOpening < 1.0;
    std::printf("    %.2f kB per opening over %d openings: %s\n", perOpening, rounds * Forms,
        rebuildIcons ? "(the old way, for comparison)" : (flat ? "flat" : "GROWS"));
    return flat || rebuildIcons;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rounds", "Measured rounds of the six forms.", "N", "1000"},
            {"warmup", "Rounds before the measurement, to fill the caches.", "N", "100"}},
        [](const QCommandLineParser& parser) {
            const int rounds = qMax(1, parser.value("rounds").toInt());
            const int warmup = qMax(0, parser.value("warmup").toInt());
            BenchDatabase bench(Engine::SQLite, Assets, parser.value("dir"), parser.isSet("keep"));
            if (!bench.open())
                return 1;
            DataServices dm(bench.db(), bench.dialect());
            CurOper() = OperState();
            CurOper().OperName = QStringLiteral("admin");
            std::printf("SQLite, %d assets, %d forms a round\n", Assets, Forms);
            bool ok = measure(dm, "the forms as they are", warmup, rounds, false);
            measure(dm, "the forms with their pictures built anew at each opening", warmup, rounds / 4, true);
            return ok ? 0 : 1;
        });
}
