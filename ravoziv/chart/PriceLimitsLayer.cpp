// The price-limit notice: the rule's texts for the symbol and the minute, and the version drawn.
#include "chart/PriceLimitsLayer.h"

#include "chart/FrameKey.h"
#include "chart/ChartTheme.h"
#include "core/Translation.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace quorvane {

namespace {

// Picks, caches and draws one line of text about a symbol's price-limit rule. On paint the layer
// rebuilds its four wordings if the symbol, minute or locale has changed, then takes the first
// that fits the room the inputs give it and draws it on a translucent strip at the bottom of the
// plot. The wordings run from longest to shortest, and paint relies on that order and on the
// fourth being the fallback. The inputs must be set before painting, since they supply the symbol,
// the time and the horizontal room.
uint64_t limitMix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

} // namespace

// Up to three characters may follow a root, which leaves room for a contract month and year:
// "ESZ25" is two over "ES" plus three and passes, while "ESZ2025" has five and does not. "MESZ5"
// does not start with "ES", so it matches only through its own root.
bool priceLimitRuleForSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty() || !isFuturesContractSymbol(s))
        return false;
    static const QStringList roots = {QStringLiteral("ES"),  QStringLiteral("MES"), QStringLiteral("NQ"),
                                      QStringLiteral("MNQ"), QStringLiteral("RTY"), QStringLiteral("M2K"),
                                      QStringLiteral("YM"),  QStringLiteral("MYM")};
    for (const QString& root : roots)
        if (s == root || (s.startsWith(root) && s.size() - root.size() <= 3))
            return true;
    return false;
}

QList<QByteArray> PriceLimitsLayer::textsFor(const QString& symbol, int64_t utcSec) {
    const QString P = tr_("PRICE LIMITS") + QStringLiteral("  ");
    const QString sym = symbol.trimmed().toUpper();
    const QString rule = QStringLiteral("-7 / -13 / -20%");
    const QString dot = QStringLiteral(" \u00b7 ");
    QStringList t;
    if (priceLimitRuleForSymbol(symbol)) {
        // The phase alters only the first wording; every phase other than the regular one gets the
        // overnight text.
        const bool open = sessionPhaseAt(utcSec, false, &isUsMarketHoliday) == PhaseRegular;
        t << P + sym + QStringLiteral("  ") + tr_("%1 is the published rule").arg(rule) + dot +
                 tr_("set off the cash index, not this contract") + dot +
                 (open ? tr_("I don't receive the levels, so I draw none")
                       : tr_("overnight band differs and I receive neither, so I draw none"))
          << P + tr_("%1 rule").arg(rule) + dot + tr_("set off the cash index") + dot +
                 tr_("I don't receive the levels, so I draw none")
          << P + tr_("%1 rule").arg(rule) + dot + tr_("levels not on this feed - none drawn") << tr_("NO LIMIT LEVELS");
    } else {
        t << P + tr_("no published rule I can name for %1").arg(sym) << P + tr_("no published rule for %1").arg(sym)
          << P + tr_("no rule for this symbol") << tr_("NO LIMIT RULE");
    }
    QList<QByteArray> out;
    for (const QString& s : t)
        out.append(s.toUtf8());
    return out;
}

void PriceLimitsLayer::refreshTexts() {
    uint64_t key = limitMix(1469598103934665603ull, qHash(m_in.symbol));
    key = limitMix(key, uint64_t(m_in.nowMs / 60000));
    key = limitMix(key, qHash(currentLocale()));
    // Zero is what dropCache() stores to force a rebuild, so a real key must not take that value.
    if (key == 0)
        key = 1;
    if (key == m_textsKey)
        return;
    m_textsKey = key;
    m_texts = textsFor(m_in.symbol, m_in.nowMs / 1000);
}

// Time enters as whole minutes, so 119999 ms counts as minute 1 and 120000 ms as minute 2; ticks
// within a minute leave the key alone.
uint64_t PriceLimitsLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.flag(m_in.shown, 0x53).add(qHash(m_in.symbol)).add(uint64_t(m_in.nowMs / 60000)).addD(m_in.left).addD(m_in.right);
    return k.h;
}

void PriceLimitsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    // The negated comparisons also turn away a NaN width or height.
    if (!m_in.shown || !(view.plotWidth > 1) || !(view.plotHeight > 0) || !view.theme)
        return;
    refreshTexts();
    const float left = m_in.left, right = m_in.right;
    const SkFont font(monoTypeface(), 8);
    const float room = right - left - 8;
    const QByteArray* chosen = nullptr;
    float width = 0;
    const auto measure = [&](const QByteArray& t) { return measureAscii(font, t.constData(), size_t(t.size())); };
    for (int i = 0; i < std::min<int>(3, int(m_texts.size())) && !chosen; ++i)
        if (!m_texts[i].isEmpty() && measure(m_texts[i]) <= room) {
            chosen = &m_texts[i];
            width = measure(*chosen);
        }
    // The fourth wording is taken without a check against the room; the clip below cuts whatever
    // does not fit.
    if (!chosen && m_texts.size() > 3 && !m_texts[3].isEmpty()) {
        chosen = &m_texts[3];
        width = measure(*chosen);
    }
    // Reached only when the fourth wording is empty. The loop does not stop at a match, so the
    // last non-empty wording wins.
    if (!chosen)
        for (const QByteArray& t : m_texts)
            if (!t.isEmpty()) {
                chosen = &t;
                width = measure(t);
            }
    if (!chosen)
        return;
    const float bottom = view.plotTop + view.plotHeight;
    // The text starts 3 px in and the strip is 6 px wider than it, but the strip ends at the right
    // limit at the latest.
    const SkRect back = SkRect::MakeLTRB(left, bottom - 14, std::min(right, left + width + 6), bottom - 2);
    SkPaint fill(SkColorSetA(view.theme->bgPanel, 0xd8));
    c->drawRect(back, fill);
    c->save();
    c->clipRect(back);
    SkPaint ink(SkColorSetA(view.theme->fgDimmed, 0xc8));
    ink.setAntiAlias(true);
    drawCachedText(c, chosen->constData(), left + 3, bottom - 5, font, ink);
    c->restore();
}

} // namespace quorvane
