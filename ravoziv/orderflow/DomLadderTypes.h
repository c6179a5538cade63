// The value types of the depth ladder: its rows, the trade-fed structures the columns paint
// from, the column preferences and the clickable places of a frame. A base of the window, so
// they read as the window's own (`DomV2Window::LadderRow`), and includable by the ladder's
// column objects without the window.
#pragma once

#include <QHash>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace quorvane {

struct DomLadderTypes {
    struct LadderRow {
        double price = 0.0;
        uint32_t bidSize = 0;
        uint32_t askSize = 0;
        uint32_t bidPeak = 0;
        uint32_t askPeak = 0;
        int32_t bidAdded = 0;
        int32_t askAdded = 0;
        int32_t bidChange = 0;
        int32_t askChange = 0;
        bool operator==(const LadderRow&) const = default;
    };
    struct PullEvent {
        double price = 0.0;
        double size = 0.0;
        bool bidSide = true;
        int64_t atMs = 0;
    };
    struct PriceVol {
        double buy = 0.0;
        double sell = 0.0;
    };
    // Trade-fed structures, each bounded by a cap or a window (see DomV2Window_Trades.cpp).
    struct DeltaCol {
        int64_t secondMs = 0;
        double buy = 0.0;
        double sell = 0.0;
    };
    struct TradeTick {
        double size = 0.0;
        bool buy = false;
    };
    struct MtfTrade {
        double price = 0.0;
        double size = 0.0;
        int64_t atMs = 0;
    };
    struct RenkoPrint {
        int64_t atMs = 0;
        double price = 0.0;
        double size = 0.0;
        bool buy = false;
    };
    struct RTapeLevel {
        int64_t lastSeq = 0;
        bool lastBuy = false;
        double lastSize = 0.0;
        double volume = 0.0;
        double delta = 0.0;
        bool big = false;
        int64_t touchSeq = 0;
    };
    using VolBar = QHash<qint64, PriceVol>;
    struct FadeCell {
        double net = 0.0;
        int64_t atMs = 0;
        int64_t seq = 0;
    };
    struct TsTrade {
        double price = 0.0;
        double size = 0.0;
        bool buy = false;
        int64_t atMs = 0;
    };
    struct TapeTrade {
        double price = 0.0;
        int32_t signedSize = 0;
    };
    struct VolumeBucket {
        QHash<qint64, int32_t> levels;
        int64_t volume = 0;
    };
    struct FpCell {
        double buy = 0.0;
        double sell = 0.0;
    };
    struct FpCandle {
        int64_t time = 0; // minute index (time / 60000) for time candles
        QHash<qint64, FpCell> cells;
        double pocVolume = 0.0;
        qint64 pocKey = 0;
        double high = 0.0;
        double low = 0.0;
        double tick = 0.0;
        bool forming = false;
    };
    struct FpBarSummary {
        int64_t time = 0;
        double buyVolume = 0.0;
        double sellVolume = 0.0;
        int64_t levels = 0;
        int64_t pocKey = 0;
        double pocVolume = 0.0;
        double high = 0.0;
        double low = 0.0;
        bool forming = false;
    };
    enum DeltaReset { DeltaResetAll = 0, DeltaResetAbove = 1, DeltaResetBelow = 2, DeltaResetSession = 3 };
    // Seed state of the session statistics; the numbers are stored and compared.
    enum class SessSeed : uint8_t { Idle = 0, Seeding = 1, Complete = 2, Partial = 3, SinceOpen = 4 };
    struct DomColumnPref {
        QString id;
        bool visible = false;
        bool operator==(const DomColumnPref&) const = default;
    };
    struct OrderMoveFlash {
        double fromPrice = 0.0;
        double toPrice = 0.0;
        bool buy = true;
        int64_t atMs = 0;
    };
    struct OrderEndMark {
        double price = 0.0;
        bool buy = true;
        bool filled = false;
        int64_t atMs = 0;
    };
    // Clickable places the scene records for the mouse handler.
    enum class Hit {
        Center,
        TickGroup,
        DeltaReset,
        Session,
        Symbol,
        Arm,
        Qty,
        Bracket,
        Tp,
        Sl,
        BidColumn,
        AskColumn,
        RecentColumn, // "B2": the last five seconds
        TradedColumn, // "SELL  BUY"
        Count
    };
    // Where the last frame put the columns beside the core (tests and the self-test shots).
    struct SceneColumns {
        QRectF recon, side, volBuckets, tapeStrip, ps;
        float coreX0 = 0, coreEnd = 0;
    };
};

} // namespace quorvane
