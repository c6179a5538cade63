// The web page rule; see WebAddress.h.
#include "services/WebAddress.h"

namespace quorvane {

QUrl webPageUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace quorvane
