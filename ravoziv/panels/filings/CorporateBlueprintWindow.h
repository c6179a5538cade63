// The corporate blueprint: the linked company's legal-entity structure as a map. A central
// node for the company, and around it clusters of chips for its identity, largest holders,
// profile, the companies its annual report names, its LEI tree and its subsidiaries by
// jurisdiction; clicking a subsidiary re-centres the map on it, clicking a named company opens
// that company's map. Four service replies feed it, each kept only under the symbol it was
// asked for, so a symbol switch never shows the last company's figures or price.
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "panels/filings/BlueprintClusters.h"
#include "panels/filings/filings.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

namespace company {
class CompanyFetch;
}

// The blueprint's own colours, rewritten in place by applyBlueprintPalette.
namespace bp_paint {
extern QColor NODE_BG;
extern QColor CARD_BG;
extern QColor TIP_BG;
extern QColor NODE_SHADOW;
extern QColor CARD_SHADOW;
extern QColor TIP_SHADOW;
extern QColor LANE_GREEN;
extern QColor LANE_BLUE;
extern QColor LANE_GOLD;
extern QColor LANE_GREY;
extern QColor LANE_VIOLET;
} // namespace bp_paint

// Writes the light colours, or the dark ones the program started with; panels pick them up on
// their next repaint.
void applyBlueprintPalette(bool light);

class CorporateBlueprintWindow : public PerfPanel {
    Q_OBJECT
public:
    struct HitChip {
        QRect rect;
        QStringList lines;
        QString symbol;
        QString entity;
    };

    static constexpr const char* kBlueprintPath = "/api/panels/corporate-blueprint";
    static constexpr const char* kHoldersPath = "/api/panels/institutional-holdings";
    static constexpr const char* kQuotePath = "/api/panels/batch-quote";
    static constexpr const char* kRelationshipsPath = "/api/panels/company-relationships";
    static constexpr int kTransitionMs = 1420;

    CorporateBlueprintWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    const blueprint::Data& data() const { return m_data; }
    QString errorText() const { return m_error; }
    int64_t lastBlueprintMs() const { return m_lastBlueprint.wallMs; }
    QString focus() const { return m_focus; }
    const QList<HitChip>& hitChips() const { return m_hitChips; }
    int hoveredIndex() const { return m_hovered; }
    QRect boardRect() const { return m_boardRect; }
    QRect nodeRect() const { return m_nodeRect; }
    double progress() const { return m_transition.progress(); }
    bool transitionRunning() const { return m_transition.running(); }

    void refresh();
    void startTransition(const QRect& origin);

public slots:
    void onSymbolChanged(const QString& symbol);
    void onBlueprint(const QByteArray& bytes);
    void onBlueprintFailed(const QString& error);
    void onHolders(const QByteArray& bytes);
    void onQuote(const QByteArray& bytes);
    void onRelationships(const QByteArray& bytes);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void takeSnapshot();
    void paintBoard(QPainter& p, const QRect& rect, int y);

    SymbolBus* m_bus;
    company::CompanyFetch* m_blueprintFetch;
    company::CompanyFetch* m_holdersFetch;
    company::CompanyFetch* m_quoteFetch;
    company::CompanyFetch* m_relationshipsFetch;
    QTimer* m_refreshTimer;
    QString m_symbol;
    blueprint::Data m_data;
    OwnStamp m_lastBlueprint;
    QString m_error;

    QString m_focus;
    QList<HitChip> m_hitChips;
    int m_hovered = -1;
    QRect m_boardRect;
    QRect m_nodeRect;
    QRect m_origin;
    QPixmap m_snapshot;
    filings::Transition m_transition;
};

} // namespace quorvane
