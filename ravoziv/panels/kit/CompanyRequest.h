// How the company panels ask the service about one company: the symbol they send (the trader's
// symbol trimmed, upper-cased and cut before an inner "." so BRK.B asks for BRK), query values
// encoded through QUrlQuery, and a fetch that keeps the symbol it was sent for, so a reply can
// only ever be shown under the company it describes.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

#include "shell/SymbolBus.h"

namespace quorvane {

class PanelDataFetcher;

namespace company {

// The company a panel shows before the trader picks one.
QString defaultSymbol();
// The request form of a symbol: trimmed, upper-cased and, when it holds a "." after its first
// character, cut before the first ".". An empty symbol stays empty.
QString requestSymbol(const QString& symbol);
// The symbol a panel starts on: the bus's current one, else the default.
QString startingSymbol(const SymbolBus* bus);
// Whether a reply's own "symbol" belongs to the panel's symbol: equal, without regard to case,
// to the request form of the current symbol. An empty reply symbol never matches.
bool payloadMatches(const QString& replySymbol, const QString& currentSymbol);
// A service path with its query: every value percent-encoded as a query value ("&", "=", "#",
// "+" and blanks included), keys and values in the order given.
QString pathWithQuery(const QString& path, const QList<std::pair<QString, QString>>& items);

// One company endpoint: a fetcher of its own that remembers the symbol each request was for.
// A new request, or drop(), supersedes the one before: its reply and its retries never arrive.
class CompanyFetch : public QObject {
    Q_OBJECT
public:
    // The path without query, the query key the symbol goes under, the request time-out.
    CompanyFetch(const QString& path, const QString& symbolKey, int timeoutMs, QObject* parent);

    // Query items sent after the symbol on every request ("limit", "10"), in order.
    void setFixedQuery(const QList<std::pair<QString, QString>>& items) { m_fixed = items; }
    // Asks for the company (in its request form).
    void fetch(const QString& requestSymbol);
    // Gives up the pending request, if any: a symbol change while hidden.
    void drop();
    // The symbol of the latest request; empty after drop() and before the first request.
    QString symbol() const { return m_symbol; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }

signals:
    // The answer to the latest request, with the symbol it was asked for.
    void fetched(const QString& symbol, const QByteArray& bytes);
    void failed(const QString& symbol, const QString& error);

private:
    PanelDataFetcher* m_fetcher;
    QString m_path;
    QString m_key;
    QList<std::pair<QString, QString>> m_fixed;
    int m_timeoutMs;
    QString m_symbol;
};

// Connects the bus's symbol changes to the panel's onSymbolChanged and returns the symbol the
// panel starts on (the bus's, else the default).
template <typename Panel>
QString followSymbol(SymbolBus* bus, Panel* panel) {
    if (bus)
        QObject::connect(bus, &SymbolBus::symbolChanged, panel, &Panel::onSymbolChanged);
    return startingSymbol(bus);
}

// Hands the fetch's answers to the panel's slots, and only while the panel's symbol (its
// symbol(), in request form) is the one the request was sent for.
template <typename Panel>
void routeReplies(CompanyFetch* fetch, Panel* panel, void (Panel::*fetched)(const QByteArray&),
                  void (Panel::*failed)(const QString&) = nullptr) {
    QObject::connect(fetch, &CompanyFetch::fetched, panel, [panel, fetched](const QString& asked, const QByteArray& b) {
        if (asked == requestSymbol(panel->symbol()))
            (panel->*fetched)(b);
    });
    if (failed)
        QObject::connect(fetch, &CompanyFetch::failed, panel, [panel, failed](const QString& asked, const QString& e) {
            if (asked == requestSymbol(panel->symbol()))
                (panel->*failed)(e);
        });
}

} // namespace company
} // namespace quorvane
