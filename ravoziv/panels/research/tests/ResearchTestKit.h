// Shared pieces of the research panels' tests: a loopback backend answering a path from the
// stand-in's generator for whatever was asked, the panels built by name, and waiting for what a
// panel paints.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

#include "StandinDocuments.h"
#include "panels/tests/DataPanelTestKit.h"

namespace quorvane::researchtest {

inline constexpr int64_t kNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

// The path answered by the generator for the request's own query, after a delay.
inline void serve(testkit::HttpService& service, const QString& path, standin::DocumentGenerator make,
                  std::function<int(const testkit::HttpRequestRecord&)> delayMs = {}) {
    service.setHandler(path, [make, delayMs](const testkit::HttpRequestRecord& r) {
        const qsizetype q = r.target.indexOf(u'?');
        standin::DocumentClock clock{3, kNowMs, QUrlQuery(q < 0 ? QString() : r.target.mid(q + 1))};
        testkit::HttpReply reply = testkit::HttpReply::json(make(clock));
        reply.delayMs = delayMs ? delayMs(r) : 0;
        return reply;
    });
}

inline void setSymbol(QWidget* panel, const QString& symbol) {
    QMetaObject::invokeMethod(panel, "setSymbol", Qt::DirectConnection, Q_ARG(QString, symbol));
}
inline void askAgain(QWidget* panel) { QMetaObject::invokeMethod(panel, "refresh", Qt::DirectConnection); }

// Waits until the panel paints the text.
inline bool paintsSoon(QWidget* panel, const QString& text, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return paneltest::paints(panel, text); }, timeoutMs);
}

inline QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

inline QString painted(QWidget* panel) { return paneltest::paintedTexts(panel).join(QLatin1Char('|')); }

} // namespace quorvane::researchtest
