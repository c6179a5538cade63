// The trade gallery at size, offscreen: 240 chart captures on disk (one per trade). The first
// paint decodes and scales every visible capture; a scroll frame afterwards paints from the
// thumbnail cache. Peer: plain QPainter drawing the same cached thumbnails at the same places,
// the floor a frame of the grid can reach.
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/gallery/TradeGalleryWindow.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;

namespace {

constexpr int kCaptures = 240;
const QSize kWindow(1500, 900);

struct GalleryWorld {
    QTemporaryDir dir;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    QStringList paths;
};

// What the cases share, made on first use and owned by main below its QApplication: a gallery
// is a widget and the store holds a database connection, and both must go while the
// application still exists, never among the static destructors after main returns.
struct Fixtures {
    std::unique_ptr<GalleryWorld> world;
    std::unique_ptr<TradeGalleryWindow> cached; // reads world's store, so it goes first
};
Fixtures* fixtures = nullptr;

// 240 closed trades in the last day, each with one 1280 x 720 chart-like capture.
GalleryWorld& world() {
    std::unique_ptr<GalleryWorld>& w = fixtures->world;
    if (w)
        return *w;
    w = std::make_unique<GalleryWorld>();
    w->db = std::make_unique<JournalDb>(w->dir.filePath(QStringLiteral("journal.db")));
    w->store = std::make_unique<TradeStore>(*w->db);
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 86400000;
    for (int i = 0; i < kCaptures; ++i) {
        QImage shot(1280, 720, QImage::Format_RGB32);
        shot.fill(QColor(8, 8, 12));
        QPainter p(&shot);
        p.setPen(QPen(QColor::fromHsv(i * 7 % 360, 180, 230), 2));
        for (int x = 0; x < 1280; x += 16)
            p.drawLine(x, 360 + (x * (i + 3)) % 200 - 100, x + 16, 360 + ((x + 16) * (i + 3)) % 200 - 100);
        p.end();
        const QString path = w->dir.filePath(QStringLiteral("capture_%1.png").arg(i));
        shot.save(path);
        w->paths << path;
        const qint64 at = start + qint64(i) * 120000;
        w->store->recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 0, QString(), 0,
                               QStringLiteral("LIVE"), at, QString(), QString(), 1);
        w->store->recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5000 + (i % 9) - 4, 0, QString(), 0,
                               QStringLiteral("LIVE"), at + 60000, QString(), QString(), 1);
    }
    TradeFilter closed;
    closed.includeOpen = false;
    const QList<RoundTripTrade> trades = w->store->closedAscending(closed);
    for (int i = 0; i < trades.size() && i < kCaptures; ++i)
        w->store->setBlackBox(trades.at(i).id, {w->paths.at(i)}, QStringLiteral("{}"));
    return *w;
}

void BM_GalleryFirstPaint(benchmark::State& state) {
    GalleryWorld& w = world();
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto gallery = std::make_unique<TradeGalleryWindow>(nullptr, w.store.get());
        gallery->resize(kWindow);
        state.ResumeTiming();
        gallery->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        gallery.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GalleryFirstPaint)->Unit(benchmark::kMillisecond);

// One gallery whose visible thumbnails are all cached: each frame scrolls one row and repaints.
TradeGalleryWindow& cachedGallery() {
    std::unique_ptr<TradeGalleryWindow>& g = fixtures->cached;
    if (!g) {
        g = std::make_unique<TradeGalleryWindow>(nullptr, world().store.get());
        g->resize(kWindow);
        QImage warm(kWindow, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 3; ++i) {
            g->render(&warm);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(g.get(), &down);
        }
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(g.get(), &home);
        g->render(&warm);
    }
    return *g;
}

void BM_GalleryScrollFrameCached(benchmark::State& state) {
    TradeGalleryWindow& g = cachedGallery();
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    bool down = true;
    const int decodesBefore = g.thumbDecodes();
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(&g, &key);
        down = !down;
        g.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["decodes"] = g.thumbDecodes() - decodesBefore; // 0: every frame from the cache
}
BENCHMARK(BM_GalleryScrollFrameCached)->Unit(benchmark::kMillisecond);

// The peer: the same visible thumbnails, already scaled, drawn with plain QPainter where the
// gallery puts them, on the same frame.
void BM_PeerCachedThumbnailsAlone(benchmark::State& state) {
    TradeGalleryWindow& g = cachedGallery();
    QList<QPixmap> thumbs;
    QList<QRect> places;
    for (int i = 0; i < g.tiles().size(); ++i) {
        const QRect r = g.tileRect(i);
        if (r.top() > kWindow.height())
            break;
        QPixmap pm(g.tiles().at(i).path);
        thumbs << pm.scaled(192, 102, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        places << r;
    }
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(2, 2, 2));
        for (int i = 0; i < thumbs.size(); ++i)
            p.drawPixmap(places.at(i).left() + 2, places.at(i).top() + 7, thumbs.at(i));
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PeerCachedThumbnailsAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixtures shared;
    fixtures = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
