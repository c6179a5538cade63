// The road every company research panel takes to its document: the symbol trimmed and
// upper-cased, an unchanged one ignored, futures contracts refused before any request where the
// panel serves equities only, hidden panels asking nothing where the panel asks only while
// shown, and the reply applied only under the symbol it was asked for. A symbol change that sends
// nothing (a futures contract, an empty symbol, a hidden panel) still drops the request in
// flight, so the last company's answer never lands under the new symbol. The reading rules that
// differ between the panels (an "error" key, the separator of the failure status, the loading
// words) are parameters.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

#include "panels/kit/FeedStatus.h"

class QWidget;

namespace quorvane {

class PanelDataFetcher;

namespace company {

class CompanyFetch;

struct FollowRules {
    const char* path = ""; // the service path without its query
    int timeoutMs = 9000;
    bool equitiesOnly = true;    // a futures contract symbol is never asked for
    bool whileVisible = false;   // asks only while the panel is shown
    bool emptyIsASymbol = false; // an empty symbol is a change (back to no symbol), not ignored
    bool errorKeyFails = true;   // a top-level "error" key makes the reply a failure with its text
    // The failure status: "STALE"/"OFFLINE", this separator and the failure text.
    feed::Separator separator = feed::Separator::EmDash;
    // The status while a new symbol's document is awaited, "%1" the symbol.
    const char* loading = QT_TR_NOOP("Loading %1\u2026");
    QList<std::pair<QString, QString>> fixedQuery = {}; // sent after the symbol
};

class CompanyFollow : public QObject {
    Q_OBJECT
public:
    enum class Ask {
        Sent,     // a request is on its way
        NoSymbol, // nothing to ask for
        Futures,  // a futures contract: the panel shows "EQUITY ONLY"
        Hidden,   // the panel is hidden and asks only while shown
    };

    // The panel is the fetch's parent and the widget whose visibility gates the requests.
    CompanyFollow(QWidget* panel, FollowRules rules);

    // Takes a new symbol from the link group, the bus or the trader; true when it changed the
    // panel's symbol (the panel then resets its state and asks). A change drops the request in
    // flight at once.
    bool take(const QString& text);
    // Sets the symbol as given, without trimming or a request: the bus's symbol at construction.
    void adopt(const QString& symbol) { m_symbol = symbol; }
    // The Part's refresh: asks for the current symbol unless a rule says otherwise.
    Ask ask();
    // The equity panels' setSymbol: true when the symbol changed, the panel's data flag then
    // dropped and its status the loading words (the panel repaints and asks).
    bool change(const QString& text, bool& holding, QString& status);
    // The equity panels' refresh: true when a futures contract was refused, the data flag then
    // dropped and the status "EQUITY ONLY" (the panel repaints).
    bool askOrRefuse(bool& holding, QString& status);
    // The note of a panel without data for no symbol or a futures contract; empty otherwise.
    static QString symbolNote(const QString& symbol);

    QString symbol() const { return m_symbol; }
    const FollowRules& rules() const { return m_rules; }
    PanelDataFetcher* fetcher() const;

    // The reply as the panel's document, or nothing with the failure text: "bad json" for a body
    // that is not a JSON object, the "error" key's text (empty when it is not a string) where the
    // rules make that a failure.
    std::optional<QJsonObject> document(const QByteArray& bytes, QString* failure) const;
    // "STALE" while data is held, else "OFFLINE", the rules' separator and the text.
    QString failureStatus(bool holdingData, const QString& error) const;
    // The loading status for the current symbol.
    QString loadingStatus() const;

    static QString equityOnlyStatus() { return QStringLiteral("EQUITY ONLY"); }
    static QString selectSymbolNote() { return QStringLiteral("Select a symbol (links to the active chart group)"); }
    // "Equity symbol required — %1 is a future", the symbol filled in.
    static QString futureNote(const QString& symbol);

signals:
    // The answer to the request for the current symbol; answers for any other are dropped.
    void replied(const QByteArray& bytes);
    void failed(const QString& error);

private:
    QWidget* m_panel;
    FollowRules m_rules;
    CompanyFetch* m_fetch;
    QString m_symbol;
};

// Normalises a symbol the way every company panel takes it.
QString takenSymbol(const QString& text);

} // namespace company
} // namespace quorvane
