// The object tree; see ObjectTreeWindow.h.
#include "tools/ObjectTreeWindow.h"

#include <QCursor>
#include <QDateTime>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/ChartEvents.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/StudyConfigDialog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/JournalTagPalette.h"
#include "levels/LevelsStore.h"
#include "market/PriceText.h"

namespace quorvane {

namespace {


// Takes milliseconds since the epoch, which Qt turns into local time before formatting. The
// pattern leaves out the year and the seconds.
QString otTsShort(qint64 ms) { return uiDateTime(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("MMM d HH:mm")); }

QIcon otSwatch(const QColor& colour) {
    QPixmap pix(10, 10);
    pix.fill(colour);
    return QIcon(pix);
}

} // namespace

// Builds the widgets first, because the three refresh calls at the end write into the root rows
// and the footer. No chart is bound yet at that point, so they fill in the placeholder texts.
ObjectTreeWindow::ObjectTreeWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(220, 160);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(3);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIndentation(12);
    // A tree header stretches its last section by default. With that off, the text column takes
    // the spare width and the state and delete cells keep their 52 and 22 pixels.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_tree->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_tree->header()->resizeSection(1, 52);
    m_tree->header()->resizeSection(2, 22);
    // A double-click also delivers an ordinary click first, so the two handlers share out the
    // columns: single clicks act on columns 1 and 2 only, double-clicks on column 0 only.
    connect(m_tree, &QTreeWidget::itemClicked, this, &ObjectTreeWindow::onItemClicked);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ObjectTreeWindow::onItemDoubleClicked);
    root->addWidget(m_tree, 1);

    // Root rows carry the placeholder kind, so both click handlers pass over them, and they are
    // enabled but not selectable.
    const auto makeRoot = [this](const QString& text) {
        auto* item = new QTreeWidgetItem(m_tree);
        item->setText(0, text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(0, Qt::UserRole, int(PlaceholderRow));
        QFont f = item->font(0);
        f.setWeight(QFont::Bold);
        item->setFont(0, f);
        item->setForeground(0, kTextMuted);
        item->setExpanded(true);
        return item;
    };
    m_drawingsRoot = makeRoot(tr_("DRAWINGS"));
    m_studiesRoot = makeRoot(tr_("STUDIES"));

    m_footer = new QLabel(this);
    m_footer->setFont(uiFont(8, QFont::Normal));
    // A side column of the desk is narrower than the footer's line in German or Japanese: it
    // wraps rather than cut "× deletes" off.
    m_footer->setWordWrap(true);
    QPalette pal = m_footer->palette();
    pal.setColor(QPalette::WindowText, kTextDimmed);
    m_footer->setPalette(pal);
    root->addWidget(m_footer);

    // With a chart on "ES", a change reported for "NQ" is skipped, while one for "ES" or with an
    // empty symbol refreshes the list. With no chart bound the refresh just rewrites the
    // placeholder.
    connect(&LevelsStore::instance(), &LevelsStore::levelsChanged, this, [this](const QString& symbol) {
        // Another chart's drawings are not in this list.
        if (!symbol.isEmpty() && canvas() && symbol != canvas()->symbol())
            return;
        refreshDrawings();
        updateFooter();
    });
    // Created stopped; showEvent starts it and hideEvent stops it, so the studies are compared
    // once a second only while the window is visible.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(1000);
    connect(m_pollTimer, &QTimer::timeout, this, &ObjectTreeWindow::pollStudies);
    refreshDrawings();
    refreshStudies();
    updateFooter();
}

ChartParts* ObjectTreeWindow::canvas() const { return m_canvas.get(); }

// Binds the tree to another chart, or to none when given null. Passing the chart already bound
// returns early, which keeps its signals from being connected twice.
void ObjectTreeWindow::setCanvas(ChartParts* canvas) {
    if (canvas == this->canvas())
        return;
    // Drops every connection from the old chart's events to this window, lambdas included, since
    // they use this window as their context. It must come before m_canvas is overwritten, or the
    // old chart would go on refreshing the tree.
    if (ChartParts* bound = this->canvas())
        disconnect(&bound->events(), nullptr, this, nullptr);
    m_canvas = canvas ? ChartPartsPointer(*canvas) : ChartPartsPointer();
    if (canvas) {
        // A new symbol changes the drawings, the study data and the footer text, so everything is
        // reread; a removed study leaves the drawings as they are.
        connect(&canvas->events(), &ChartEvents::symbolChanged, this, [this](const QString&) { refreshAll(); });
        connect(&canvas->events(), &ChartEvents::studyRemoved, this, [this](const QString&) {
            refreshStudies();
            updateFooter();
        });
    }
    refreshDrawings();
    refreshStudies();
    updateFooter();
}

// The footer goes last because it prints the counts that the two refreshes store.
void ObjectTreeWindow::refreshAll() {
    refreshDrawings();
    refreshStudies();
    updateFooter();
}

// Adds a grey, unselectable information row. Its kind makes the click handlers ignore it and lets
// refreshDrawings find and delete it on the next pass.
void ObjectTreeWindow::addPlaceholderRow(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(0, Qt::UserRole, int(PlaceholderRow));
    item->setForeground(0, kTextDimmed);
}

// Joins the kind's label, a detail that depends on the kind, and the note. A kind without a case
// of its own, or with an empty detail, shows the label and any note.
QString ObjectTreeWindow::drawingText(const LevelObject& l) {
    const int kind = int(l.kind);
    // Written as the chart's axis writes the symbol's prices: a coin's level at 0.00001234 in
    // full, not as "1.234e-05", and a bond's in 32nds.
    const auto otNum = [&l](double price) { return priceStrForSymbol(price, l.symbol); };
    const QString arrow = QStringLiteral("→");
    QString detail;
    switch (kind) {
    case 0:
        detail = otNum(l.price1);
        break;
    case 1:
        // Sorted, so the lower price comes first whichever end was placed first: 5850 and 5840
        // read as 5840–5850. The arrow cases below keep the stored order instead, so a falling
        // pair still reads from first to second.
        detail = otNum(std::min(l.price1, l.price2)) + QStringLiteral("–") + otNum(std::max(l.price1, l.price2));
        break;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 14:
        detail = otNum(l.price1) + arrow + otNum(l.price2);
        break;
    case 5:
    case 13:
        detail = otTsShort(l.t1Ms);
        break;
    case 8:
        detail = otNum(l.price1) + QStringLiteral(" @ ") + otTsShort(l.t1Ms);
        break;
    case 9:
        detail = QStringLiteral("E %1  S %2  T %3").arg(otNum(l.price1), otNum(l.price2), otNum(l.price3));
        break;
    case 10:
        detail = otTsShort(l.t1Ms) + arrow + otTsShort(l.t2Ms);
        break;
    case 11:
        detail = QStringLiteral("(auto pivots)");
        break;
    case 12:
        detail = l.note;
        break;
    default:
        break;
    }
    QString text = QLatin1String(levelKindLabel(kind));
    if (!detail.isEmpty())
        text += QStringLiteral("  ") + detail;
    // Kind 12 has already used the note as its detail, so it is left out here to avoid printing it
    // twice.
    if (kind != 12 && !l.note.isEmpty())
        text += QStringLiteral(" · ") + l.note;
    return text;
}

// Only 2 to 11 index the palette, the same range the style menu offers. Anything else, including
// the -1 that the menu stores for its default entry, gives the accent colour and never reaches the
// array.
QColor ObjectTreeWindow::drawingColour(int colorIndex) {
    if (colorIndex >= 2 && colorIndex <= 11)
        return QColor::fromRgb(kJournalTagPalette[colorIndex]);
    return kAccent;
}

void ObjectTreeWindow::refreshDrawings() {
    // The drawing rows are rewritten in place: a rebuilt list went back to its top and lost the
    // selected row, so muting the 400th of 500 drawings left the trader at the first.
    QTreeWidgetItem* const current = m_tree->currentItem();
    // Keeps the drawing's id rather than its row, since the same row may show another drawing
    // after the rewrite. 0 means that no drawing was selected.
    const qint64 currentId = current && current->parent() == m_drawingsRoot &&
                                     current->data(0, Qt::UserRole).toInt() == DrawingRow
                                 ? current->data(0, kIdRole).toLongLong()
                                 : 0;
    // Clears placeholders, or every row when no chart is bound, so that afterwards child n can
    // stand for level n. It runs backwards because taking a child shifts the ones after it; the
    // taken row belongs to the caller, hence the delete.
    for (int i = m_drawingsRoot->childCount(); i-- > 0;)
        if (m_drawingsRoot->child(i)->data(0, Qt::UserRole).toInt() != DrawingRow || !canvas())
            delete m_drawingsRoot->takeChild(i);
    m_drawingCount = 0;
    if (!canvas()) {
        m_drawingsRoot->setText(0, tr_("DRAWINGS"));
        addPlaceholderRow(m_drawingsRoot, tr_("no chart pane — open the Chart panel and this fills in"));
        m_drawingsRoot->setExpanded(true);
        return;
    }
    const QString symbol = canvas()->symbol();
    const QList<LevelObject> levels = LevelsStore::instance().forSymbol(symbol);
    m_drawingCount = int(levels.size());
    // The first arg call fills %1 with the count, the second fills %2 and %3 together, giving
    // "DRAWINGS — 3 · ES" for three drawings on ES.
    m_drawingsRoot->setText(0, tr_("DRAWINGS — %1%2%3").arg(m_drawingCount).arg(QStringLiteral(" · "), symbol));
    // Trims surplus rows from the end: with five rows and three levels, the last two go. This can
    // move the tree's current row, which is why the selection is put back after the loop.
    while (m_drawingsRoot->childCount() > levels.size())
        delete m_drawingsRoot->takeChild(m_drawingsRoot->childCount() - 1);
    if (levels.isEmpty())
        addPlaceholderRow(m_drawingsRoot, tr_("none on %1 — arm a draw tool on the chart to place one").arg(symbol));
    QTreeWidgetItem* reselect = nullptr;
    // Reuses a row where one exists and appends one otherwise. Every role, text, colour and
    // tooltip is set again, because a reused row may have shown a different drawing.
    for (qsizetype row = 0; row < levels.size(); ++row) {
        const LevelObject& l = levels[row];
        QTreeWidgetItem* item =
            row < m_drawingsRoot->childCount() ? m_drawingsRoot->child(int(row)) : new QTreeWidgetItem(m_drawingsRoot);
        if (currentId != 0 && l.id == currentId)
            reselect = item;
        item->setData(0, Qt::UserRole, int(DrawingRow));
        item->setData(0, kIdRole, qint64(l.id));
        // onItemClicked reads this flag and requests its opposite, so it has to match the text in
        // column 1.
        item->setData(0, kMutedRole, l.muted);
        item->setText(0, drawingText(l));
        item->setForeground(0, l.muted ? kTextDisabled : drawingColour(l.colorIndex));
        item->setToolTip(0, tr_("Double-click: restyle (color / width / line style) — the same style set as the "
                                "chart's right-click menu."));
        item->setText(1, l.muted ? tr_("MUTED") : tr_("ON"));
        item->setForeground(1, l.muted ? kTextDisabled : kTextMuted);
        item->setToolTip(1, l.muted ? tr_("Click: unmute — restore full paint + re-arm the alert.")
                                    : tr_("Click: mute — dim the drawing and silence its alert."));
        item->setText(2, QStringLiteral("×"));
        item->setForeground(2, kTextDimmed);
        item->setToolTip(2, tr_("Delete this drawing (undoable with Ctrl+Z on the chart)."));
    }
    // The selected drawing stays selected where the rows above it changed; one deleted leaves
    // no row selected rather than its neighbour.
    if (currentId != 0 && m_tree->currentItem() != reselect)
        m_tree->setCurrentItem(reselect);
    m_drawingsRoot->setExpanded(true);
}

// Unlike the drawings, the study rows are thrown away and rebuilt, so pointers to them and a
// selection among them do not survive this call.
void ObjectTreeWindow::refreshStudies() {
    qDeleteAll(m_studiesRoot->takeChildren());
    m_studyCount = 0;
    if (!canvas()) {
        m_studiesRoot->setText(0, tr_("STUDIES"));
        addPlaceholderRow(m_studiesRoot, tr_("no chart pane"));
        m_studiesRoot->setExpanded(true);
        m_studiesJson.clear();
        return;
    }
    const QList<QPair<QString, quint64>> studies = canvas()->studies().activeStudies();
    m_studyCount = int(studies.size());
    m_studiesRoot->setText(0, tr_("STUDIES — %1").arg(m_studyCount));
    // The snapshot pollStudies compares against. It is taken on each rebuild with a chart bound;
    // otherwise a single change would make the poll rebuild the rows every second.
    m_studiesJson = canvas()->studies().serializeStudies();
    // -1 unknown, 0 hidden, 1 shown.
    QList<int> visibility(studies.size(), -1);
    const QJsonDocument doc = QJsonDocument::fromJson(m_studiesJson);
    // The saved list holds the chart's studies in order, then any it keeps for a plug-in that did
    // not load, which have no row.
    if (doc.isArray() && doc.array().size() >= studies.size()) {
        // Entries are matched to studies by position. With three studies and four entries the
        // fourth is ignored; with only two entries the block is skipped and all three rows show
        // "—".
        const QJsonArray array = doc.array();
        for (qsizetype i = 0; i < studies.size(); ++i) {
            const QJsonValue vis = array.at(i).toObject().value(QStringLiteral("vis"));
            // Only an explicit false hides a study: a missing "vis" counts as shown, and so does a
            // value that is not a boolean.
            visibility[i] = vis.isUndefined() ? 1 : (vis.toBool(true) ? 1 : 0);
        }
    }
    if (studies.isEmpty())
        addPlaceholderRow(m_studiesRoot, tr_("none — add one from the chart's STUDIES button"));
    for (qsizetype i = 0; i < studies.size(); ++i) {
        const int vis = visibility[i];
        auto* item = new QTreeWidgetItem(m_studiesRoot);
        item->setData(0, Qt::UserRole, int(StudyRow));
        item->setData(0, kIdRole, quint64(studies[i].second));
        item->setText(0, tr_(studies[i].first));
        item->setForeground(0, vis == 0 ? kTextDisabled : kTextPrimary);
        item->setToolTip(0, tr_("Double-click: configure (the study's settings dialog, edits apply live)."));
        item->setText(1, vis == 1 ? tr_("ON") : (vis == 0 ? tr_("HIDDEN") : QStringLiteral("—")));
        item->setForeground(1, vis == 0 ? kTextDisabled : kTextMuted);
        item->setToolTip(1, tr_("Show/hide lives on the chart legend's eye — the chart has no external toggle yet, so "
                                "this cell only reports."));
        item->setText(2, QStringLiteral("×"));
        item->setForeground(2, kTextDimmed);
        item->setToolTip(2, tr_("Remove this study from the chart."));
    }
    m_studiesRoot->setExpanded(true);
}

// Prints the counts left by the last refreshes and does no counting itself, so callers refresh
// first.
void ObjectTreeWindow::updateFooter() {
    if (!canvas()) {
        m_footer->setText(tr_("no chart pane bound"));
        return;
    }
    const QString sep = QStringLiteral(" · ");
    m_footer->setText(trCountArg("%1 drawing", "%1 drawings", m_drawingCount) + sep +
                      trCountArg("%1 study", "%1 studies", m_studyCount) + sep + canvas()->symbol() + sep +
                      tr_("dbl-click edits") + sep + tr_("× deletes"));
}

// For drawings it only emits a request and leaves the row alone; the row changes at the next
// refreshDrawings. A study is removed from the chart directly.
void ObjectTreeWindow::onItemClicked(QTreeWidgetItem* item, int column) {
    if (!item)
        return;
    const int kind = item->data(0, Qt::UserRole).toInt();
    if (kind == DrawingRow) {
        // Copied out of the row before emitting, so the request does not depend on the row
        // surviving a refresh that a receiver sets off.
        const qint64 id = item->data(0, kIdRole).toLongLong();
        if (column == 2)
            emit levelDeleteRequested(id);
        else if (column == 1)
            emit levelMuteToggleRequested(id, !item->data(0, kMutedRole).toBool());
    } else if (kind == StudyRow && column == 2 && canvas()) {
        // The id is read before the removal, and the item must not be touched after it, because
        // refreshStudies deletes every study row.
        canvas()->studies().removeStudy(item->data(0, kIdRole).toULongLong());
        refreshStudies();
        updateFooter();
    }
}

void ObjectTreeWindow::onItemDoubleClicked(QTreeWidgetItem* item, int column) {
    if (!item || column != 0)
        return;
    const int kind = item->data(0, Qt::UserRole).toInt();
    if (kind == StudyRow && canvas()) {
        // The dialog runs its own event loop, in which the poll timer can still fire and rebuild
        // the rows. The id is therefore taken up front, and the item is not used once exec
        // returns.
        StudyConfigDialog dialog(canvas(), item->data(0, kIdRole).toULongLong(), this);
        dialog.exec();
        refreshStudies();
        updateFooter();
    } else if (kind == DrawingRow) {
        openDrawingStyleMenu(item->data(0, kIdRole).toLongLong());
    }
}

// Works from an id and a copy of the drawing, so a list refresh while the menu is open does no
// harm to either.
void ObjectTreeWindow::openDrawingStyleMenu(qint64 id) {
    const LevelObject level = LevelsStore::instance().byId(id);
    // An id below 1 means the store no longer has the drawing; the stale row is refreshed away and
    // no menu opens.
    if (level.id < 1) {
        refreshDrawings();
        updateFooter();
        return;
    }
    QMenu menu(this);
    QMenu* colours = menu.addMenu(QStringLiteral("Color"));
    QAction* chrome = colours->addAction(otSwatch(kAccent), QStringLiteral("Chrome Default"));
    chrome->setCheckable(true);
    // Indexes below 2 have no palette entry in this menu, so the default entry is ticked for them,
    // in line with drawingColour.
    chrome->setChecked(level.colorIndex < 2);
    chrome->setData(-1);
    // The action lists tell the groups apart, since the stored numbers overlap: 2 is a palette
    // colour, a 2 px width and the dotted style.
    QList<QAction*> colourActions{chrome};
    for (int i = 2; i <= 11; ++i) {
        QAction* a =
            colours->addAction(otSwatch(QColor::fromRgb(kJournalTagPalette[i])), tr_(kJournalTagPaletteName[i]));
        a->setCheckable(true);
        a->setChecked(level.colorIndex == i);
        a->setData(i);
        colourActions.append(a);
    }
    QMenu* widths = menu.addMenu(QStringLiteral("Line Width"));
    QList<QAction*> widthActions;
    for (int w = 0; w <= 4; ++w) {
        QAction* a = widths->addAction(w == 0 ? QStringLiteral("Default") : QStringLiteral("%1 px").arg(w));
        a->setCheckable(true);
        a->setChecked(level.lineWidth == w);
        a->setData(w);
        widthActions.append(a);
    }
    QMenu* styles = menu.addMenu(QStringLiteral("Line Style"));
    QList<QAction*> styleActions;
    const char* styleNames[] = {"Solid", "Dashed", "Dotted"};
    for (int s = 0; s <= 2; ++s) {
        QAction* a = styles->addAction(QLatin1String(styleNames[s]));
        a->setCheckable(true);
        a->setChecked(level.lineStyle == s);
        a->setData(s);
        styleActions.append(a);
    }
    menu.addSeparator();
    QAction* mute = menu.addAction(level.muted ? QStringLiteral("Unmute Alert") : QStringLiteral("Mute Alert"));
    QAction* del = menu.addAction(QStringLiteral("Delete Drawing"));
    // Blocks until the menu closes and returns null when it is dismissed, in which case nothing is
    // emitted.
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen == mute) {
        emit levelMuteToggleRequested(id, !level.muted);
        return;
    }
    if (chosen == del) {
        emit levelDeleteRequested(id);
        return;
    }
    // One menu choice changes one field; the request carries the whole drawing with its other
    // fields as they were when the menu opened.
    LevelObject edited = level;
    if (colourActions.contains(chosen))
        edited.colorIndex = chosen->data().toInt();
    else if (widthActions.contains(chosen))
        edited.lineWidth = chosen->data().toInt();
    else if (styleActions.contains(chosen))
        edited.lineStyle = chosen->data().toInt();
    else
        return;
    emit levelEditRequested(edited);
}

// Catches study changes that arrive without a signal handled here, such as a study being added.
// Rebuilding only when the serialized text differs keeps the selection steady between changes.
void ObjectTreeWindow::pollStudies() {
    if (!canvas())
        return;
    if (canvas()->studies().serializeStudies() != m_studiesJson) {
        refreshStudies();
        updateFooter();
    }
}

// Studies may have changed while the timer was stopped, so everything is reread before polling
// resumes.
void ObjectTreeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshDrawings();
    refreshStudies();
    updateFooter();
    m_pollTimer->start();
}

// Only the study poll stops here; drawing changes still reach the hidden window through the
// store's signal.
void ObjectTreeWindow::hideEvent(QHideEvent* event) {
    m_pollTimer->stop();
    QWidget::hideEvent(event);
}

} // namespace quorvane
