// The gamma fan-out: the cache pushed to every surface that draws gamma, each under the gamma
// symbol of its own symbol, through the surfaces' own setters. A surface whose symbol has no
// gamma (or was never fetched) is cleared rather than left with another symbol's data, and the
// status text each surface gets is the one of its own gamma symbol.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class Chart;
class FootprintV2Window;
class GexProfileWindow;
class LadderGammaTarget;
class TpoV2Window;
struct GexCache;

// Every surface of one window, gathered when the fan-out runs.
struct GexSurfaceSet {
    Chart* primaryChart = nullptr;
    LadderGammaTarget* primaryDom = nullptr;
    QList<FootprintV2Window*> footprints;
    QList<TpoV2Window*> tpos;
    struct Extra {
        QString kind; // "gexProfile", "chartV3", "domV2"; others are skipped
        QWidget* widget = nullptr;
    };
    QList<Extra> extras;
    GexProfileWindow* primaryPanel = nullptr;
};

struct GexFanOutHooks {
    // The gamma status of a gamma symbol (translated by the fan-out).
    std::function<QString(const QString& gammaSymbol)> statusFor;
    // Studies read gamma under the chart's own symbol; off in tests that do not want it.
    bool publishToStudies = true;
    int64_t nowMs = 0;
};

// Pushes the cache to every surface of the set.
void applyGexToSurfaces(const GexCache& cache, const GexSurfaceSet& surfaces, const GexFanOutHooks& hooks);

// The symbol the narrator watches: the primary chart's when it exists, is visible and has one,
// else the symbol bus's.
QString gexNarratorSymbol(Chart* primaryChart, const QString& busSymbol);

} // namespace quorvane
