// The company panels' request helper; see CompanyRequest.h.
#include "panels/kit/CompanyRequest.h"

#include <QUrlQuery>

#include "data/PanelDataFetcher.h"
#include "shell/SymbolBus.h"

namespace quorvane::company {

QString defaultSymbol() { return QStringLiteral("NVDA"); }

QString requestSymbol(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // A dot at index 0 fails this test, so ".X" stays whole instead of becoming empty; " brk.b "
    // has its dot at 3 and gives "BRK".
    if (dot > 0)
        s.truncate(dot);
    return s;
}

QString startingSymbol(const SymbolBus* bus) {
    const QString s = bus ? bus->symbol() : QString();
    return s.isEmpty() ? defaultSymbol() : s;
}

bool payloadMatches(const QString& replySymbol, const QString& currentSymbol) {
    if (replySymbol.isEmpty())
        return false;
    // Only the current symbol is reduced: with BRK.B on the panel a reply of "brk" matches, one of
    // "BRK.B" does not.
    return replySymbol.compare(requestSymbol(currentSymbol), Qt::CaseInsensitive) == 0;
}

QString pathWithQuery(const QString& path, const QList<std::pair<QString, QString>>& items) {
    QUrlQuery query;
    for (const auto& [key, value] : items) {
        // QUrlQuery keeps "+" and "%" as given; a server may read "+" as a blank and "%" as
        // the start of an escape, so both are written escaped first.
        QString v = value;
        // "%" has to go first: after the "+" step it would escape the new "%2B" again, to "%252B".
        // In this order "a+b%" becomes "a%2Bb%25".
        v.replace(QLatin1Char('%'), QLatin1String("%25"));
        v.replace(QLatin1Char('+'), QLatin1String("%2B"));
        query.addQueryItem(key, v);
    }
    return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

CompanyFetch::CompanyFetch(const QString& path, const QString& symbolKey, int timeoutMs, QObject* parent)
    : QObject(parent), m_fetcher(new PanelDataFetcher(this)), m_path(path), m_key(symbolKey), m_timeoutMs(timeoutMs) {
    // The symbol is read when the reply arrives, not captured per request, so this relies on the
    // fetcher dropping superseded replies.
    connect(m_fetcher, &PanelDataFetcher::fetched, this, [this](const QByteArray& bytes) {
        if (!m_symbol.isEmpty())
            emit fetched(m_symbol, bytes);
    });
    connect(m_fetcher, &PanelDataFetcher::failed, this, [this](const QString& error) {
        if (!m_symbol.isEmpty())
            emit failed(m_symbol, error);
    });
}

void CompanyFetch::fetch(const QString& requestSymbol) {
    // Set before the fetcher starts, so that an answer or failure finds the new symbol.
    m_symbol = requestSymbol;
    QList<std::pair<QString, QString>> items{{m_key, requestSymbol}};
    items.append(m_fixed);
    m_fetcher->fetch(pathWithQuery(m_path, items), m_timeoutMs);
}

void CompanyFetch::drop() {
    // Cleared first, so the handlers' empty check already holds while the fetcher abandons the
    // request.
    m_symbol.clear();
    m_fetcher->abandon();
}

} // namespace quorvane::company
