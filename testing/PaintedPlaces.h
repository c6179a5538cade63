// What a panel's texts are laid against, read back from its painted-place report as the mirror
// scan reads it: each run with its box and its place ("panel", "axis", or "plot <left> <top>
// <width> <height>"), for tests of a panel's layout on either desk. Include it only from a test
// program that links the terminal (the report is one of its switches).
#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include "app/switches/PaintedTextReport.h"

namespace quorvane::testkit {

struct PlacedRun {
    QRect box; // in the panel's pixels
    QString place;
    QString text;
};

// The runs the panel's own painters put down as it stands now; empty when the report could not
// be written.
inline QList<PlacedRun> placedRuns(QWidget* panel) {
    QList<PlacedRun> out;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.places"));
    if (!dir.isValid() || !switches::writePaintedPlaces(panel, path))
        return out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 7)
            out.append(
                {QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()), parts[5], parts[6]});
    }
    return out;
}

// The places of the runs whose text, trimmed, is `text` (a text painted twice has both).
inline QStringList placesOf(const QList<PlacedRun>& runs, const QString& text) {
    QStringList out;
    for (const PlacedRun& r : runs)
        if (r.text.trimmed() == text)
            out << r.place;
    return out;
}

// Each text's places, trimmed, for a test that looks its runs up by what they say; empty when the
// report could not be written.
inline QHash<QString, QStringList> placesByText(QWidget* panel) {
    QHash<QString, QStringList> out;
    for (const PlacedRun& r : placedRuns(panel))
        out[r.text.trimmed()] << r.place;
    return out;
}

// The plot frame as the report writes it, for a run laid against that plot.
inline QString plotPlace(const QRect& frame) {
    return QStringLiteral("plot %1 %2 %3 %4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
}

} // namespace quorvane::testkit
