// The ladder's header strip: the symbol chip and, right-aligned, the follow, grouping,
// delta-reset and basket items, the book's age, the trading chips while the order entry is
// shown and the trade mode. It keeps the painted strip while nothing on it changes, and where
// each clickable item landed.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orderflow/PanelHeader.h"

class SkCanvas;

namespace quorvane {

// What the strip shows at a frame, as the host holds it.
struct LadderHeaderInputs {
    const QString* symbol = nullptr;
    bool followPrice = true, keepCentered = false;
    int tickGroup = 1;
    // The delta profile's reset in force and when it was made (the chip then says since when).
    bool deltaBaselineActive = false;
    int64_t deltaBaselineMs = 0;
    bool hasBook = false;
    int64_t lastBookChangeMs = 0;
    // The book's stream is down: its age chip reads as old whatever the age.
    bool bookFeedDown = false;
    bool tradingUiEnabled = true;
    int workingOrderCount = 0;
    int positionQty = 0;
    bool riskLockedOut = false, armed = false;
    int slTicks = 0, tpTicks = 0, bracketTemplateIndex = 0, tradeQty = 1;
    const QString* tradeModeLabel = nullptr;
};

class LadderHeaderStrip {
public:
    // The clickable items, by their header id.
    enum Item { Follow = 1, TickGroup = 2, DeltaReset = 3, Basket = 4, Arm = 5, Sl = 7, Tp = 8, Bracket = 9, Qty = 10 };

    void paint(SkCanvas* canvas, float width, int64_t nowMs, const LadderHeaderInputs& in);
    // The same in two steps: what the strip shows at this frame, laid out, then its paint.
    void prepare(float width, int64_t nowMs, const LadderHeaderInputs& in);
    void paintPrepared(SkCanvas* canvas);
    // For a frame drawn over the last one, after `prepare`: brings the strip's picture to what it
    // laid out and adds to `changed` where its pixels differ from the picture the last such frame
    // showed, so a chip that reads anew (the book's age, a tenth at a time) is all of the strip
    // drawn again. Returns the key of what the rest of the strip is drawn from: a new one when the
    // pictures cannot be compared, and the strip is then drawn again whole.
    uint64_t keptKey(std::vector<QRect>& changed);
    // How often the strip brought its kept picture to what it shows (its key built and looked
    // up): once a frame that keeps its key and then paints the strip.
    uint64_t pictureRefreshes() const { return m_refreshes; }
    // How often a chip's figure (the book's age, the bracket's ticks, the quantity) was written
    // out: only when it reads otherwise than the chip shows, not on every frame.
    uint64_t figuresWritten() const { return m_figuresWritten; }
    // How often the strip's picture was drawn only in one chip's slot over the one before (a
    // chip reading anew at the width it had), the rest of its pixels kept.
    uint64_t slotsDrawn() const { return m_cache.slotsDrawn; }
    // The first moment after `nowMs` at which the book's age chip reads differently (its text
    // or its colour), or INT64_MAX when the strip shows nothing the clock changes.
    static int64_t nextChangeMs(int64_t nowMs, bool hasBook, int64_t lastBookChangeMs);
    // Where the last paint put the symbol chip and an item (empty: not shown).
    QRectF symbolRect() const { return m_symbolRect; }
    QRectF itemRect(Item item) const { return m_itemRects[size_t(item)]; }
    // The on-stream mask: the trade-mode chip names no book.
    void setStreamMasked(bool on) { m_streamMasked = on; }
    bool streamMasked() const { return m_streamMasked; }

private:
    // A chip's text in the trader's language, looked up and encoded again only when its words,
    // its figure or the language change: most frames change none of them.
    struct ChipText {
        const char* english = nullptr;
        QString figure, locale;
        QByteArray utf8;
        bool known = false;
        // `figure` fills the words' %1 unless it is null.
        const char* take(const char* english, const QString& figure, const QString& locale);
        // As take, with the figure written by `write` only when `key`, which stands for the
        // figure (the same key, the same figure), or the words or the language changed.
        template <class Write>
        const char* takeKeyed(const char* words, int64_t key, const QString& language, Write&& write,
                              uint64_t& written) {
            if (keyed && figureKey == key && known && locale == language &&
                (english == words || (english && words && std::strcmp(english, words) == 0)))
                return utf8.constData();
            ++written;
            const char* text = take(words, write(), language);
            keyed = true;
            figureKey = key;
            return text;
        }
        bool keyed = false;
        int64_t figureKey = 0;
    };

    void takeHits(const hdr::HeaderHits& header);

    bool m_streamMasked = false;
    hdr::HeaderItem m_items[12];
    hdr::HeaderSpec m_spec;
    float m_width = 0;
    hdr::HeaderCache m_cache;
    std::string m_shownKey; // the cache key of the picture the last kept frame showed
    uint64_t m_keptEpoch = 1;
    bool m_fresh = false; // the kept picture is what the strip prepared, found by keptKey
    uint64_t m_refreshes = 0;
    uint64_t m_figuresWritten = 0;
    QRectF m_symbolRect;
    std::array<QRectF, 11> m_itemRects{};
    // Encoded again only when a text changes, so a steady frame allocates nothing here.
    QString m_modeText, m_modeLocale, m_symbolText;
    QByteArray m_modeUtf8, m_symbolUtf8;
    char m_group[8] = {}, m_working[24] = {};
    int m_shownGroup = 0, m_shownWorking = 0, m_shownPosition = 0; // what m_group and m_working read
    ChipText m_since, m_age, m_sl, m_tp, m_follow, m_arm, m_qty, m_bracket;
};

} // namespace quorvane
