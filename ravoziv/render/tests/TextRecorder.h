// A paint device that records every text item a painter draws (string, baseline position,
// font and pen colour) so tests can check where labels land without comparing glyphs.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <utility>

#include "render/PlainDeviceMetrics.h"

namespace quorvane::testing_support {

struct RecordedText {
    QString text;
    QPointF pos; // left end of the baseline
    double width = 0;
    QFont font;
    QColor colour;
};

// A copyable snapshot of what a recorder saw.
class RecordedTexts {
public:
    explicit RecordedTexts(QList<RecordedText> texts = {}) : m_texts(std::move(texts)) {}
    const QList<RecordedText>& texts() const& { return m_texts; }
    // A loop over recordedTexts(panel).texts() would walk the list of a snapshot already gone:
    // a snapshot about to go hands its list over instead.
    QList<RecordedText> texts() && { return std::move(m_texts); }
    const RecordedText* find(const QString& text) const {
        for (const RecordedText& t : m_texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    bool contains(const QString& text) const { return find(text) != nullptr; }
    // Text layout splits a string into one item per script run ("±σ " and "forecast"), so
    // mixed-script texts are looked for in the run of all items.
    bool says(const QString& text) const { return all().join(QString()).contains(text); }
    QStringList all() const {
        QStringList out;
        for (const RecordedText& t : m_texts)
            out << t.text;
        return out;
    }

private:
    QList<RecordedText> m_texts;
};

class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen().color();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.append({item.text(), p, item.width(), item.font(), m_pen});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<RecordedText> texts;

private:
    QColor m_pen;
};

class TextRecorder : public QPaintDevice {
public:
    TextRecorder(int w, int h) : m_w(w), m_h(h) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<RecordedText>& texts() const { return m_engine.texts; }
    void clear() { m_engine.texts.clear(); }
    RecordedTexts snapshot() const { return RecordedTexts(m_engine.texts); }
    const RecordedText* find(const QString& text) const {
        for (const RecordedText& t : m_engine.texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    bool contains(const QString& text) const { return find(text) != nullptr; }
    QStringList all() const {
        QStringList out;
        for (const RecordedText& t : m_engine.texts)
            out << t.text;
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override { return plainDeviceMetric(m, QSize(m_w, m_h)); }

private:
    int m_w, m_h;
    mutable TextRecordingEngine m_engine;
};

// The texts a widget paints, its children included, drawn at its size as QWidget::render draws it.
inline RecordedTexts renderedTexts(QWidget& widget) {
    TextRecorder recorder(widget.width(), widget.height());
    {
        QPainter p(&recorder);
        widget.render(&p);
    }
    return recorder.snapshot();
}

} // namespace quorvane::testing_support
