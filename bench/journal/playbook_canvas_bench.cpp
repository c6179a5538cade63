// The playbook canvas at size, offscreen: one frame of a 500-node playbook (ten setups of fifty
// nodes, each node wired to the next two, the whole canvas in view at 1890 x 1080) painted by the
// canvas beside a plain QPainter drawing the same boxes, labels, curves and grid from geometry
// computed beforehand: the ratio is what the canvas's per-frame recomputation of its geometry costs.
#include "journal/playbook/PlaybookCanvas.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;

namespace {

constexpr double kZoom = 0.45;
const QSize kFrame(1890, 1080);

PlaybookModel bigPlaybook() {
    PlaybookModel m;
    m.name = QStringLiteral("bench");
    for (int g = 0; g < 10; ++g) {
        PlaybookNode group;
        group.kind = PlaybookNode::Group;
        group.label = QStringLiteral("Setup %1").arg(g);
        const int groupId = m.addNode(group);
        QList<int> ids;
        for (int k = 0; k < 50; ++k) {
            PlaybookNode n;
            n.kind = PlaybookNode::Kind(1 + k % 3);
            n.label = QStringLiteral("Node %1.%2 condition").arg(g).arg(k);
            n.color = k % 12;
            n.note = k % 4 == 0 ? QStringLiteral("note") : QString();
            n.x = 40 + (g % 5) * 830 + (k % 7) * 112;
            n.y = 60 + (g / 5) * 1480 + (k / 7) * 190;
            n.group = groupId;
            ids << m.addNode(n);
        }
        for (int k = 0; k < ids.size(); ++k) {
            if (k + 1 < ids.size())
                m.connect(ids[k], ids[k + 1]);
            if (k + 7 < ids.size())
                m.connect(ids[k], ids[k + 7]);
        }
    }
    return m;
}

struct Scene {
    std::unique_ptr<PlaybookCanvas> canvas;
    QImage image{kFrame, QImage::Format_ARGB32_Premultiplied};
    // What the peer draws, taken from the canvas once.
    QList<QRectF> boxes;
    QList<QString> labels;
    QList<QRectF> frames;
    QList<QPainterPath> paths;
};

Scene& scene() {
    static std::unique_ptr<Scene> s;
    if (s)
        return *s;
    s = std::make_unique<Scene>();
    s->canvas = std::make_unique<PlaybookCanvas>();
    s->canvas->setModel(bigPlaybook());
    s->canvas->setZoom(kZoom);
    const PlaybookModel& m = s->canvas->model();
    for (const PlaybookNode& n : m.nodes) {
        if (n.kind == PlaybookNode::Group) {
            s->frames << s->canvas->groupFrameRect(n, 0);
        } else {
            s->boxes << s->canvas->nodeRect(n);
            s->labels << n.label;
        }
    }
    for (const PlaybookEdge& e : m.edges)
        s->paths << s->canvas->edgePath(e);
    return *s;
}

void BM_PlaybookCanvasPaint500(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.canvas->render(&s.image, QPoint(), QRegion(QRect(QPoint(), kFrame)), QWidget::DrawWindowBackground);
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["nodes"] = double(s.canvas->model().nodes.size());
    state.counters["edges"] = double(s.canvas->model().edges.size());
}
BENCHMARK(BM_PlaybookCanvasPaint500)->Unit(benchmark::kMillisecond);

// The same frame when the exposed rectangle changes every time (a pan or a resize): the dot grid
// is drawn afresh instead of copied from the canvas's grid layer.
void BM_PlaybookCanvasPaint500NewRect(benchmark::State& state) {
    Scene& s = scene();
    bool shifted = false;
    for (auto _ : state) {
        const QRect exposed = shifted ? QRect(QPoint(1, 0), kFrame - QSize(1, 0)) : QRect(QPoint(), kFrame);
        shifted = !shifted;
        s.canvas->render(&s.image, exposed.topLeft(), QRegion(exposed), QWidget::DrawWindowBackground);
        benchmark::DoNotOptimize(s.image.constBits());
    }
}
BENCHMARK(BM_PlaybookCanvasPaint500NewRect)->Unit(benchmark::kMillisecond);

// The peer: the same picture's parts with a bare QPainter, nothing recomputed.
void BM_PlainPainterPeer500(benchmark::State& state) {
    Scene& s = scene();
    QFont label = s.canvas->font();
    label.setPointSizeF(8);
    const QFontMetricsF metrics(label);
    for (auto _ : state) {
        QPainter p(&s.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(QRect(QPoint(), kFrame), QColor(0x0a, 0x0a, 0x0c));
        p.scale(kZoom, kZoom);
        QVector<QPointF> dots;
        dots.reserve(4096);
        for (double x = 0; x <= kFrame.width() / kZoom; x += 28)
            for (double y = 0; y <= kFrame.height() / kZoom; y += 28)
                dots.append(QPointF(x, y));
        p.setPen(QPen(QColor(0x20, 0x20, 0x27), 1.7 / kZoom));
        p.drawPoints(dots.constData(), int(dots.size()));
        p.setPen(QPen(QColor(0x2a, 0x2a, 0x32), 1.2));
        p.setBrush(QColor(0x0f, 0x0f, 0x14));
        for (const QRectF& f : s.frames)
            p.drawRect(f);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x70, 0x77, 0x80, 140), 1.3));
        for (const QPainterPath& path : s.paths)
            p.drawPath(path);
        p.setFont(label);
        QPen dashed(QColor(0x22, 0xc5, 0x5e), 1.3);
        dashed.setDashPattern({4, 3});
        for (qsizetype i = 0; i < s.boxes.size(); ++i) {
            p.setPen(dashed);
            p.setBrush(QColor(0x14, 0x14, 0x1a));
            p.drawRect(s.boxes[i]);
            p.setPen(Qt::white);
            p.drawText(s.boxes[i].adjusted(8, 0, -8, 0), Qt::AlignCenter,
                       metrics.elidedText(s.labels[i], Qt::ElideRight, s.boxes[i].width() - 16));
        }
        p.end();
        benchmark::DoNotOptimize(s.image.constBits());
    }
}
BENCHMARK(BM_PlainPainterPeer500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
