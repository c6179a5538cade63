// The drawing menu; see DrawingContextMenu.h. A style change is sent even when the values are
// unchanged, so the owner's history records what the trader chose.
#include "chart/menus/DrawingContextMenu.h"

#include "chart/ChartEvents.h"
#include "chart/ChartPartsPointer.h"
#include "chart/ChartDrawingTools.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "levels/DrawingStylePresets.h"
#include "core/prompt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMenu>
#include <QPointer>

#include <cmath>

namespace quorvane {

namespace {

// QAction shows no check mark unless it is checkable, so that flag is set before the state.
// Callers connect triggered, which setChecked() does not emit, so filling in the initial mark runs
// no handler.
QAction* drawingCheckable(QMenu* menu, const QString& text, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

// "ext" read as an integer: 0 when absent or not a whole number.
int drawingExtValue(const QJsonObject& params) {
    // A missing key yields an undefined value, which isDouble() rejects along with true and the
    // string "1". The number 1 gives 1, while 1.5 fails the floor test and gives 0.
    const QJsonValue v = params.value(QStringLiteral("ext"));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return std::floor(d) == d ? int(d) : 0;
}

QJsonObject drawingParams(const QString& json) {
    if (json.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Malformed text or a top-level array also ends as an empty object, so callers can read and
    // insert keys without checking for a parse error.
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

// Labels, check marks and captured copies are fixed from obj as it is now; the handlers run later,
// when an entry is triggered. Style and extend edits change a copy of the drawing and send it out
// through events(), leaving obj itself untouched.
std::unique_ptr<QMenu> DrawingContextMenu::build(ChartParts& chart, const LevelObject& obj) {
    QWidget* const chartWidget = chart.widget();
    auto menu = std::make_unique<QMenu>(chartWidget);
    // Handlers capture this pointer by value and test it before reaching the chart, since they run
    // after build() has returned. Using chartWidget as the connection context also drops the
    // connections once that widget is destroyed.
    ChartPartsPointer c(chart);
    // The clicked drawing must itself belong to a selection of two or more. With 4 and 7 selected,
    // clicking 7 acts on both, while clicking 9 acts on 9 alone. The count n is shown only in the
    // group case.
    const bool group = chart.drawings().selectedIds().size() >= 2 && chart.drawings().selectedIds().contains(obj.id);
    const int n = int(chart.drawings().selectedIds().size());

    QObject::connect(menu->addAction(obj.muted ? QStringLiteral("Unmute Alert") : QStringLiteral("Mute Alert")),
                     &QAction::triggered, chartWidget, [c, id = obj.id, muted = obj.muted] {
                         // The wanted state is sent, not a request to flip: a drawing muted when
                         // the menu was built sends false.
                         if (c)
                             emit c->events().levelMuteToggleRequested(id, !muted);
                     });
    QObject::connect(menu->addAction(QStringLiteral("Edit Price\u2026")), &QAction::triggered, chartWidget, [c, obj] {
        if (c)
            c->drawings().editLevelPrice(obj);
    });
    if (obj.kind == LevelKind::Fib)
        QObject::connect(menu->addAction(QStringLiteral("Edit Fib Ratios\u2026")), &QAction::triggered, chartWidget,
                         [c, obj] {
                             if (c)
                                 c->drawings().editFibRatios(obj);
                         });
    if (obj.kind == LevelKind::Text)
        QObject::connect(menu->addAction(QStringLiteral("Edit Text\u2026")), &QAction::triggered, chartWidget, [c, obj] {
            if (c)
                c->drawings().editTextNote(obj);
        });
    if (obj.kind == LevelKind::Trendline || obj.kind == LevelKind::Arrow) {
        // Any non-zero whole "ext" counts as extended, so 2 shows a check mark just as 1 does.
        const bool extended = !obj.paramsJson.isEmpty() && drawingExtValue(drawingParams(obj.paramsJson)) != 0;
        QObject::connect(drawingCheckable(menu.get(), tr_("Extend Right (ray)"), extended),
                         &QAction::triggered, chartWidget, [c, obj, extended] {
                             if (!c)
                                 return;
                             QJsonObject params = drawingParams(obj.paramsJson);
                             // Only "ext" is rewritten, so other keys parsed from paramsJson
                             // survive the edit. A drawing with "ext" 2 goes to 0, and the next
                             // toggle stores 1.
                             params.insert(QStringLiteral("ext"), extended ? 0 : 1);
                             LevelObject copy = obj;
                             copy.paramsJson = QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
                             emit c->events().levelEditRequested(copy);
                         });
    }
    menu->addSeparator();

    // Width, dash or a preset: one object alone, or every selected drawing in one batch.
    const auto restyle = [c, obj, group](const std::function<void(LevelObject&)>& change) {
        if (!c)
            return;
        if (!group) {
            LevelObject copy = obj;
            change(copy);
            emit c->events().levelEditRequested(copy);
            return;
        }
        // Both lists grow in the same pass, so before[i] and after[i] are the same drawing in its
        // old and new style.
        QList<LevelObject> before, after;
        for (const LevelObject& o : std::as_const(c->drawings().levels())) {
            if (!c->drawings().selectedIds().contains(o.id))
                continue;
            before.append(o);
            LevelObject copy = o;
            change(copy);
            after.append(copy);
        }
        // If none of the selected ids matches a drawing any more, no batch is sent.
        if (!after.isEmpty())
            emit c->events().levelEditBatchRequested(before, after);
    };

    QMenu* style = menu->addMenu(tr_("Style"));
    QMenu* width = style->addMenu(group ? tr_("Line Width (%1)").arg(n) : QStringLiteral("Line Width"));
    const char* widths[] = {QT_TR_NOOP("Default"), QT_TR_NOOP("1 px"), QT_TR_NOOP("2 px"), QT_TR_NOOP("3 px"),
                            QT_TR_NOOP("4 px")};
    // The loop index is both the label's position and the stored lineWidth: 0 is "Default" and 3
    // is "3 px". The check mark follows the clicked drawing, even when the choice will apply to a
    // group.
    for (int w = 0; w < 5; ++w)
        QObject::connect(drawingCheckable(width, tr_(widths[w]), obj.lineWidth == w),
                         &QAction::triggered, chartWidget,
                         [restyle, w] { restyle([w](LevelObject& o) { o.lineWidth = w; }); });
    QMenu* dash = style->addMenu(group ? tr_("Line Style (%1)").arg(n) : QStringLiteral("Line Style"));
    const char* dashes[] = {QT_TR_NOOP("Solid"), QT_TR_NOOP("Dashed"), QT_TR_NOOP("Dotted")};
    // Here too the index is the stored value, so the order of dashes must stay 0 solid, 1 dashed,
    // 2 dotted.
    for (int s = 0; s < 3; ++s)
        QObject::connect(drawingCheckable(dash, tr_(dashes[s]), obj.lineStyle == s),
                         &QAction::triggered, chartWidget,
                         [restyle, s] { restyle([s](LevelObject& o) { o.lineStyle = s; }); });
    style->addSeparator();
    QObject::connect(
        style->addAction(QStringLiteral("Save Style as Preset\u2026")), &QAction::triggered, chartWidget, [c, obj] {
            if (!c)
                return;
            bool ok = false;
            const QString title = tr_("Save Style Preset"), label = tr_("Preset name:");
            // A seam that supplies getText answers in place of the dialog. Both routes report
            // through ok, so cancelling and a blank name are handled alike below.
            const ChartDrawingTools::PromptSeam* seam = ChartDrawingTools::promptSeam();
            const QString name = seam && seam->getText
                                     ? seam->getText(title, label, QString(), &ok)
                                     : prompt::getText(c->widget(), title, label, QLineEdit::Normal, QString(), &ok);
            const QString trimmed = name.trimmed();
            if (!ok || trimmed.isEmpty())
                return;
            DrawingStylePresets::addOrReplace({trimmed, obj.colorIndex, obj.lineWidth, obj.lineStyle});
        });
    // One reading of the presets feeds both submenus below. Each handler copies what it needs from
    // its entry, because this list is gone when build() returns.
    const QList<DrawingStylePreset> presets = DrawingStylePresets::all();
    QMenu* apply = style->addMenu(group ? tr_("Apply Preset (%1)").arg(n) : QStringLiteral("Apply Preset"));
    apply->setEnabled(!presets.isEmpty());
    for (const DrawingStylePreset& p : presets)
        QObject::connect(apply->addAction(p.name), &QAction::triggered, chartWidget, [restyle, p] {
            // A preset overwrites colour, width and dash together; price, text and parameters stay
            // as they were.
            restyle([p](LevelObject& o) {
                o.colorIndex = p.colorIndex;
                o.lineWidth = p.lineWidth;
                o.lineStyle = p.lineStyle;
            });
        });
    QMenu* defaults = style->addMenu(tr_("Default for New Drawings"));
    const QString active = DrawingStylePresets::activeName();
    // An empty active name stands for the house default, so choosing this entry stores an empty
    // string.
    QObject::connect(drawingCheckable(defaults, tr_("House Default"), active.isEmpty()), &QAction::triggered,
                     chartWidget, [] { DrawingStylePresets::setActiveName(QString()); });
    // Case is ignored, so an active name "bold" checks the preset "Bold". An active name that
    // matches no preset leaves every entry here unchecked, House Default included.
    for (const DrawingStylePreset& p : presets)
        QObject::connect(drawingCheckable(defaults, p.name, p.name.compare(active, Qt::CaseInsensitive) == 0),
                         &QAction::triggered, chartWidget, [name = p.name] { DrawingStylePresets::setActiveName(name); });
    menu->addSeparator();

    QAction* remove = menu->addAction(group ? trCountArg("Delete %1 Drawing", "Delete %1 Drawings", n)
                                            : QStringLiteral("Delete Level"));
    QObject::connect(remove, &QAction::triggered, chartWidget, [c, id = obj.id, group] {
        if (!c)
            return;
        if (!group) {
            // The selection is dropped only when the deleted drawing is the primary one; deleting
            // another drawing leaves it alone.
            if (c->drawings().primarySelectedId() == id)
                c->drawings().clearSelection();
            emit c->events().levelDeleteRequested(id);
            return;
        }
        // The ids are copied out before clearSelection(), which would otherwise leave nothing to
        // delete. They are those selected at the click, not when the menu was built.
        const QList<qint64> ids(c->drawings().selectedIds().begin(), c->drawings().selectedIds().end());
        c->drawings().clearSelection();
        c->widget()->update();
        emit c->events().levelDeleteBatchRequested(ids);
    });
    return menu;
}

} // namespace quorvane
