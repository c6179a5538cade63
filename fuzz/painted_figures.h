// The check the panel fuzz targets share on what a panel paints: every text is recorded rather
// than drawn, and a figure derived from hostile but finite numbers (1e308 + 1e308, a change over
// a zero base) shows the missing mark, never "nan" or "inf".
#pragma once

#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "render/PerfPanel.h"
#include "render/tests/NonFiniteText.h"
#include "render/tests/TextRecorder.h"

inline void paintsOnlyNumbers(QWidget* panel, const char* target) {
    quorvane::testing_support::TextRecorder recorder(std::max(panel->width(), 1), std::max(panel->height(), 1));
    {
        QPainter p(&recorder);
        if (auto* cached = qobject_cast<quorvane::PerfPanel*>(panel))
            cached->paintContentOnto(p);
        else
            panel->render(&p);
    }
    const QString shown = quorvane::testing_support::firstNonFinite(recorder.all());
    if (!shown.isEmpty()) {
        std::fprintf(stderr, "%s: %s paints \"%s\"\n", target, panel->metaObject()->className(),
                     shown.toUtf8().constData());
        std::abort();
    }
}
