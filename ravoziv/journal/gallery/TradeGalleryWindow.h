// The trade gallery: the chart captures filed against journaled trades as a scrolling grid of
// tiles (thumbnail, symbol, side, size, result, time, R and a result bar), filtered by period,
// result, symbol and tag chips, with a lightbox for the full captures and ATTACH… to file an
// image taken elsewhere. The tiles are rebuilt lazily on the next paint after a store change,
// and thumbnails are decoded once into a bounded cache.
#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "market/MoneyByCurrency.h"

class QPainter;

namespace quorvane {

class TradeStore;
struct TradeFilter;

class TradeGalleryWindow : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        qint64 tradeId = 0;
        QString path;
        int shotIndex = 1;
        int shotCount = 1;
        QString symbol;
        int direction = 0;
        double qty = 0;
        double net = 0;
        // What the caption reads: the trip's money by currency.
        MoneyByCurrency netMoney;
        double r = 0;
        bool hasR = false;
        qint64 timeMs = 0;
    };
    struct Chip {
        enum Kind { Caption = 0, Range = 1, Result = 2, Symbol = 3, Tag = 4, Attach = 5 };
        QRect rect;
        int kind = Caption;
        int value = 0;
        QString text;
        bool active = false;
    };
    // The questions of the attach flow. The defaults are the system file dialog and the
    // application's prompts; tests answer them directly.
    struct Asks {
        std::function<QString(QWidget*)> imageFile;
        std::function<QString(QWidget*, const QStringList&, bool*)> tradeLabel;
        std::function<void(QWidget*, const QString&, const QString&)> alert;
    };

    // A null store is the process store.
    explicit TradeGalleryWindow(QWidget* parent = nullptr, TradeStore* store = nullptr);

    static constexpr int kTileWidth = 196;
    static constexpr int kTileHeight = 138;
    static constexpr int kColumnStep = 202;
    static constexpr int kRowStep = 144;
    static constexpr int kThumbCacheSize = 240;

    const QList<Tile>& tiles() const { return tiles_; }
    const QList<Chip>& chips() const { return chips_; }
    const QStringList& symbols() const { return symbols_; }
    const QList<int>& tagIds() const { return tagIds_; }
    int tradeCount() const { return tradeCount_; }
    int missingCount() const { return missingCount_; }
    int scrollOffset() const { return scroll_; }
    int range() const { return range_; }
    int result() const { return result_; }
    // The footer's text as painted now.
    QString footerText() const;
    // The empty grid's text as painted now (empty with tiles).
    QString emptyText() const;
    QRect tileRect(int index) const;
    bool thumbCached(const QString& path) const { return thumbs_.contains(path); }
    int thumbDecodes() const { return thumbDecodes_; }
    void setAsks(Asks asks) { asks_ = std::move(asks); }
    // Brings the tiles and chips up to date as a paint would.
    void refreshNow();

public slots:
    void attachCapture();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void markDirty();
    TradeFilter baseFilter() const;
    TradeFilter chipFilter() const;
    bool resultPasses(double net) const;
    void rebuild();
    int columns() const;
    int rows() const;
    int visibleHeight() const;
    QRect tileArea() const;
    void clampScroll();
    void relayoutChips();
    void drawChip(QPainter& p, const Chip& chip, bool hovered) const;
    void drawTile(QPainter& p, const QRect& r, const Tile& tile, bool hovered);
    void drawScrollRail(QPainter& p, const QRect& area) const;
    QPixmap thumb(const QString& path);
    void openCapture(int index);
    int chipAt(const QPoint& pos) const;
    int tileAt(const QPoint& pos) const;

    TradeStore& store_;
    QList<Tile> tiles_;
    QList<Chip> chips_;
    QStringList symbols_;
    QList<int> tagIds_;
    QString selectedSymbol_;
    QList<int> selectedTagIds_;
    int range_ = 3;
    int result_ = 0;
    bool dirty_ = true;
    int tradeCount_ = 0;
    int missingCount_ = 0;
    double maxAbsNet_ = 0;
    int scroll_ = 0;
    int headerHeight_ = 24;
    int hoverTile_ = -1;
    int hoverChip_ = -1;
    QHash<QString, QPixmap> thumbs_;
    QStringList thumbOrder_;
    int thumbDecodes_ = 0;
    Asks asks_;
};

} // namespace quorvane
