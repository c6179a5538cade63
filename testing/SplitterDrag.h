// A splitter's divider dragged with the mouse as the trader drags it: pressed on the handle,
// moved in two steps, released.
#pragma once

#include <QPoint>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

namespace quorvane::testkit {

// Drags the divider before the splitter's part `index` by `by` pixels along the splitter.
inline void dragSplitter(QSplitter* splitter, int index, int by) {
    QSplitterHandle* handle = splitter->handle(index);
    // The handle moves under the mouse: each point is taken where the splitter has it.
    const QPoint from = handle->mapTo(splitter, handle->rect().center());
    const QPoint step = splitter->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by);
    const auto onHandle = [&](const QPoint& inSplitter) { return handle->mapFrom(splitter, inSplitter); };
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, onHandle(from));
    QTest::mouseMove(handle, onHandle(from + step / 2));
    QTest::mouseMove(handle, onHandle(from + step));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, onHandle(from + step));
}

} // namespace quorvane::testkit
