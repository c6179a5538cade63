// One panel shot's wait and capture; see PanelShotTake.h.
#include "app/switches/PanelShotTake.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

#include "core/FrameClock.h"
#include "data/PanelDataFetcher.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/ByodFetcher.h"
#include "selftest/ShotWork.h"
#include "services/ReplyReader.h"

namespace quorvane::switches {

namespace {

// Looks at the panel no more often than this while it keeps asking to be repainted: a panel
// that animates would otherwise be grabbed on every frame.
constexpr int kLookSpacingMs = 40;
// A symbol's bars count as in once the feed ingested more than this many.
constexpr int kEnoughBars = 19;
// A one-off timer of the panel due this soon is a change on its way (a resize it deferred, a
// repaint it coalesced): a picture taken before it fires may be the frame it replaces.
constexpr int kChangeDueMs = 300;

QString className(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

void pump(int rounds) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

void sendMouse(QWidget* target, const QString& spec, const PanelShotTrace& trace) {
    const QStringList parts = spec.split(QLatin1Char(','));
    if (parts.size() < 2)
        return;
    const QPointF local(panelShotNumber(parts[0].trimmed(), 0), panelShotNumber(parts[1].trimmed(), 0));
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (parts.size() >= 3 && parts[2] == QLatin1String("click")) {
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    pump(4);
    trace(QStringLiteral("shot-mouse-sent"));
}

bool ownPixels(QObject* o, const PanelShotTrace& trace, QImage* out) {
    QImage image;
    const bool invoked =
        QMetaObject::invokeMethod(o, "shotSurfaceImage", Qt::DirectConnection, Q_RETURN_ARG(QImage, image));
    trace(QStringLiteral("try ") + className(o) +
          (!invoked         ? QStringLiteral(" -> no-invoke")
           : image.isNull() ? QStringLiteral(" -> null-image")
                            : QStringLiteral(" -> ok")));
    if (!invoked || image.isNull())
        return false;
    *out = image;
    return true;
}

// The target first, then descendants whose class name ends with "Window", then any.
QObject* firstRecomputing(QWidget* target) {
    const auto accepts = [](QObject* o) {
        return QMetaObject::invokeMethod(o, "recompute", Qt::DirectConnection) ||
               QMetaObject::invokeMethod(o, "onRun", Qt::DirectConnection);
    };
    if (accepts(target))
        return target;
    const QList<QObject*> all = target->findChildren<QObject*>();
    for (QObject* o : all)
        if (className(o).endsWith(QLatin1String("Window")) && accepts(o))
            return o;
    for (QObject* o : all)
        if (accepts(o))
            return o;
    return nullptr;
}

QString frameFile(const QString& output, int number) {
    const QFileInfo info(output);
    const QString stem = info.suffix().isEmpty() ? output : output.left(output.size() - info.suffix().size() - 1);
    return QStringLiteral("%1-%2.png").arg(stem, QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
}

int clampedMs(int64_t ms) { return int(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max() / 2)); }

} // namespace

PanelShotTake::PanelShotTake(QWidget* target, EngineHandle* engine, const PanelShotOptions& options,
                             PanelShotTrace trace, QObject* parent)
    : QObject(parent), m_target(target), m_engine(engine), m_options(options), m_trace(std::move(trace)) {
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    connect(m_soon, &QTimer::timeout, this, &PanelShotTake::look);
}

PanelShotTake::~PanelShotTake() {
    if (m_target)
        m_target->removeEventFilter(this);
}

QImage PanelShotTake::grab(QWidget* target, const PanelShotTrace& trace) {
    trace(QStringLiteral("grab-begin"));
    QImage image;
    bool own = ownPixels(target, trace, &image);
    if (!own)
        for (QObject* o : target->findChildren<QObject*>())
            if (className(o).endsWith(QLatin1String("Window")) && ownPixels(o, trace, &image)) {
                own = true;
                break;
            }
    if (own) {
        trace(QStringLiteral("own-pixels"));
        return image;
    }
    const QPixmap pixmap = target->grab(QRect(QPoint(0, 0), target->size()));
    trace(QStringLiteral("grab-done"));
    return pixmap.toImage();
}

void PanelShotTake::run() {
    if (!m_target)
        return;
    QEventLoop loop;
    m_loop = &loop;
    m_trace(QStringLiteral("panel-show-begin"));
    m_target->show();
    m_trace(QStringLiteral("panel-show-end"));
    m_shown.start();
    m_target->installEventFilter(this);
    // What the panel asked for as it was built and shown is its data: those fetchers are waited
    // for until they first answer, even between a failed attempt and its retry.
    adoptSources();
    startBars();

    const int64_t floorMs = m_options.settleMs.value_or(0);
    QTimer::singleShot(clampedMs(floorMs + m_options.fetchWaitMs), this, &PanelShotTake::waitRanOutNow);
    if (m_options.settleMs) {
        QTimer::singleShot(clampedMs(floorMs), this, &PanelShotTake::lookSoon);
        if (m_rehook)
            QTimer::singleShot(panelShotRehookDelayMs(floorMs), this, [this] {
                m_rehooked = true;
                if (m_target)
                    m_rehook();
            });
    }
    // The first look once the panel has done all it does at once: everything it posted or timed
    // for now has run and the loop is about to wait.
    auto idle = std::make_shared<QMetaObject::Connection>();
    *idle = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this, idle] {
        disconnect(*idle);
        lookSoon();
    });
    if (!m_done)
        loop.exec();
    m_loop = nullptr;
    if (m_target)
        m_target->removeEventFilter(this);
}

bool PanelShotTake::eventFilter(QObject* watched, QEvent* event) {
    // A repaint the panel asked for: what it shows changed.
    if (watched == m_target && event->type() == QEvent::UpdateRequest && !m_grabbing)
        lookSoon();
    return QObject::eventFilter(watched, event);
}

void PanelShotTake::startBars() {
    const bool barWait = !m_options.symbol.isEmpty() && !m_options.noBars;
    m_barSymbols = panelShotBarSymbols(barWait ? m_options.symbol : QString(), m_options.barsList);
    if (m_barSymbols.isEmpty())
        return;
    auto* feed = new BarFeed(m_engine, m_target);
    // A window over symbols of its own reads them on its own refresh, which the bars of its
    // second leg may come after: once every leg is in, it is asked to read again.
    m_refreshAfterBars = !m_options.barsList.trimmed().isEmpty();
    const auto legDone = [this](const QString& symbol) {
        if (!m_barSymbols.contains(symbol) || m_barsDone.contains(symbol))
            return;
        m_barsDone.insert(symbol);
        if (m_refreshAfterBars && m_barsDone.size() == m_barSymbols.size() && m_target) {
            QObject* taker = firstRecomputing(m_target);
            m_trace(taker ? QStringLiteral("bars-refreshed") : QStringLiteral("bars-no-refresh-slot"));
        }
        lookSoon();
    };
    connect(feed, &BarFeed::barsIngested, this, [this, legDone](const QString& symbol, int count) {
        m_trace(QStringLiteral("bars-ingested=%1 %2").arg(count).arg(symbol));
        if (count > kEnoughBars)
            legDone(symbol);
    });
    connect(feed, &BarFeed::fetchFailed, this, [this, legDone](const QString& symbol, const QString&) {
        m_trace(QStringLiteral("bars-failed %1").arg(symbol));
        legDone(symbol);
    });
    feed->setUniverse(m_barSymbols);
    feed->start();
    for (const QString& symbol : std::as_const(m_barSymbols))
        feed->ensureSymbol(symbol);
    // The feed has only a quote for some symbols and fetches no history for them: a listed one
    // is not waited for, and the window reads what the others bring.
    if (m_refreshAfterBars)
        for (const QString& symbol : std::as_const(m_barSymbols))
            if (BarFeed::isQuoteOnly(symbol)) {
                m_trace(QStringLiteral("bars-quote-only %1").arg(symbol));
                legDone(symbol);
            }
}

// Every fetcher, network access and piece of work under the panel calls for a look when it
// answers or ends, including those the panel made after it was shown.
void PanelShotTake::adoptSources() {
    if (!m_target)
        return;
    const bool atShow = !m_adopted;
    m_adopted = true;
    for (PanelDataFetcher* fetcher : m_target->findChildren<PanelDataFetcher*>()) {
        if (m_watched.contains(fetcher))
            continue;
        m_watched.insert(fetcher);
        if (atShow)
            fetcher->setProperty("panelShotAwaited", true);
        const auto answered = [this, fetcher] {
            fetcher->setProperty("panelShotAwaited", false);
            lookSoon();
        };
        connect(fetcher, &PanelDataFetcher::fetched, this, answered);
        connect(fetcher, &PanelDataFetcher::failed, this, answered);
    }
    for (ByodFetcher* fetcher : m_target->findChildren<ByodFetcher*>()) {
        if (m_watched.contains(fetcher))
            continue;
        m_watched.insert(fetcher);
        connect(fetcher, &ByodFetcher::fetched, this, &PanelShotTake::lookSoon);
        connect(fetcher, &ByodFetcher::failed, this, &PanelShotTake::lookSoon);
    }
    for (QNetworkAccessManager* manager : m_target->findChildren<QNetworkAccessManager*>()) {
        if (m_watched.contains(manager))
            continue;
        m_watched.insert(manager);
        connect(manager, &QNetworkAccessManager::finished, this, &PanelShotTake::lookSoon);
    }
    for (ShotWork* work : m_target->findChildren<ShotWork*>()) {
        if (m_watched.contains(work))
            continue;
        m_watched.insert(work);
        connect(work, &ShotWork::finished, this, [this] {
            m_trace(QStringLiteral("shot-work-done"));
            lookSoon();
        });
    }
    if (atShow)
        m_trace(QStringLiteral("sources=%1%2").arg(m_watched.size()).arg(m_barSymbols.isEmpty() ? "" : "+bars"));
}

QStringList PanelShotTake::outstanding() const {
    QStringList waiting;
    if (!m_target)
        return waiting;
    for (QNetworkAccessManager* manager : m_target->findChildren<QNetworkAccessManager*>())
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
            if (!reply->isFinished() || replyreader::pending(reply))
                waiting.append(reply->url().path());
    // A data fetcher's requests go through the thread's shared manager, outside the panel.
    for (PanelDataFetcher* fetcher : m_target->findChildren<PanelDataFetcher*>())
        for (QNetworkReply* reply : fetcher->runningReplies())
            if (!reply->isFinished() || replyreader::pending(reply))
                waiting.append(reply->url().path());
    // Asked as the panel was shown and not answered yet: also while a failed attempt waits for
    // its retry, when no reply is in flight.
    for (PanelDataFetcher* fetcher : m_target->findChildren<PanelDataFetcher*>())
        if (fetcher->property("panelShotAwaited").toBool() && fetcher->generation() > 0)
            waiting.append(QStringLiteral("the first answer of a %1 fetcher").arg(className(fetcher->parent())));
    for (ByodFetcher* fetcher : m_target->findChildren<ByodFetcher*>())
        if (fetcher->pendingCount() > 0)
            waiting.append(QStringLiteral("%1 outside source(s)").arg(fetcher->pendingCount()));
    for (ShotWork* work : m_target->findChildren<ShotWork*>())
        if (!work->done())
            waiting.append(QStringLiteral("work %1").arg(work->objectName()));
    for (const QString& symbol : m_barSymbols)
        if (!m_barsDone.contains(symbol))
            waiting.append(QStringLiteral("the bars of %1").arg(symbol));
    waiting.removeDuplicates();
    return waiting;
}

void PanelShotTake::lookSoon() {
    if (m_done || m_soon->isActive())
        return;
    const qint64 since = m_sinceGrab.isValid() ? m_sinceGrab.elapsed() : kLookSpacingMs;
    m_soon->start(int(std::max<qint64>(0, kLookSpacingMs - since)));
}

void PanelShotTake::look() {
    if (m_done || m_grabbing || !m_target)
        return;
    if (m_waitRanOut) {
        takeAsItStands();
        return;
    }
    if (m_options.settleMs && m_shown.elapsed() < *m_options.settleMs) {
        m_soon->start(clampedMs(*m_options.settleMs - m_shown.elapsed()));
        return;
    }
    adoptSources();
    const QStringList waiting = outstanding();
    if (!waiting.isEmpty()) {
        m_trace(QStringLiteral("waiting-on ") + waiting.join(QStringLiteral(", ")));
        return;
    }
    if (!m_settled) {
        m_settled = true;
        m_trace(QStringLiteral("fetches-settled"));
        if (m_rehook && !m_rehooked) {
            m_rehooked = true;
            m_rehook();
            lookSoon();
            return;
        }
    }
    if (!m_mouseSent && !m_options.mouse.isEmpty())
        sendMouse(m_target, m_options.mouse, m_trace);
    m_mouseSent = true;
    m_grabbing = true;
    const QImage image = grab(m_target, m_trace);
    m_grabbing = false;
    m_sinceGrab.restart();
    const PanelShotScore score = panelShotScore(image);
    if (score.verdict == PanelShotVerdict::Ok) {
        if (awaitChangeDue())
            return;
        m_trace(QStringLiteral("data-shown after %1 ms").arg(m_shown.elapsed()));
        settle(image);
        return;
    }
    // Not yet a working panel: the next repaint it asks for, or answer it gets, looks again.
    m_trace(QStringLiteral("look: not shown yet ink=%1 band=%2").arg(score.ink).arg(score.band));
}

bool PanelShotTake::awaitChangeDue() {
    bool due = false;
    // The panel's own single-shot timers, and those on the window thread's frame clock (a
    // ladder's next frame, a wash's next step).
    const auto await = [&](auto* timer, auto timeout) {
        if (static_cast<QObject*>(timer) == m_soon || !timer->isActive() || !timer->isSingleShot() ||
            timer->remainingTime() > kChangeDueMs)
            return;
        due = true;
        if (!m_watched.contains(timer)) {
            m_watched.insert(timer);
            connect(timer, timeout, this, [this] {
                // Once the wait ran out, the picture is taken as soon as the change is in.
                if (m_waitRanOut && !m_done)
                    m_soon->start(0);
                else
                    lookSoon();
            });
        }
    };
    for (QTimer* timer : m_target->findChildren<QTimer*>())
        await(timer, &QTimer::timeout);
    for (FrameTimer* timer : m_target->findChildren<FrameTimer*>())
        await(timer, &FrameTimer::timeout);
    if (due)
        m_trace(QStringLiteral("look: a change of the panel is due"));
    return due;
}

void PanelShotTake::waitRanOutNow() {
    if (m_done || !m_target)
        return;
    m_waitRanOut = true;
    adoptSources();
    m_unanswered = outstanding();
    m_trace(QStringLiteral("fetch-wait-expired"));
    // A change the panel timed for the next moment is let through once: the frame it replaces
    // is not what the panel shows.
    if (awaitChangeDue()) {
        m_soon->start(kChangeDueMs); // the latest it is due, should the panel call it off
        return;
    }
    takeAsItStands();
}

void PanelShotTake::takeAsItStands() {
    if (!m_mouseSent && !m_options.mouse.isEmpty())
        sendMouse(m_target, m_options.mouse, m_trace);
    m_mouseSent = true;
    m_grabbing = true;
    const QImage image = grab(m_target, m_trace);
    m_grabbing = false;
    settle(image);
}

void PanelShotTake::settle(const QImage& image) {
    m_picture = image;
    m_score = panelShotScore(image);
    if (m_target)
        for (const ShotWork* work : m_target->findChildren<ShotWork*>())
            m_workUnfinished = m_workUnfinished || !work->done();
    if (m_options.frames >= 2) {
        captureFrames();
        return;
    }
    finish();
}

void PanelShotTake::captureFrames() {
    m_trace(QStringLiteral("frames-begin"));
    m_soon->stop();
    m_done = true; // no more looks: the frames are taken on their own clock
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (!m_target) {
            timer->stop();
            finish();
            return;
        }
        if (!m_options.mouse.isEmpty())
            sendMouse(m_target, m_options.mouse, m_trace);
        const QImage image = grab(m_target, m_trace);
        ++m_frameAttempts;
        if (!image.isNull() && image.width() > 3 &&
            image.save(frameFile(m_options.picture, m_framesSaved + 1), "PNG")) {
            ++m_framesSaved;
            m_framesInked += panelShotScore(image).verdict == PanelShotVerdict::Ok ? 1 : 0;
        }
        if (m_frameAttempts >= m_options.frames) {
            timer->stop();
            finish();
        }
    });
    timer->start(m_options.frameMs);
}

void PanelShotTake::finish() {
    m_done = true;
    m_soon->stop();
    if (m_loop)
        m_loop->quit();
}

} // namespace quorvane::switches
