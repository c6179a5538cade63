// One offered build of the update manifest: what the check reports, the window offers and the
// download takes back. A plain value that travels in signals.
#pragma once

#include <QMetaType>
#include <QString>

namespace quorvane {

struct UpdateInfo {
    QString version;
    QString url;
    QString sha256; // expected SHA-256 of the download, hexadecimal
    QString notes;
    bool mandatory = false;
    // "portable" replaces the executable file; anything else is a disk image with a bundle.
    QString kind = QStringLiteral("installer");
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::UpdateInfo)
