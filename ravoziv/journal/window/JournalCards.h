// The journal window's small painted widgets, in the dense look of the data panels: the
// summary strip, the tag chip walls (filter, editor and day card), the star rater, the trade
// facts card and the blotter view with its empty note. They keep no journal state: the owner
// writes their public members and repaints them.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QTableView>
#include <QWidget>

namespace quorvane {

class TradeStore;

class JournalSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit JournalSummaryStrip(QWidget* parent = nullptr);
    TradeStats stats;
    QString periodLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TagChipWall : public QWidget {
    Q_OBJECT
public:
    struct ChipHit {
        QRect rect;
        int tagId = 0;
    };
    // Grouped: the trade editor's wall, a caption over each tag kind. A null store is the
    // process store.
    explicit TagChipWall(bool grouped, QWidget* parent = nullptr, TradeStore* store = nullptr);

    QList<int> selectedTagIds;
    QList<ChipHit> hits;
    QList<QPair<QRect, QString>> groupLabels;

    void relayout();

signals:
    void tagToggled(int tagId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool grouped_;
    TradeStore* store_;
};

class StarRater : public QWidget {
    Q_OBJECT
public:
    explicit StarRater(QWidget* parent = nullptr);
    int rating = 0;

signals:
    void ratingChanged(int rating);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class TradeFactsCard : public QWidget {
    Q_OBJECT
public:
    explicit TradeFactsCard(QWidget* parent = nullptr);
    RoundTripTrade trade;
    bool hasTrade = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class JournalBlotterView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
