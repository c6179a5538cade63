// What the economy panels' tests share beyond the rates kit: the colour a text was drawn in, how
// often a text was drawn, a pointer move, and small document pieces.
#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWidget>

#include <initializer_list>

#include "render/tests/TextRecorder.h"

namespace quorvane::economytest {

// The colour the text was drawn in, or an invalid colour when it was not drawn.
inline QColor colourOf(const testing_support::RecordedTexts& texts, const QString& text) {
    const testing_support::RecordedText* t = texts.find(text);
    return t ? t->colour : QColor();
}

inline int countOf(const testing_support::RecordedTexts& texts, const QString& text) {
    int n = 0;
    for (const testing_support::RecordedText& t : texts.texts())
        n += t.text == text;
    return n;
}

inline void moveTo(QWidget* panel, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
}

// The document marked live.
inline QJsonObject live(QJsonObject o) {
    o.insert(QStringLiteral("data_state"), QStringLiteral("live"));
    return o;
}

inline QJsonArray array(std::initializer_list<double> values) {
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

} // namespace quorvane::economytest
