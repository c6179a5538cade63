// The documents a panel row links to open in the system's browser, and only web documents do:
// a link is opened when it is a valid http or https address with a host. Anything else (file:,
// smb:, javascript:, an application's own scheme) would hand the service's text to a local
// handler, so it is refused and the refusal logged with its scheme (never the whole link).
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

namespace quorvane::feed {

// The link as a URL when it is a web page's address (the one rule in services/WebAddress.h);
// an empty URL otherwise.
QUrl webLinkUrl(const QString& link);
// Hands a web link to the system's URL handler; refuses and logs any other. True when handed.
bool openWebLink(const QString& link);

// The rows of the last picture that carry a link, for a click: the first rectangle holding
// the point (edges included) gives the link.
struct LinkHits {
    QList<QPair<QRect, QString>> hits;
    void clear() { hits.clear(); }
    void add(const QRect& row, const QString& link) {
        if (!link.isEmpty())
            hits.append({row, link});
    }
    QString linkAt(const QPoint& point) const;
};

} // namespace quorvane::feed
