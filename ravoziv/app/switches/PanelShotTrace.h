// The panel shot's trace (QUORVANE_PANELSHOT_TRACE=<file>): one timestamped line per step, so a
// shot that hangs or paints the wrong thing says where it was.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace quorvane::switches {

struct PanelShotTrace {
    QString path;
    void operator()(const QString& text) const {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return;
        file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + text.toUtf8() + '\n');
    }
};

} // namespace quorvane::switches
