// Opening row links; see WebLinks.h.
#include "panels/kit/WebLinks.h"

#include <QDesktopServices>

#include "core/Logging.h"
#include "services/WebAddress.h"

namespace quorvane::feed {

// Checks a row's link and hands it to the system only when it yields a URL, and finds which link a
// clicked point falls on.
QUrl webLinkUrl(const QString& link) { return webPageUrl(link); }

bool openWebLink(const QString& link) {
    const QUrl url = webLinkUrl(link);
    if (url.isEmpty()) {
        // The refused text is parsed again for its scheme, cut to 32 characters to keep the log
        // line short.
        const QString scheme = QUrl(link.trimmed(), QUrl::TolerantMode).scheme();
        const QString shown = scheme.isEmpty() ? QStringLiteral("(none)") : scheme.left(32);
        logFormatted(LogLevel::Warn, "panel link refused: scheme {} is not a web address", shown.toStdString());
        qWarning("panel link refused: scheme %s is not a web address", qPrintable(shown));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QString LinkHits::linkAt(const QPoint& point) const {
    // Rectangles are tried in the order they were added.
    for (const auto& [rect, link] : hits)
        if (rect.contains(point))
            return link;
    return {};
}

} // namespace quorvane::feed
