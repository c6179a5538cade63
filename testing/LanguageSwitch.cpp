// See LanguageSwitch.h.
#include "LanguageSwitch.h"

#include "LocaleScope.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QRectF>

#include <cmath>

#include "PaintedCaptionFit.h"
#include "TraderLook.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"

namespace quorvane::testkit {

QStringList paintedLines(QWidget* panel, bool places) {
    QStringList lines;
    QList<QWidget*> widgets{panel};
    for (QWidget* child : panel->findChildren<QWidget*>())
        if (!child->isHidden())
            widgets << child;
    for (QWidget* widget : widgets)
        for (const PaintedRun& run : paintedPage(widget).runs) {
            if (run.text.trimmed().isEmpty())
                continue;
            // Each run is named by the widget that paints it, so a label's text is told from the
            // panel's own even where both say the same.
            const QString text =
                widget == panel ? run.text
                                : QLatin1String(widget->metaObject()->className()) + QLatin1String(": ") + run.text;
            if (!places) {
                lines << text;
                continue;
            }
            const QRectF& b = run.box;
            lines << QStringLiteral("%1 @ %2,%3 %4x%5")
                         .arg(text)
                         .arg(std::lround(b.left()))
                         .arg(std::lround(b.top()))
                         .arg(std::lround(b.width()))
                         .arg(std::lround(b.height()));
        }
    return lines;
}

namespace {

// The terminal's switch as the language menu makes it: stored, shaped and turned, the widgets'
// texts looked up again from their English, then every window asked to paint again.
void switchDesk(const QString& code) {
    setCurrentLocale(code);
    retranslateWidgetTree();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        top->update();
        for (QWidget* child : top->findChildren<QWidget*>())
            child->update();
    }
}

QString differences(const QStringList& switched, const QStringList& fresh) {
    QStringList out;
    for (const QString& line : switched)
        if (!fresh.contains(line))
            out << QStringLiteral("  after the switch only: ") + line;
    for (const QString& line : fresh)
        if (!switched.contains(line))
            out << QStringLiteral("  opened on the desk only: ") + line;
    if (out.isEmpty())
        out << QStringLiteral("  the same runs in another order");
    return out.join(QLatin1Char('\n'));
}

} // namespace

::testing::AssertionResult followsEachSwitch(const OpenedPanel& open, const QStringList& switches, bool places) {
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("en"));
    const TraderLook look;
    const std::unique_ptr<QWidget> kept = open();
    if (!kept)
        return ::testing::AssertionFailure() << "the panel did not open";
    const QStringList onEnglish = paintedLines(kept.get(), false);
    for (const QString& code : switches) {
        switchDesk(code);
        // The repaint that follows a switch lets a panel write its words again; what that moves
        // is laid out in the next turn of the event loop, before the trader sees it.
        paintedLines(kept.get(), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList switched = paintedLines(kept.get(), places);
        const QStringList shownNow = paintedLines(kept.get(), false);
        QStringList opened;
        {
            // A terminal started on that desk: its look made for the language from the start.
            const TraderLook startedThere;
            const std::unique_ptr<QWidget> fresh = open();
            // As a dock opened on that desk: the walk over the new panel's widgets, its first
            // paint and what that lays out.
            retranslateWidgetSubtree(fresh.get());
            paintedLines(fresh.get(), false);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            opened = paintedLines(fresh.get(), places);
        }
        if (switched != opened)
            return ::testing::AssertionFailure() << "after the switch to " << code.toStdString()
                                                 << " the panel paints otherwise than one opened on that desk:\n"
                                                 << differences(switched, opened).toStdString();
        if (code != QLatin1String("en") && shownNow == onEnglish)
            return ::testing::AssertionFailure() << "nothing the panel paints changed on " << code.toStdString()
                                                 << ": the case shows no translated text";
    }
    return ::testing::AssertionSuccess();
}

namespace {

QList<QComboBox*> boxesOf(QWidget* panel) {
    QList<QComboBox*> boxes;
    if (auto* self = qobject_cast<QComboBox*>(panel))
        boxes << self;
    boxes += panel->findChildren<QComboBox*>();
    return boxes;
}

QString boxName(const QComboBox* box, int index) {
    return box->objectName().isEmpty() ? QStringLiteral("box %1").arg(index) : box->objectName();
}

// The items without their data or the current mark, and every table's and tree's column heads:
// what a fresh panel on the desk must show too.
QStringList itemTexts(QWidget* panel) {
    QStringList lines;
    const QList<QComboBox*> boxes = boxesOf(panel);
    for (int b = 0; b < boxes.size(); ++b)
        for (int i = 0; i < boxes[b]->count(); ++i)
            lines << QStringLiteral("%1 %2: %3").arg(boxName(boxes[b], b)).arg(i).arg(boxes[b]->itemText(i));
    const QList<QTableWidget*> tables = panel->findChildren<QTableWidget*>();
    for (int t = 0; t < tables.size(); ++t)
        for (int c = 0; c < tables[t]->columnCount(); ++c)
            if (const QTableWidgetItem* head = tables[t]->horizontalHeaderItem(c))
                lines << QStringLiteral("table %1 head %2: %3").arg(t).arg(c).arg(head->text());
    const QList<QTreeWidget*> trees = panel->findChildren<QTreeWidget*>();
    for (int t = 0; t < trees.size(); ++t)
        for (int c = 0; c < trees[t]->headerItem()->columnCount(); ++c)
            lines << QStringLiteral("tree %1 head %2: %3").arg(t).arg(c).arg(trees[t]->headerItem()->text(c));
    return lines;
}

// Each box's picked item and every item's data: what a switch must not touch.
QStringList pickedAndData(QWidget* panel) {
    QStringList lines;
    const QList<QComboBox*> boxes = boxesOf(panel);
    for (int b = 0; b < boxes.size(); ++b) {
        lines << QStringLiteral("%1 picks %2").arg(boxName(boxes[b], b)).arg(boxes[b]->currentIndex());
        for (int i = 0; i < boxes[b]->count(); ++i)
            lines
                << QStringLiteral("%1 %2 | %3").arg(boxName(boxes[b], b)).arg(i).arg(boxes[b]->itemData(i).toString());
    }
    return lines;
}

} // namespace

QStringList choiceLines(QWidget* panel) {
    QStringList lines;
    const QList<QComboBox*> boxes = boxesOf(panel);
    for (int b = 0; b < boxes.size(); ++b)
        for (int i = 0; i < boxes[b]->count(); ++i)
            lines << QStringLiteral("%1%2 %3: %4 | %5")
                         .arg(i == boxes[b]->currentIndex() ? QStringLiteral("> ") : QString(), boxName(boxes[b], b))
                         .arg(i)
                         .arg(boxes[b]->itemText(i), boxes[b]->itemData(i).toString());
    return lines;
}

::testing::AssertionResult choicesFollowEachSwitch(const OpenedPanel& open, const QStringList& switches,
                                                   const std::function<void(QWidget*)>& choose) {
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("en"));
    const TraderLook look;
    const std::unique_ptr<QWidget> kept = open();
    if (!kept)
        return ::testing::AssertionFailure() << "the panel did not open";
    if (choose)
        choose(kept.get());
    const QStringList onEnglish = itemTexts(kept.get());
    if (onEnglish.isEmpty())
        return ::testing::AssertionFailure() << "the panel has no drop-down with items and no column heads";
    const QStringList picked = pickedAndData(kept.get());
    for (const QString& code : switches) {
        switchDesk(code);
        const QStringList switched = itemTexts(kept.get());
        QStringList opened;
        {
            const TraderLook startedThere;
            const std::unique_ptr<QWidget> fresh = open();
            retranslateWidgetSubtree(fresh.get());
            opened = itemTexts(fresh.get());
        }
        if (switched != opened)
            return ::testing::AssertionFailure() << "after the switch to " << code.toStdString()
                                                 << " the choices read otherwise than on a panel opened there:\n"
                                                 << differences(switched, opened).toStdString();
        if (const QStringList now = pickedAndData(kept.get()); now != picked)
            return ::testing::AssertionFailure()
                   << "the switch to " << code.toStdString() << " moved a pick or an item's data:\n"
                   << differences(now, picked).toStdString();
        if (code != QLatin1String("en") && switched == onEnglish)
            return ::testing::AssertionFailure()
                   << "no choice changed on " << code.toStdString() << ": the case shows no translated choice";
    }
    return ::testing::AssertionSuccess();
}

} // namespace quorvane::testkit
