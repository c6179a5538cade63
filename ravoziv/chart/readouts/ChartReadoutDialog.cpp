// The readout window; see ChartReadoutDialog.h. Repainting stays off while the readout is filled,
// so a dossier of a few thousand rows is laid out once, when it is first shown.
#include "chart/readouts/ChartReadoutDialog.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"

#include <QBrush>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {
namespace {

// Builds a table report in three stages: the constructor lays out an empty window, callers append
// rows and set the footer, and the first show sizes the columns. Until that show, fitToWidth
// returns at once, so filling costs no row fitting. Later width changes, from the viewport's
// resize or a dragged column, come back to fitToWidth, which guards itself against re-entry. The
// same table also feeds tsvText, so the copied text is read from the cells and not from a second
// record. runModal goes through the function-local static hook below, which starts empty.
std::function<void(ChartReadoutDialog&)>& readoutRunHook() {
    static std::function<void(ChartReadoutDialog&)> hook;
    return hook;
}

// Primary has no case of its own and shares the default with values outside the enum, so an
// unknown tone still gives readable text.
QColor readoutToneColor(ChartReadoutDialog::Tone tone) {
    switch (int(tone)) {
    case ChartReadoutDialog::Muted:
        return kTextMuted;
    case ChartReadoutDialog::Dimmed:
        return kTextDimmed;
    case ChartReadoutDialog::Accent:
        return kAccent;
    case ChartReadoutDialog::Long:
        return kLong;
    case ChartReadoutDialog::Short:
        return kShort;
    default:
        return kTextPrimary;
    }
}

// The item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem* readoutItem(const QString& text, const QColor& color) {
    auto* item = new QTableWidgetItem(text);
    item->setForeground(QBrush(color));
    return item;
}

} // namespace

// An empty header list still gives one column, because the row methods write to column 0 without
// asking. The palette is set before the child widgets are made; the labels then copy theirs and
// change just the text colour. Children belong to their Qt parent, so nothing here is deleted by
// hand.
ChartReadoutDialog::ChartReadoutDialog(const QString& title, const QList<QString>& headers, QWidget* parent)
    : QDialog(parent), m_columns(std::max(1, int(headers.size()))) {
    setWindowTitle(title);
    setSizeGripEnabled(true);
    resize(680, 620);
    // The tones are picked for the terminal's palette; the readout carries that palette itself so
    // its rows read the same wherever the dialog is opened.
    QPalette look = palette();
    look.setColor(QPalette::Window, kBgCard);
    look.setColor(QPalette::Base, kBg);
    look.setColor(QPalette::AlternateBase, kZebra);
    look.setColor(QPalette::Text, kTextPrimary);
    look.setColor(QPalette::WindowText, kTextPrimary);
    look.setColor(QPalette::Button, kBgInput);
    look.setColor(QPalette::ButtonText, kTextPrimary);
    setPalette(look);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto* heading = new QLabel(title, this);
    heading->setFont(monoFont(9, true));
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, kAccent);
    heading->setPalette(headingPalette);
    layout->addWidget(heading);

    m_table = new QTableWidget(0, m_columns, this);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(true);
    m_table->setShowGrid(false);
    // The last column takes the rest of the table's width, set here rather than stretched by the
    // header: the header stretches a turn of the loop later, so rows fitted to their texts when
    // the scroll bar of a long readout came, the window was narrowed or a column dragged were cut
    // at the width they then had.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->viewport()->installEventFilter(this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        // The last column is left out because fitToWidth sets its width itself; reacting to it
        // would ask for another fit from inside the fit.
        if (column != m_columns - 1)
            fitToWidth();
    });
    m_table->setUpdatesEnabled(false);
    layout->addWidget(m_table, 1);

    m_footer = new QLabel(this);
    m_footer->setFont(monoFont(8, false));
    m_footer->setWordWrap(true);
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette footerPalette = m_footer->palette();
    footerPalette.setColor(QPalette::WindowText, kTextMuted);
    m_footer->setPalette(footerPalette);
    layout->addWidget(m_footer);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole keeps the window open after a copy, while Close carries the reject role and ends
    // the dialog through rejected.
    QPushButton* copy = buttons->addButton(tr_("Copy"), QDialogButtonBox::ActionRole);
    connect(copy, &QPushButton::clicked, this, &ChartReadoutDialog::copyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int ChartReadoutDialog::appendRow() {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    return row;
}

// The text sits in column 0 and spans the row. That span is also how tsvText recognises a heading
// or note, so a row built this way must keep it. With a single column there is nothing to span.
void ChartReadoutDialog::addSection(const QString& text) {
    const int row = appendRow();
    QTableWidgetItem* item = readoutItem(text, kAccent);
    item->setFont(monoFont(9, true));
    m_table->setItem(row, 0, item);
    for (int c = 1; c < m_columns; ++c)
        m_table->setItem(row, c, new QTableWidgetItem());
    if (m_columns > 1)
        m_table->setSpan(row, 0, 1, m_columns);
}

void ChartReadoutDialog::addNote(const QString& text) {
    const int row = appendRow();
    QTableWidgetItem* item = readoutItem(text, kTextMuted);
    item->setFont(monoFont(8, false));
    m_table->setItem(row, 0, item);
    for (int c = 1; c < m_columns; ++c)
        m_table->setItem(row, c, new QTableWidgetItem());
    if (m_columns > 1)
        m_table->setSpan(row, 0, 1, m_columns);
}

// The value spans from column 1 onward, so column 0 keeps a span of one and tsvText writes the row
// cell by cell: in four columns that is key, value and two empty cells. A one-column table joins
// key and value in one cell.
void ChartReadoutDialog::addKv(const QString& key, const QString& value, Tone tone) {
    const int row = appendRow();
    if (m_columns < 2) {
        m_table->setItem(row, 0, readoutItem(key + QStringLiteral("  ") + value, readoutToneColor(tone)));
        return;
    }
    m_table->setItem(row, 0, readoutItem(key, kTextMuted));
    m_table->setItem(row, 1, readoutItem(value, readoutToneColor(tone)));
    for (int c = 2; c < m_columns; ++c)
        m_table->setItem(row, c, new QTableWidgetItem());
    if (m_columns >= 3)
        m_table->setSpan(row, 1, 1, m_columns - 1);
}

// Missing cells come out empty through QList::value, and cells past the column count are dropped,
// so the list may be shorter or longer than the headers. The tone colours columns 1 onward; column
// 0 keeps its own colour.
void ChartReadoutDialog::addRow(const QList<QString>& cells, Tone tone) {
    const int row = appendRow();
    m_table->setItem(row, 0, readoutItem(cells.value(0), kTextSecondary));
    const QColor color = readoutToneColor(tone);
    for (int c = 1; c < m_columns; ++c) {
        QTableWidgetItem* item = readoutItem(cells.value(c), color);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, c, item);
    }
}

void ChartReadoutDialog::setFooter(const QString& text) { m_footer->setText(text); }

QString ChartReadoutDialog::tsvText() const {
    QString out;
    out.reserve((m_table->rowCount() + 2) * 48);
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0)
            out += QLatin1Char('\t');
        if (const QTableWidgetItem* h = m_table->horizontalHeaderItem(c))
            out += h->text();
    }
    out += QLatin1Char('\n');
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // A spanned row is written as its text alone, without tabs for the empty cells under the
        // span.
        if (m_table->columnSpan(r, 0) >= 2) {
            if (const QTableWidgetItem* item = m_table->item(r, 0))
                out += item->text();
        } else {
            for (int c = 0; c < m_columns; ++c) {
                if (c > 0)
                    out += QLatin1Char('\t');
                if (const QTableWidgetItem* item = m_table->item(r, c))
                    out += item->text();
            }
        }
        out += QLatin1Char('\n');
    }
    out += m_footer->text();
    out += QLatin1Char('\n');
    return out;
}

void ChartReadoutDialog::copyToClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(tsvText());
}

void ChartReadoutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_sized) {
        // Set before fitToWidth, which does nothing while this is false. Later shows skip the
        // block, so widths the user dragged are kept.
        m_sized = true;
        // With four columns and a 660 pixel viewport, column 0 gets 198, the two middle ones 132
        // each, and fitToWidth leaves 198 for the last. Below 620 the shares are still reckoned
        // from 620.
        const int w = std::max(620, m_table->viewport()->width());
        const int n = m_columns;
        if (n >= 2)
            m_table->setColumnWidth(0, w * 3 / 10);
        for (int c = 1; c <= n - 2; ++c)
            m_table->setColumnWidth(c, std::max(80, w / (n + 1)));
        fitToWidth();
    }
    m_table->setUpdatesEnabled(true);
}

bool ChartReadoutDialog::eventFilter(QObject* watched, QEvent* event) {
    // A change of height alone does not alter how text wraps, so it needs no fit. The type is
    // tested before the casts, which hold for resize events alone.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width())
        fitToWidth();
    return QDialog::eventFilter(watched, event);
}

void ChartReadoutDialog::fitToWidth() {
    if (!m_sized)
        return;
    // Taller rows can bring the scroll bar at once, and the narrower table is fitted again.
    if (m_fitting) {
        m_fitAgain = true;
        return;
    }
    m_fitting = true;
    // Keeps the last column at the header's minimum when the others already fill the viewport.
    const int least = m_table->horizontalHeader()->minimumSectionSize();
    // If the fitted rows bring a 15 pixel scroll bar, a 660 viewport becomes 645 and the nested
    // call sets m_fitAgain; the next pass then takes the last column from 198 to 183. The limit of
    // three ends the loop even if the scroll bar keeps coming and going.
    for (int pass = 0; pass < 3; ++pass) {
        m_fitAgain = false;
        int others = 0;
        for (int c = 0; c < m_columns - 1; ++c)
            others += m_table->columnWidth(c);
        m_table->setColumnWidth(m_columns - 1, std::max(least, m_table->viewport()->width() - others));
        m_table->resizeRowsToContents();
        if (!m_fitAgain)
            break;
    }
    m_fitting = false;
}

void ChartReadoutDialog::runModal(ChartReadoutDialog& dialog) {
    // With a hook set, exec is not reached, so no event loop blocks the test. The dialog stays the
    // caller's in both cases.
    if (const auto& hook = readoutRunHook()) {
        hook(dialog);
        return;
    }
    dialog.exec();
}

// Passing an empty function brings back the real modal run.
void ChartReadoutDialog::setRunHookForTest(std::function<void(ChartReadoutDialog&)> hook) {
    readoutRunHook() = std::move(hook);
}

} // namespace quorvane
