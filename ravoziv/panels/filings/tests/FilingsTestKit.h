// Shared pieces of the company filings panels' tests: a loopback backend that answers every
// company route from the stand-in's generators for the company asked (with a chosen delay per
// company), the pinned clock, and a mouse event at a point.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QUrl>
#include <QUrlQuery>

#include "StandinDocuments.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

namespace quorvane::filingstest {

constexpr int64_t kFilingsNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

// The price the quote route gives a company, so each has its own.
inline double quotePrice(const QString& symbol) {
    return 50.0 + double(standin::docnoise::keyOf(symbol.toUtf8().constData()) % 40000) / 100.0;
}

// Every company route answered from the generators; a company in `delays` is answered that
// many milliseconds late.
inline void serveCompanies(testkit::HttpService& service, const QHash<QString, int>& delays = {}) {
    const std::pair<const char*, standin::DocumentGenerator> routes[] = {
        {"/api/panels/financials", &standin::financialsJson},
        {"/api/panels/stock-scorecard", &standin::stockScorecardJson},
        {"/api/panels/stock-screener", &standin::filingScreenerJson},
        {"/api/panels/corporate-blueprint", &standin::corporateBlueprintJson},
        {"/api/panels/institutional-holdings", &standin::institutionalHoldingsJson},
        {"/api/panels/company-relationships", &standin::companyRelationshipsJson},
    };
    for (const auto& route : routes) {
        // Named, not bound: a lambda may capture a structured binding only from C++20 compilers
        // newer than some the terminal builds with.
        const standin::DocumentGenerator make = route.second;
        service.setHandler(QLatin1String(route.first), [make, delays](const testkit::HttpRequestRecord& r) {
            const QUrlQuery query{QUrl(r.target)};
            testkit::HttpReply reply = testkit::HttpReply::json(make({3, kFilingsNowMs, query}));
            reply.delayMs = delays.value(query.queryItemValue(QStringLiteral("symbol")));
            return reply;
        });
    }
    service.setHandler(QStringLiteral("/api/panels/batch-quote"), [delays](const testkit::HttpRequestRecord& r) {
        const QString symbol = QUrlQuery(QUrl(r.target)).queryItemValue(QStringLiteral("symbols"));
        const QJsonObject quote{{QStringLiteral("symbol"), symbol},
                                {QStringLiteral("last"), quotePrice(symbol)},
                                {QStringLiteral("change_pct"), 1.25}};
        testkit::HttpReply reply = testkit::HttpReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("quotes"), QJsonArray{quote}}}).toJson(QJsonDocument::Compact));
        reply.delayMs = delays.value(symbol);
        return reply;
    });
}

// A generated document for a company, as the routes above give it.
inline QJsonObject documentFor(standin::DocumentGenerator make, const QString& symbol) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    return QJsonDocument::fromJson(make({3, kFilingsNowMs, query})).object();
}

inline void press(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

inline void move(QWidget* w, const QPoint& at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace quorvane::filingstest
