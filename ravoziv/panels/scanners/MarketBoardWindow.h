// A quote board for whole markets: the service's catalogue of board presets in region tabs and
// chips, one preset at a time as price tiles or a dense table with breadth counts in the header,
// and the trader's own list ("MY LIST") that the service prices like any preset. It polls whether
// shown or not, at the interval the service asks for; a moved price flashes its tile or row.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "core/LocaleText.h"
#include "render/PerfPanel.h"

class QJsonObject;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class MarketBoardWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString ticker, name, group, currency;
        double last = 0;
        bool hasLast = false;
        double changePct = 0;
        bool hasChange = false;
        double turnover = 0;
        bool hasTurnover = false;
        qint64 flashMs = 0; // when the last price last changed; 0 never
        int flashDir = 0;   // +1 higher, -1 lower
    };
    struct PresetInfo {
        QString id, label, region;
    };
    struct NameHit {
        QRect rect;
        QString ticker;
    };
    // The preset id of the own list.
    static constexpr char kMyList[] = "my-list";
    static constexpr int kTimeoutMs = 9000;
    static constexpr int kDefaultPollMs = 20000;
    static constexpr int kFlashMs = 900;
    static constexpr int kMaxRegionTabs = 8;
    static constexpr int kMaxPresetChips = 14;

    explicit MarketBoardWindow(EngineHandle* engine, QWidget* parent = nullptr);

    void requestCatalogue();
    void requestBoard();
    std::vector<PresetInfo> sectionsOfRegion() const;

    QStringList watchlist() const;
    void setWatchlist(const QStringList& codes);
    bool addTypedToWatchlist();
    bool removeTypedFromWatchlist();
    void addToWatchlist(const QString& code);
    void removeFromWatchlist(const QString& code);

    // "+1.23%", "-0.50%", "0.00%".
    static QString fmtPct(double value);
    // One decimal from 1000, two from 10, else three; "—" without a finite price.
    static QString priceText(const Row& row);
    // 1 - age / 900 for a flash at most 899 ms old, else 0.
    static double flashStrength(const Row& row, qint64 nowMs);

    // For the tests and the shot harness.
    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<PresetInfo>& presets() const { return m_presets; }
    const QStringList& regions() const { return m_regions; }
    int regionIndex() const { return m_regionIndex; }
    QString presetId() const { return m_presetId; }
    QString presetLabel() const { return m_presetLabel; }
    QString status() const { return m_status.text(); }
    QString pendingPreset() const { return m_pendingPreset; }
    bool catalogueLoaded() const { return m_catalogueLoaded; }
    bool hasRows() const { return m_hasRows; }
    bool tilesView() const { return m_tilesView; }
    QString typedFilter() const { return m_typedFilter; }
    QStringList missing() const { return m_missing; }
    QString hoveredTicker() const { return m_hoveredTicker; }
    const std::vector<NameHit>& nameHits() const { return m_nameHits; }
    const std::array<QRect, kMaxRegionTabs>& regionTabRects() const { return m_regionTabRects; }
    const std::array<QRect, kMaxPresetChips>& presetChipRects() const { return m_presetChipRects; }
    QTimer* refreshTimer() const { return m_refreshTimer; }
    QTimer* flashTimer() const { return m_flashTimer; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }

signals:
    void symbolActivated(const QString& ticker);

public slots:
    // Shows the named preset (any case), now or as soon as the catalogue arrives; workspace
    // presets call it by name.
    void openOnPreset(const QString& id);
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void switchToPreset(const PresetInfo& preset);
    void readCatalogue(const QJsonObject& root);
    void readBoard(const QJsonObject& root);
    void flashTick();
    bool typedMatch(const Row& row) const;
    void ownListChanged(const LocaleText& status);
    QString typedCode() const;
    void paintTiles(QPainter& p, int width, int height, int top);
    void paintTable(QPainter& p, int width, int height, int top);

    EngineHandle* m_engine = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_flashTimer = nullptr;
    std::vector<Row> m_rows;
    // English words the header looks up as it paints, or a note composed in the desk's language
    // ("Following %1") that a language switch composes again.
    LocaleText m_status;
    QString m_exchangeStamp;
    QString m_sortedBy;
    QString m_emptyHint;
    QStringList m_missing;
    // None where the reply lacks them: read as 0 they said no name on the board moved.
    std::optional<int> m_advancing;
    std::optional<int> m_declining;
    int m_noPrice = 0;
    QString m_noChangeLabel;
    int m_total = 0;
    bool m_hasRows = false;
    std::vector<PresetInfo> m_presets;
    QStringList m_regions;
    int m_regionIndex = 0;
    QString m_presetId;
    QString m_presetLabel;
    bool m_catalogueLoaded = false;
    std::array<QRect, kMaxRegionTabs> m_regionTabRects{};
    std::array<QRect, kMaxPresetChips> m_presetChipRects{};
    QString m_pendingPreset;
    QString m_typedFilter;
    bool m_tilesView = true;
    std::vector<NameHit> m_nameHits;
    QString m_hoveredTicker;
};

} // namespace quorvane
