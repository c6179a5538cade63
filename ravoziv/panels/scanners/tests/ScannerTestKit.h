// What the scanner tests share: every panel of the family behind one face (its feed, status,
// rows, empty text and picture), a good reply of n rows for each, and pixel counting.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QMouseEvent>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "panels/scanners/CatalystFeedWindow.h"
#include "panels/scanners/CorpActionsFeedWindow.h"
#include "panels/scanners/EarningsCalendarWindow.h"
#include "panels/scanners/FdaCatalystWindow.h"
#include "panels/scanners/FeedPanel.h"
#include "panels/scanners/HaltsWindow.h"
#include "panels/scanners/IntelScreenWindow.h"
#include "panels/scanners/IpoPipelineWindow.h"
#include "panels/scanners/OpexWindow.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/scanners/PredictionMarketsWindow.h"
#include "panels/scanners/ScannerPanelWindow.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/TrialSetbacksWindow.h"

namespace quorvane::scannertest {

// One panel of the family, whichever base it stands on.
class Face {
public:
    explicit Face(QWidget* panel) : m_panel(panel) {}
    ~Face() { delete m_panel; }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    QWidget* widget() const { return m_panel; }
    FeedPanel* feedPanel() const { return qobject_cast<FeedPanel*>(m_panel); }
    PennyScannerWindow* penny() const { return qobject_cast<PennyScannerWindow*>(m_panel); }
    ServiceFeed* feed() const { return feedPanel() ? feedPanel()->feed() : penny()->feed(); }
    QString status() const { return feed()->status(); }
    int rows() const {
        if (feedPanel())
            return feedPanel()->rowCount();
        int n = 0;
        for (const auto& list : penny()->payload().lists)
            n += int(list.size());
        return n;
    }
    QString emptyText() const { return feedPanel() ? feedPanel()->emptyStateText() : penny()->emptyStateText(); }
    void fetched(const QByteArray& body) const {
        QMetaObject::invokeMethod(m_panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
    }
    void failed(const QString& error) const {
        QMetaObject::invokeMethod(m_panel, "onFetchFailed", Qt::DirectConnection, Q_ARG(QString, error));
    }
    // The panel's picture at a size, painted as the screen would get it.
    QImage picture(const QSize& size) const {
        m_panel->resize(size);
        if (FeedPanel* p = feedPanel()) {
            p->markContentDirty();
            p->ensureContentCache(1.0);
            return p->contentCache().toImage().convertToFormat(QImage::Format_RGB32);
        }
        return m_panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    QWidget* m_panel;
};

inline int colourDistance(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// Pixels within the rectangle that are (nearly) the colour.
inline int pixelsOf(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colourDistance(image.pixel(x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

inline QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A list of n elements made by the function, for the array key.
inline QByteArray listReply(const char* key, int n, const std::function<QJsonObject(int)>& element,
                            QJsonObject root = {}) {
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(element(i));
    root.insert(QLatin1String(key), list);
    return json(root);
}

inline QString tickerOf(int i) { return QStringLiteral("SYM%1").arg(QChar(u'A' + i)); }

// One element that every panel of the family keeps: the keys each reads, with values that
// differ from row to row (the panels that sort meet no ties).
inline QJsonObject universalElement(int i) {
    const QString day = QDate(2026, 12, 10 + i).toString(QStringLiteral("yyyy-MM-dd"));
    return {{"symbol", tickerOf(i)},
            {"ticker", tickerOf(i)},
            {"company", QStringLiteral("Company %1").arg(i)},
            {"action", QStringLiteral("Split %1").arg(i)},
            {"sponsor", QStringLiteral("Sponsor %1").arg(i)},
            {"title", QStringLiteral("Contract %1 title").arg(i)},
            {"detail", QStringLiteral("Detail %1").arg(i)},
            {"date", day},
            {"label", QStringLiteral("Label %1").arg(i)},
            {"kind", "monthly"},
            {"days", i},
            {"reason", "News pending"},
            {"halt_time", QStringLiteral("09:3%1:00").arg(i)},
            {"phase", "P3"},
            {"status", "TERMINATED"},
            {"price", 1.5 + i},
            {"chg_pct", 30.0 - 7 * i},
            {"gap_pct", 0.05 - 0.01 * i},
            {"float", 5e6 * (i + 1)},
            {"rvol", 6.0 - i},
            {"last_price", 10.0 + i},
            {"change_pct", 0.03 - 0.01 * i},
            {"volume", 1e6 * (i + 1)},
            {"confluence", 80 - 10 * i},
            {"close", 100.0 + i},
            {"rating", "Buy"},
            {"why", "trend + momentum"},
            {"report_date", day},
            {"days_to_report", i},
            {"time_of_day", "BMO"},
            {"eps_estimate", 1.25},
            {"revenue_estimate", 1e9},
            {"market_cap_usd", 3e11},
            {"venue", "Kalshi"},
            {"category", "Economics"},
            {"yes_mid", 0.6},
            {"volume_24h_usd", 1e6 * (10 - i)},
            {"liquidity_usd", 5e5}};
}

// A good reply of n rows for the panel a feed row describes: under the row's array key, or, for
// the penny board and its list panels (whose rows name none), under every penny list.
inline QByteArray goodReply(const FeedSpec& feed, int n) {
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(universalElement(i));
    QJsonObject root;
    if (feed.arrayKey) {
        root.insert(QLatin1String(feed.arrayKey), list);
    } else {
        for (const char* key : PennyScannerWindow::listKeys())
            root.insert(QLatin1String(key), list);
    }
    return json(root);
}

// A reply that is an object with the array empty, or without the array at all.
inline QByteArray emptyReply(const FeedSpec& feed) { return goodReply(feed, 0); }
inline QByteArray missingKeyReply() { return json(QJsonObject{{"unrelated", 1}}); }
// An object whose list is something else: a text under the array key, or an object under every
// penny list.
inline QByteArray wrongTypeReply(const FeedSpec& feed) {
    QJsonObject root;
    if (feed.arrayKey) {
        root.insert(QLatin1String(feed.arrayKey), QStringLiteral("x"));
    } else {
        for (const char* key : PennyScannerWindow::listKeys())
            root.insert(QLatin1String(key), QJsonObject{});
    }
    return json(root);
}

// A list that holds no objects, `{"halts":[1,2]}`: under the array key, or under every penny list.
inline QByteArray numbersReply(const FeedSpec& feed) {
    const QJsonArray numbers{1, 2};
    QJsonObject root;
    if (feed.arrayKey) {
        root.insert(QLatin1String(feed.arrayKey), numbers);
    } else {
        for (const char* key : PennyScannerWindow::listKeys())
            root.insert(QLatin1String(key), numbers);
    }
    return json(root);
}

inline QJsonObject pennyElement(int i) {
    return {{"symbol", tickerOf(i)}, {"price", 1.5 + i},       {"chg_pct", 30.0 - 7 * i},
            {"gap_pct", 12.0 - i},   {"float", 5e6 * (i + 1)}, {"rvol", 6.0 - i}};
}

// A mouse press at a point of the widget, as the trader's click arrives.
inline void pressAt(QWidget& w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

} // namespace quorvane::scannertest
