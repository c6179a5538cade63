// The trading panels' table of live figures (the watchlist, the positions): a change repaints only
// the cells it reaches, and the viewport paints every pixel it covers, so a price or a wash step
// repaints those cells and nothing behind them.
#pragma once

#include <QFont>
#include <QList>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVarLengthArray>

class QAbstractItemView;
class QChildEvent;

namespace quorvane {

class LiveTable : public QTableView {
    Q_OBJECT
public:
    explicit LiveTable(QWidget* parent = nullptr);

    // A change of this role alone is a wash step: a selected cell shows no wash, and a cell whose
    // painter paints none shows none either, so both are left.
    void setWashRole(int role);
    // The viewport repaints the changes' cells asked for so far, for the table's own checks that
    // a row's cells are asked for together.
    qint64 cellRepaints() const { return m_cellRepaints; }
    // The times the part of the viewport its holders show was worked out: once for each change
    // that repaints cells, however many cells it reaches.
    qint64 holderWalks() const { return m_holderWalks; }
    // The times the views laid over the viewport were read for where they cover it: once for
    // each change that reaches a shown cell.
    qint64 overWalks() const { return m_overWalks; }
    // The cells whose rectangle was asked of the view: a row's first shown cell in a change, the
    // others placed in its height.
    qint64 cellRectsAsked() const { return m_cellRectsAsked; }
    // The times the cells' option was handed out as kept rather than worked out anew.
    qint64 keptCellOptions() const { return m_keptCellOptions; }
    // The cells' option as the view works it out, never kept, for the table's own checks that
    // the kept one reads the same.
    QStyleOptionViewItem cellOptionAfresh() const;

protected:
    // The option every cell of a paint starts from is worked out afresh only when something it is
    // read from moved: the view, the viewport and their window's state, look, language and
    // settings. Working it out reads the style twice and a font's metrics for the screen, and
    // the view paints a few cells many times a second.
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void childEvent(QChildEvent* event) override;

private:
    using OverRects = QVarLengthArray<QRect, 4>;
    const QList<QAbstractItemView*>& overViews() const;
    OverRects overRects() const;
    static bool coveredWhole(const QRect& cell, const OverRects& over);
    QRect insideHolders() const;

    // What the kept cell option was worked out from, besides the style, which forgets it itself:
    // the view's and the viewport's state, direction, palette and font alike, whichever of the
    // two the option reads them from.
    struct OptionKey {
        QStyle::State viewState;
        QStyle::State viewportState;
        Qt::LayoutDirection viewDirection = Qt::LeftToRight;
        Qt::LayoutDirection viewportDirection = Qt::LeftToRight;
        QPalette viewPalette;
        QPalette viewportPalette;
        QFont viewFont;
        QFont viewportFont;
        QLocale locale;
        const QStyle* style = nullptr;
        QSize iconSize;
        Qt::TextElideMode elide = Qt::ElideRight;
        bool wordWrap = false;
    };
    static QStyle::State stateOf(const QWidget* widget, QStyle::State windowState);
    QStyle::State windowState() const;
    OptionKey optionKey() const;
    bool optionKeyHolds() const;
    void forgetCellOption() { m_cellOptionKept = false; }

    int m_washRole = -1;
    mutable QStyleOptionViewItem m_cellOption;
    mutable OptionKey m_cellOptionKey;
    mutable bool m_cellOptionKept = false;
    mutable qint64 m_keptCellOptions = 0;
    mutable QList<QAbstractItemView*> m_overViews;
    mutable bool m_overViewsKnown = false;
    qint64 m_cellRepaints = 0;
    mutable qint64 m_holderWalks = 0;
    mutable qint64 m_overWalks = 0;
    qint64 m_cellRectsAsked = 0;
};

} // namespace quorvane
