// Shared pieces of the data panels' tests: what a panel painted (its texts, through a
// recording device), a loopback service standing for the backend, short fetch retries and
// waiting for the panel's next answer.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "HttpService.h"
#include "Sandbox.h"
#include "data/PanelDataFetcher.h"
#include "render/PerfPanel.h"
#include "render/tests/TextRecorder.h"
#include "services/AuthToken.h"
#include "KeptPictures.h"
#include "PaintedCaptionFit.h"
#include "core/Translation.h"

namespace quorvane::paneltest {

// Every text the panel draws now, with its place, font and pen, in painting order. A cached
// panel paints its content afresh onto the recorder; a widget panel renders itself and its
// children onto it.
inline testing_support::RecordedTexts recordedTexts(QWidget* panel) {
    testing_support::TextRecorder recorder(std::max(panel->width(), 1), std::max(panel->height(), 1));
    {
        QPainter p(&recorder);
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->paintContentOnto(p);
        else
            panel->render(&p);
    }
    return recorder.snapshot();
}

// The texts alone, with the item texts of tables and labels.
inline QStringList paintedTexts(QWidget* panel) {
    QStringList texts = recordedTexts(panel).all();
    // Item texts of tables and labels, which a style may draw as one run or several.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        texts << label->text();
    for (const QTableWidget* table : panel->findChildren<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* item = table->item(r, c))
                    texts << item->text();
    return texts;
}

inline bool paints(QWidget* panel, const QString& text) {
    const QStringList texts = paintedTexts(panel);
    for (const QString& t : texts)
        if (t.contains(text))
            return true;
    return texts.join(QString()).contains(text);
}

// The panel's picture as the window would show it.
inline QImage picture(QWidget* panel) {
    if (auto* cached = qobject_cast<PerfPanel*>(panel)) {
        cached->ensureContentCache(1.0);
        return cached->contentCache().toImage().convertToFormat(QImage::Format_RGB32);
    }
    return panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What keeps the panel's failure word (its translation of `english`) from reading whole where
// the panel paints it beside its title, in English and in German, at 900 wide and at its
// smallest size: one line per fault, led by the language and the size. The panel is left in
// English at the size it had.
inline QStringList failureWordFaults(QWidget* panel, const char* english = "STALE") {
    QStringList out;
    const QSize was = panel->size();
    for (const char* language : {"en", "de"}) {
        setCurrentLocale(QLatin1String(language));
        const QString word = trShown(QString::fromLatin1(english));
        // A panel with no least size of its own goes as narrow as a dock beside the chart.
        const QSize least = panel->minimumSize().isEmpty() ? QSize(300, 200) : panel->minimumSize();
        for (const QSize size : {QSize(900, std::max(was.height(), panel->minimumHeight())), least}) {
            panel->resize(size);
            const testkit::PaintedPage page = testkit::paintedPage(panel);
            testkit::keepPicture(picture(panel), QStringLiteral("failure-word-%1-%2-%3x%4.png")
                                                     .arg(QString::fromLatin1(panel->metaObject()->className()).section(QLatin1Char(':'), -1),
                                                          QLatin1String(language))
                                                     .arg(panel->width())
                                                     .arg(panel->height()));
            QStringList faults = testkit::wordNotWhole(page, word);
            // A status of the " - " form keeps its word as sent on every desk: whole all the same.
            if (!faults.isEmpty() && testkit::wordNotWhole(page, QString::fromLatin1(english)).isEmpty())
                faults.clear();
            for (const QString& fault : faults)
                out << QStringLiteral("%1 %2x%3: %4")
                           .arg(QLatin1String(language))
                           .arg(panel->width())
                           .arg(panel->height())
                           .arg(fault);
        }
    }
    setCurrentLocale(QStringLiteral("en"));
    panel->resize(was);
    return out;
}

// Where a panel's picture is kept for a look: in QUORVANE_TEST_PNG_DIR, else nowhere.
inline QString shotPath(const QString& name) { return testkit::keptPicturePath(name); }

// A loopback service as the backend, no fixtures, nobody signed in.
struct BackendOnLoopback {
    testkit::Sandbox sandbox;
    testkit::HttpService service;
    bool started = false;

    BackendOnLoopback() {
        started = service.start();
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_DIALOGSHOT"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
    }
    ~BackendOnLoopback() { setCurrentAuthToken({}); }
};

// Retries within milliseconds, so a 5xx ends in a failure quickly; the count stays three.
inline void shortRetries(QWidget* panel) {
    PanelDataFetcher::RetryPolicy policy;
    policy.transientBaseMs = 5;
    policy.transientStepMs = 5;
    policy.authDelayMs = 5;
    for (PanelDataFetcher* fetcher : panel->findChildren<PanelDataFetcher*>())
        fetcher->setRetryPolicy(policy);
}

// Whether one of the panel's fetchers has a request on the wire now. A fetcher hands its GET to
// the network at once, so right after a call this says whether the call asked the service,
// without waiting to see whether a request turns up.
inline bool requestOnTheWire(const QWidget* panel) {
    for (const PanelDataFetcher* fetcher : panel->findChildren<PanelDataFetcher*>())
        for (const QNetworkReply* reply : fetcher->findChildren<QNetworkReply*>())
            if (!reply->isFinished())
                return true;
    return false;
}

// Waits until none of the panel's requests is on the wire any more.
inline bool answered(const QWidget* panel, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return !requestOnTheWire(panel); }, timeoutMs);
}

// Runs the trigger and waits until one of the panel's fetchers answered (fetched or failed);
// the panel's own slots, connected first, have run by then.
inline bool answerAfter(QWidget* panel, const std::function<void()>& trigger, int timeoutMs = 60000) {
    auto answered = std::make_shared<bool>(false);
    QList<QMetaObject::Connection> links;
    for (PanelDataFetcher* fetcher : panel->findChildren<PanelDataFetcher*>()) {
        links << QObject::connect(fetcher, &PanelDataFetcher::fetched,
                                  [answered](const QByteArray&) { *answered = true; });
        links << QObject::connect(fetcher, &PanelDataFetcher::failed, [answered](const QString&) { *answered = true; });
    }
    trigger();
    const bool ok = QTest::qWaitFor([&] { return *answered; }, timeoutMs);
    for (const QMetaObject::Connection& c : links)
        QObject::disconnect(c);
    return ok;
}

} // namespace quorvane::paneltest
