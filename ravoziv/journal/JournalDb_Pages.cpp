// The journal database's readers of closed trades a page at a time: the store keeps none of
// its closed history in memory and asks the file, in closing order, for as many as a reader
// walks through.
#include "journal/JournalDb.h"

#include "core/Logging.h"

#include "journal/SharedTexts.h"
#include "journal/SqliteStatement.h"
#include "journal/TradeRowColumns.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

// The trade's columns (0 to 29), then one of its fills (30 to 40; 40 is 0 for a trade without
// fills), one row per fill in the order they were written.
#define JP_TRADE_COLUMNS                                                                                               \
    "t.id, t.account, t.symbol, t.direction, t.qty_max, t.multiplier, t.gross_pnl, t.fees, t.net_pnl, t.open_ms, "     \
    "t.close_ms, t.planned_stop, t.planned_target, t.initial_risk, t.r_multiple, t.mfe, t.mae, t.time_to_mfe_ms, "     \
    "t.time_to_mae_ms, t.rating, t.note, t.screenshots, t.playbook_snapshot_id, t.playbook_node_id, "                  \
    "t.playbook_label, t.playbook_color_index, t.context_json, t.gamma_sign, t.gamma_zero_dte, t.gamma_wall_dist, "    \
    "f.unix_ms, f.price, f.qty, f.fee, f.order_id, f.intent_price, f.is_exit, f.source, f.import_key, f.fee_source, "  \
    "COALESCE(f.id, 0)"

#define JP_OLDEST_PAGE                                                                                                 \
    "SELECT * FROM trades WHERE (close_ms, id) > (?, ?) AND close_ms >= ? ORDER BY close_ms, id LIMIT ?"
// The closing order alone, which SQLite reads from its index: a damaged page among the trades'
// own rows leaves it whole.
const char* const kOldestIds =
    "SELECT close_ms, id FROM trades WHERE (close_ms, id) > (?, ?) AND close_ms >= ? ORDER BY close_ms, id";
const char* const kNewestIds =
    "SELECT close_ms, id FROM trades WHERE (close_ms, id) < (?, ?) AND close_ms >= ? ORDER BY close_ms DESC, id DESC";

#define JP_NEWEST_PAGE                                                                                                 \
    "SELECT * FROM trades WHERE (close_ms, id) < (?, ?) AND close_ms >= ? ORDER BY close_ms DESC, id DESC LIMIT ?"

const char* const kOldestPage = "SELECT " JP_TRADE_COLUMNS " FROM (" JP_OLDEST_PAGE
                                ") t LEFT JOIN fills f ON f.trade_id = t.id ORDER BY t.close_ms, t.id, f.id";
const char* const kNewestPage = "SELECT " JP_TRADE_COLUMNS " FROM (" JP_NEWEST_PAGE
                                ") t LEFT JOIN fills f ON f.trade_id = t.id ORDER BY t.close_ms DESC, t.id DESC, f.id";
const char* const kOldestPageTags =
    "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id IN (SELECT id FROM (" JP_OLDEST_PAGE ")) ORDER BY rowid";
const char* const kNewestPageTags =
    "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id IN (SELECT id FROM (" JP_NEWEST_PAGE ")) ORDER BY rowid";
const char* const kOneTrade =
    "SELECT " JP_TRADE_COLUMNS " FROM (SELECT * FROM trades WHERE id = ?) t LEFT JOIN fills f ON f.trade_id = t.id "
    "ORDER BY f.id";
// A trade's own row with no fill: what shows of it when its fills' pages cannot be read.
const char* const kOneTradeAlone =
    "SELECT " JP_TRADE_COLUMNS " FROM (SELECT * FROM trades WHERE id = ?) t LEFT JOIN (SELECT NULL AS unix_ms, "
    "NULL AS price, NULL AS qty, NULL AS fee, NULL AS order_id, NULL AS intent_price, NULL AS is_exit, NULL AS source, "
    "NULL AS import_key, NULL AS fee_source, NULL AS id) f ON 0";
const char* const kOneTradeTags = "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id = ? ORDER BY rowid";

#undef JP_TRADE_COLUMNS
#undef JP_OLDEST_PAGE
#undef JP_NEWEST_PAGE

} // namespace

void JournalDb::ensureReadIndexes() {
    // A file that takes no write is read without it: the closing order is then sorted by SQLite.
    if (!writeRefusal_.isEmpty())
        return;
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_trades_close ON trades(close_ms, id)"));
    // A page joins each of its trades to its fills: a file whose fills lack the index on their
    // trade (its first step ran without it) had SQLite build one for every page it read.
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_fills_trade ON fills(trade_id)"));
}

QList<RoundTripTrade> JournalDb::readTradeRows(SqliteStatement& q, SqliteStatement& g) {
    QList<RoundTripTrade> out;
    SharedTexts shared;
    QHash<qint64, qsizetype> at;
    while (q.nextRow()) {
        const qint64 id = q.integerAt(0);
        if (out.isEmpty() || out.last().id != id) {
            RoundTripTrade t;
            readTradeColumns(q, shared, t);
            at.insert(id, out.size());
            out << t;
        }
        if (q.integerAt(40) == 0)
            continue;
        appendFillColumns(q, 30, shared, out.last());
    }
    while (g.nextRow()) {
        const auto it = at.constFind(g.integerAt(0));
        if (it != at.constEnd())
            out[*it].tagIds << int(g.integerAt(1));
    }
    // Fills by time, equal times in the order they were written, as loadTrades gives them.
    const auto filledEarlier = [](const TradeFill& a, const TradeFill& b) { return a.unixMs < b.unixMs; };
    for (RoundTripTrade& t : out)
        for (QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
            if (!std::is_sorted(list->cbegin(), list->cend(), filledEarlier))
                std::stable_sort(list->begin(), list->end(), filledEarlier);
    return out;
}

QList<RoundTripTrade> JournalDb::loadTradePage(const TradeCursor& after, bool newestFirst, qint64 closeFromMs,
                                               int limit) {
    if (!open() || limit < 1)
        return {};
    constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
    constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
    const bool start = after.id == 0 && after.closeMs == 0;
    const qint64 closeMs = start ? (newestFirst ? kHighest : kLowest) : after.closeMs;
    const qint64 id = start ? (newestFirst ? kHighest : kLowest) : after.id;
    SqliteStatement& q = raw(newestFirst ? kNewestPage : kOldestPage);
    SqliteStatement& g = raw(newestFirst ? kNewestPageTags : kOldestPageTags);
    if (!q.prepared() || !g.prepared())
        return {};
    q.integer(closeMs).integer(id).integer(closeFromMs).integer(limit);
    g.integer(closeMs).integer(id).integer(closeFromMs).integer(limit);
    QList<RoundTripTrade> page = readTradeRows(q, g);
    // The page is read whole before its first row (its fills are sorted in): one damaged page
    // among its trades fails all of them, and with them every later page. A damaged file is
    // then read a trade at a time, so what can be read shows and only what cannot is missing.
    if (damaged_ && (!q.error().isEmpty() || !g.error().isEmpty()))
        return salvageTradePage(closeMs, id, newestFirst, closeFromMs, limit);
    return page;
}

QList<RoundTripTrade> JournalDb::salvageTradePage(qint64 afterCloseMs, qint64 afterId, bool newestFirst,
                                                  qint64 closeFromMs, int limit) {
    SqliteStatement& ids = raw(newestFirst ? kNewestIds : kOldestIds);
    if (!ids.prepared())
        return {};
    ids.integer(afterCloseMs).integer(afterId).integer(closeFromMs);
    // A full page of trades that read, past those that do not: a short page ends the reader's
    // walk.
    QList<RoundTripTrade> out;
    while (out.size() < limit && ids.nextRow()) {
        const qint64 id = ids.integerAt(1);
        RoundTripTrade t;
        if (loadTrade(id, &t)) {
            out << std::move(t);
            continue;
        }
        // Its fills may be what is damaged: its figures, times and note still show.
        SqliteStatement& alone = raw(kOneTradeAlone);
        SqliteStatement& tags = raw(kOneTradeTags);
        QList<RoundTripTrade> row;
        if (alone.prepared() && tags.prepared()) {
            alone.integer(id);
            tags.integer(id);
            row = readTradeRows(alone, tags);
        }
        const bool told = unreadTrades_.contains(id);
        unreadTrades_.insert(id);
        if (row.isEmpty()) {
            if (!told)
                logFormatted(LogLevel::Warn, "Journal DB: trade {} of the damaged {} could not be read — not shown",
                             id, path_.toStdString());
            continue;
        }
        if (!told)
            logFormatted(LogLevel::Warn, "Journal DB: the fills of trade {} of the damaged {} could not be read — "
                         "shown without them", id, path_.toStdString());
        out << std::move(row.first());
    }
    ids.finish();
    return out;
}

bool JournalDb::loadTrade(qint64 id, RoundTripTrade* out) {
    if (!open() || id < 1)
        return false;
    SqliteStatement& q = raw(kOneTrade);
    SqliteStatement& g = raw(kOneTradeTags);
    if (!q.prepared() || !g.prepared())
        return false;
    q.integer(id);
    g.integer(id);
    QList<RoundTripTrade> rows = readTradeRows(q, g);
    if (rows.isEmpty())
        return false;
    if (out)
        *out = std::move(rows.first());
    return true;
}

qint64 JournalDb::tradeIdAfter(qint64 afterId, const QString& account, const QString& symbol, qint64 openMs) {
    if (!open())
        return 0;
    SqliteStatement& q = raw("SELECT id FROM trades WHERE id > ? AND account = ? AND symbol = ? AND open_ms = ? "
                             "ORDER BY close_ms DESC, id DESC LIMIT 1");
    q.integer(afterId).text(account).text(symbol).integer(openMs);
    if (!q.nextRow())
        return 0;
    const qint64 id = q.integerAt(0);
    q.finish();
    return id;
}

} // namespace quorvane
