// The watchlist's table: one row per symbol with its last price, the change against a
// reference price, the current bar and a short flash when the last price moves; the sort
// proxy that sorts numbers by their raw values; the frozen first column; and the column fit
// that measures only the cells whose text changed.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QModelRoleData>
#include <QPair>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/FigureFace.h"
#include "market/PriceText.h"

class QFont;
class QTableView;

namespace quorvane {

class WashSteps;

struct WatchlistRow {
    QString symbol;
    double basis = 0.0;
    double last = 0.0;
    double change = 0.0;
    double changePct = 0.0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double volume = 0.0;
    double delta = 0.0;
    int64_t flashStartMs = 0;
    int32_t flashDir = 0;
    bool hasLast = false;
    bool hasBar = false;
    // The model sets it from the symbol: the market trades below zero (crude), so its prices
    // there are prices, not the empty 0 of a field.
    bool belowZero = false;
    int flashAlpha = 0; // the wash the row was last reported with
};

class WatchlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRawRole = Qt::UserRole + 1;
    static constexpr int kFlashRole = Qt::UserRole + 2;

    explicit WatchlistModel(QObject* parent = nullptr);

    void setRows(QVector<WatchlistRow> rows);
    void appendRow(WatchlistRow row);
    void removeRow(int32_t row);
    QStringList symbols() const;
    int rowForSymbol(const QString& symbol) const;
    const WatchlistRow* rowAt(int row) const;

    void setLast(int32_t row, double price);
    // While held, a price's change is reported once for its row when the hold is let go, however
    // many prices the row took meanwhile: the live feed holds its prints for the length of a
    // drain, so a row that printed several times in it is fitted and repainted once. The figures
    // themselves move at once. A hold not let go by the end of this turn of the event loop is let
    // go then; any other change lets it go first.
    void holdReports();
    void releaseReports();
    bool reportsHeld() const { return m_held; }
    void setBasis(int32_t row, double price);
    void setBar(int32_t row, double open, double high, double low, double volume, double delta);
    bool flashTimerActive() const;
    // How many times the figures' texts read the language: once after each change of it.
    quint64 localeReads() const { return m_localeReads; }
    // Which rows a trader can see a wash on (rows of this model): every row until a view says.
    // The wash fades on a timer only while one of them flashes; a row out of sight is painted
    // from the clock when it comes into sight, its flash over or partly run.
    void setFlashInSight(std::function<bool(int row)> inSight);
    // The rows in sight changed (a scroll, a resize, the view shown): a flash now in sight fades
    // on from where it stands.
    void flashSightChanged();
    // The clock the flash is timed by (the wall clock unless set); the cells' painter reads it too.
    void setClock(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }
    int64_t nowMs() const { return m_nowMs(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void onFlashDecay();

private:
    // A cell's text as last shown, with the value and flag it was written from: a repaint, a
    // wash step or a column fit reads it again without writing the figure anew.
    struct ShownCell {
        quint64 valueBits = 0;
        bool flag = false;
        bool known = false;
        QString text;
    };
    // Per row, in step with m_rows: the symbol's price rule, looked up when the row came, and
    // the texts of the figure columns (the symbol column shows the symbol itself).
    // `atLevel` is that rule at the row's last price, whose decimals every price column of the
    // row shares (a share under a dollar and a coin write finer than the cent).
    struct ShownRow {
        PriceRule rule;
        PriceRule atLevel;
        std::array<ShownCell, 8> cells;
    };
    static ShownRow shownRowFor(const WatchlistRow& row);
    QString shownText(int row, int column) const;
    void reportRow(int row, int first, int last, const QList<int>& roles);
    void reportChange(int row, const QColor& tintBefore, const QList<int>& roles);
    static const QList<int>& priceRoles();

    // A row whose price moved while reports were held, and the tint it was reported with.
    struct HeldRow {
        int row;
        QColor tint;
    };

    QVector<WatchlistRow> m_rows;
    QVector<HeldRow> m_heldRows;
    bool m_held = false;
    bool m_releaseDue = false; // a release at the end of this turn is posted
    mutable QVector<ShownRow> m_shown;
    mutable QString m_shownLocale; // the language the kept texts were written in
    mutable bool m_shownRightToLeft = false; // whether it reads right to left
    mutable uint64_t m_shownGeneration = UINT64_MAX; // the language's generation it was read at
    mutable quint64 m_localeReads = 0;
    WashSteps* m_flashTimer = nullptr;
    std::function<int64_t()> m_nowMs;
};

// Sorts every numeric column by its raw value, the symbol column by its text.
class WatchlistSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // A cell's roles read together (the figures' painter reads eight) find the cell's source row
    // once rather than once for each role.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Pins the first column of a table while the others scroll sideways.
void installFrozenColumn(QTableView* view);

// Keeps a table's columns as wide as QTableView::resizeColumnsToContents makes them while
// measuring only the cells whose text changed, when they change. Each column keeps every cell's
// width and its widest cell's row: a changed cell wider than the widest widens the column, a
// narrower one changes nothing unless it is the widest cell, and then the column's widest is
// found again among the widths it keeps. A text the column has measured before is not measured
// again, so a price moving between a few ticks measures nothing, nor is one whose digits alone
// differ from a text measured before where the font lays every digit alike (the ten advance the
// same and none of them kerns with its neighbours): a new price of the same figure count takes
// that text's width, and only a text of a new shape can widen the column. Rows that come or go,
// a font, style or language change fit at once. A measured cell's width is the view's own hint for it,
// with its delegate and option, so the widths are the full fit's. A table longer than the full
// fit looks at is fitted whole, once per turn of the event loop however many cells change.
// Each cell also keeps the text it was last fitted with: a change that leaves its font, mark and
// size roles alone and brings the same text, or one of the same shape where its font lays digits
// alike, keeps the cell's width without a look-up, as most prices do.
class ColumnFit : public QObject {
public:
    explicit ColumnFit(QTableView* view);

    // Measures every cell afresh (after a font, style or language change, a reset or a sort).
    void fitAll();
    // Fits a long table whose fit waits for the end of this turn now.
    void flush();
    // Cells measured so far, for the window's own checks that a change measures only its cells.
    qint64 measuredCells() const { return m_measured; }
    // Cells whose width was looked up among the texts and shapes measured before (or measured),
    // rather than kept from the text the cell had: a price of the same shapes looks up nothing.
    qint64 lookedUpCells() const { return m_lookedUp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Widest {
        int width = 0;
        int row = -1;
    };
    // A text's width in a column, and whether every text of its shape is laid as wide.
    struct TextWidth {
        int width = 0;
        bool alike = false;
    };
    // What a cell was last fitted with: its text and whether that text's shape sets its width.
    struct KeptCell {
        QString text;
        bool alike = false;
        bool known = false;
    };
    // What a font's metrics say of its digits, kept per font.
    using FigureFont = FigureFace;
    FigureFont& figureFont(const QFont& font);
    bool measuresEveryRow() const;
    TextWidth measure(int row, int column, const QString& text);
    int fitted(int row, int column, bool keepsLook);
    void measureColumn(int column);
    void widestAgain(int column);
    int headWidth(int column);
    void apply(int column);
    void fitCells(int firstRow, int lastRow, int firstColumn, int lastColumn, bool keepsLook = false);
    void fitWholeLater();
    // Whether the language moved from the one the columns were measured in.
    bool localeMoved();
    void rowsCame(int first, int last);
    void rowsWent(int first, int last);

    QTableView* m_view;
    QVector<Widest> m_widest;
    QVector<QVector<int>> m_widths;           // per column, each row's width (-1 for a hidden row)
    QVector<QVector<KeptCell>> m_kept;        // per column, each row's text as last fitted
    QVector<QHash<QString, TextWidth>> m_texts; // per column, the widths of texts measured so far
    QVector<QHash<QString, int>> m_shapes;    // per column, the same by the texts' shapes (digits as 0)
    QHash<QString, FigureFont> m_figureFonts; // by the font's key, until a font or style change
    std::optional<FigureFont> m_viewFigures;  // the view's own font's, as long
    QVector<int> m_headWidths;                // per column, its head's width, -1 until measured
    bool m_headMarked = false;                // whether the heads had room for a sort mark then
    QString m_locale;                         // the language the columns were last measured in
    uint64_t m_localeGeneration = UINT64_MAX; // the language's generation it was read at
    bool m_wholeFitDue = false;
    qint64 m_measured = 0;
    qint64 m_lookedUp = 0;
};

} // namespace quorvane
