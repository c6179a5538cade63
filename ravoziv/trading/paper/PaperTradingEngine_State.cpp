// The paper book's state file: written whole through a save file after every change, read
// back once, and never half-loaded. Besides the book it keeps the trade date's fills with
// their sequence numbers and the realised results, so a fill survives a crash exactly once.
#include "trading/paper/PaperTradingEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/jsonnum.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"

namespace quorvane {

namespace {

constexpr const char* kPaperStateFmt = "quorvane.paper.state";
constexpr int kPaperStateVer = 1;

// Ids are JSON numbers: whole, positive and no larger than a double holds exactly, or 0 (an
// invalid id). A larger one would come back as a neighbour and collide after the next save.
uint64_t paperId(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 1.0 || d > PaperTradingEngine::kMaxStoredId || d != std::trunc(d))
        return 0;
    return static_cast<uint64_t>(d);
}

// An integer field: the fallback when missing or not a whole number in range.
int paperInt(const QJsonValue& v, int fallback) { return jsonnum::whole(v).value_or(fallback); }

// Every key of the book file has one JSON type. A value of another type refuses the whole
// file: read leniently, an "orders" object would be an empty book that the next save writes
// over the trader's real one.
struct PaperTypeCheck {
    QString problem;
    bool array(const QJsonObject& o, const char* key) { return want(o, key, QJsonValue::Array); }
    bool object(const QJsonObject& o, const char* key) { return want(o, key, QJsonValue::Object); }
    bool number(const QJsonObject& o, const char* key) { return want(o, key, QJsonValue::Double); }
    bool text(const QJsonObject& o, const char* key) { return want(o, key, QJsonValue::String); }
    bool flag(const QJsonObject& o, const char* key) { return want(o, key, QJsonValue::Bool); }
    // Missing is fine (older files lack newer keys); present with another type is not.
    bool want(const QJsonObject& o, const char* key, QJsonValue::Type type) {
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd() || it->type() == type)
            return true;
        if (problem.isEmpty())
            problem = QStringLiteral("\"%1\" has the wrong type").arg(QLatin1String(key));
        return false;
    }
};

int64_t paperPlacedMs(const QJsonValue& v) {
    const double d = v.toDouble(0.0);
    if (!std::isfinite(d) || d < 1 || d != std::trunc(d) || d > 9.0e15)
        return 0;
    return static_cast<int64_t>(d);
}

bool paperPrice(double d) { return std::isfinite(d) && d > 0 && d < PaperTradingEngine::kMaxStoredPrice; }

// A price the book traded the symbol at: below zero too where the market trades there (a crude
// long opened at -5 keeps its average across a restart). Ticks stay paperPrice.
bool paperLevel(double d, const QString& symbol) {
    return paperPrice(d) || (d < 0 && -d < PaperTradingEngine::kMaxStoredPrice && canTradeBelowZero(symbol));
}

bool paperFinite(double d) { return std::isfinite(d); }

template <typename Hash>
auto paperSortedKeys(const Hash& hash) {
    auto keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

int64_t paperTradeDay(int64_t ms) {
    return std::chrono::sys_days(futuresTradeDay(ms / 1000)).time_since_epoch().count();
}

// A market order as the trader placed it, for the note that the restart cancelled it.
PaperOrder paperLapsedOrder(bool buy, int qty, const QString& symbol) {
    PaperOrder o;
    o.buy = buy;
    o.quantity = qty;
    o.symbol = symbol;
    o.kind = QStringLiteral("MKT");
    return o;
}

} // namespace

QString paperOrderWords(const QList<PaperOrder>& orders, bool translated) {
    QStringList words;
    for (const PaperOrder& o : orders) {
        const QString side = translated ? (o.buy ? tr_("BUY %1") : tr_("SELL %1"))
                                        : QString::fromLatin1(o.buy ? "BUY %1" : "SELL %1");
        words.append(side.arg(QStringLiteral("%1 %2").arg(o.quantity).arg(o.symbol)));
    }
    return words.join(QStringLiteral(", "));
}

QString PaperTradingEngine::stateFilePathFor(const QString& id) {
    if (id.isEmpty())
        return {};
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return {};
    QString safe;
    safe.reserve(id.size());
    for (const QChar c : id) {
        if (c.unicode() < 128)
            safe.append((c.isLetterOrNumber() || c == QLatin1Char('-')) ? c : QLatin1Char('_'));
        else
            safe.append(c.isLetterOrNumber() ? c : QLatin1Char('_'));
    }
    return base + QStringLiteral("/paper_state/") + safe + QStringLiteral(".json");
}

QByteArray PaperTradingEngine::serializeState() const {
    const int64_t now = nowMs();
    QJsonObject root;
    root.insert(QStringLiteral("fmt"), QString::fromLatin1(kPaperStateFmt));
    root.insert(QStringLiteral("ver"), kPaperStateVer);
    root.insert(QStringLiteral("savedMs"), static_cast<double>(now));
    root.insert(QStringLiteral("nextId"), static_cast<double>(m_nextId));
    root.insert(QStringLiteral("nextGroupId"), static_cast<double>(m_nextGroupId));

    QJsonArray positions;
    QJsonArray realized;
    // Keys in sorted order: the same book always writes the same bytes.
    for (const QString& key : paperSortedKeys(m_positions)) {
        const PaperPosition& p = m_positions[key];
        if (p.quantity != 0)
            positions.append(QJsonObject{{QStringLiteral("sym"), key},
                                         {QStringLiteral("qty"), p.quantity},
                                         {QStringLiteral("avg"), p.averagePrice}});
        if (p.realized != 0.0)
            realized.append(QJsonObject{{QStringLiteral("sym"), key}, {QStringLiteral("pts"), p.realized}});
    }
    QJsonArray orders;
    QSet<uint64_t> written;
    // A resting market order is no working order after a restart: it would fill at whatever
    // price comes first, maybe hours later. Only a note of it is kept, so the restart can say
    // it was cancelled rather than let it vanish unannounced.
    QJsonArray notKept;
    for (const QString& key : paperSortedKeys(m_orders)) {
        for (const PaperOrder& o : m_orders[key]) {
            if (o.kind == QLatin1String("MKT") && !o.closing) {
                notKept.append(QJsonObject{{QStringLiteral("sym"), key},
                                           {QStringLiteral("buy"), o.buy},
                                           {QStringLiteral("qty"), o.quantity}});
                continue;
            }
            written.insert(o.id);
            QJsonObject row{{QStringLiteral("id"), static_cast<double>(o.id)},
                                      {QStringLiteral("sym"), key},
                                      {QStringLiteral("buy"), o.buy},
                                      {QStringLiteral("qty"), o.quantity},
                                      {QStringLiteral("px"), o.price},
                                      {QStringLiteral("kind"), o.kind},
                                      {QStringLiteral("gid"), static_cast<double>(o.bracketGroupId)},
                                      {QStringLiteral("child"), o.bracketChild},
                                      {QStringLiteral("tick"), o.tick},
                                      {QStringLiteral("placedMs"), static_cast<double>(o.placedMs)}};
            if (o.closing)
                row.insert(QStringLiteral("close"), true);
            orders.append(row);
        }
    }
    QJsonArray pending;
    for (const uint64_t id : paperSortedKeys(m_pendingBrackets)) {
        if (!written.contains(id))
            continue;
        const auto it = m_pendingBrackets.constFind(id);
        pending.append(QJsonObject{{QStringLiteral("id"), static_cast<double>(id)},
                                   {QStringLiteral("tp"), it->tpTicks},
                                   {QStringLiteral("sl"), it->slTicks},
                                   {QStringLiteral("tick"), it->tick},
                                   {QStringLiteral("mode"), static_cast<int>(it->mode)},
                                   {QStringLiteral("tpAbs"), it->tpAbs},
                                   {QStringLiteral("slAbs"), it->slAbs}});
    }
    QJsonArray groups;
    for (const uint64_t gid : paperSortedKeys(m_groups)) {
        const auto it = m_groups.constFind(gid);
        groups.append(QJsonObject{{QStringLiteral("gid"), static_cast<double>(gid)},
                                  {QStringLiteral("sym"), it->symbol},
                                  {QStringLiteral("entry"), it->entry},
                                  {QStringLiteral("be"), it->be},
                                  {QStringLiteral("moved"), it->moved}});
    }
    root.insert(QStringLiteral("positions"), positions);
    root.insert(QStringLiteral("orders"), orders);
    root.insert(QStringLiteral("pending"), pending);
    root.insert(QStringLiteral("groups"), groups);
    if (!notKept.isEmpty())
        root.insert(QStringLiteral("marketNotKept"), notKept);

    // The kept fills (the last few trade dates) and realised results; older readers ignore
    // these keys.
    const int64_t day = paperTradeDay(now);
    QJsonArray fills;
    for (const PaperFill& f : m_fills) {
        fills.append(QJsonObject{{QStringLiteral("seq"), static_cast<double>(f.seq)},
                                 {QStringLiteral("oid"), static_cast<double>(f.orderId)},
                                 {QStringLiteral("ms"), static_cast<double>(f.ms)},
                                 {QStringLiteral("sym"), f.symbol},
                                 {QStringLiteral("buy"), f.buy},
                                 {QStringLiteral("qty"), f.qty},
                                 {QStringLiteral("px"), f.price},
                                 {QStringLiteral("kind"), f.kind},
                                 {QStringLiteral("child"), f.child},
                                 {QStringLiteral("pts"), f.realized},
                                 {QStringLiteral("fee"), f.fee},
                                 {QStringLiteral("feeKnown"), f.feeKnown}});
    }
    root.insert(QStringLiteral("nextSeq"), static_cast<double>(m_nextSeq));
    root.insert(QStringLiteral("tradeDay"), static_cast<double>(day));
    root.insert(QStringLiteral("fills"), fills);
    root.insert(QStringLiteral("realized"), realized);
    QJsonArray bound;
    for (const QString& key : paperSortedKeys(m_boundContract))
        bound.append(QJsonObject{{QStringLiteral("sym"), key}, {QStringLiteral("contract"), m_boundContract[key]}});
    root.insert(QStringLiteral("bound"), bound);
    QJsonObject cash{{QStringLiteral("start"), m_cash.start},
                     {QStringLiteral("realized"), m_cash.realized},
                     {QStringLiteral("fees"), m_cash.fees},
                     {QStringLiteral("entries"), static_cast<double>(m_cash.entries)}};
    if (!m_cash.foreignRealized.isEmpty()) {
        QJsonObject foreign;
        for (auto it = m_cash.foreignRealized.cbegin(); it != m_cash.foreignRealized.cend(); ++it)
            foreign.insert(it.key(), it.value());
        cash.insert(QStringLiteral("foreign"), foreign);
    }
    root.insert(QStringLiteral("cash"), cash);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool PaperTradingEngine::applyState(const QByteArray& bytes, QString* reason) {
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return fail(
            QStringLiteral("not readable JSON (%1)")
                .arg(err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an object")));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("fmt")).toString() != QLatin1String(kPaperStateFmt))
        return fail(QStringLiteral("not a paper-state file"));
    const int ver = paperInt(root.value(QStringLiteral("ver")), -1);
    if (ver != kPaperStateVer)
        return fail(QStringLiteral("saved by a different version (file v%1, this build reads v%2)")
                        .arg(ver)
                        .arg(kPaperStateVer));
    PaperTypeCheck types;
    for (const char* key : {"positions", "orders", "pending", "groups", "fills", "realized", "bound", "marketNotKept"})
        types.array(root, key);
    for (const char* key : {"nextId", "nextGroupId", "nextSeq", "tradeDay", "savedMs"})
        types.number(root, key);
    types.object(root, "cash");
    if (!types.problem.isEmpty())
        return fail(types.problem);
    // A counter the file names must be one this book can carry on from.
    for (const char* key : {"nextId", "nextGroupId", "nextSeq"})
        if (root.contains(QLatin1String(key)) && paperId(root.value(QLatin1String(key))) == 0)
            return fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
    // Every row's fields: the same rule, one type per key.
    const auto rowTypes = [&types](const QJsonValue& v, std::initializer_list<const char*> numbers,
                                   std::initializer_list<const char*> texts, std::initializer_list<const char*> flags) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        for (const char* k : numbers)
            types.number(o, k);
        for (const char* k : texts)
            types.text(o, k);
        for (const char* k : flags)
            types.flag(o, k);
        return types.problem.isEmpty();
    };
    const auto arr = [&root](const char* key) { return root.value(QLatin1String(key)).toArray(); };
    for (const QJsonValue& v : arr("positions"))
        if (!rowTypes(v, {"qty", "avg"}, {"sym"}, {}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed position row") : types.problem);
    for (const QJsonValue& v : arr("orders"))
        if (!rowTypes(v, {"id", "qty", "px", "gid", "tick", "placedMs"}, {"sym", "kind"}, {"buy", "child"}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed order row") : types.problem);
    for (const QJsonValue& v : arr("pending"))
        if (!rowTypes(v, {"id", "tp", "sl", "tick", "mode", "tpAbs", "slAbs"}, {}, {}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed bracket spec") : types.problem);
    for (const QJsonValue& v : arr("groups"))
        if (!rowTypes(v, {"gid", "entry"}, {"sym"}, {"be", "moved"}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed bracket group") : types.problem);
    for (const QJsonValue& v : arr("fills"))
        if (!rowTypes(v, {"seq", "oid", "ms", "qty", "px", "pts", "fee"}, {"sym", "kind"}, {"buy", "child", "feeKnown"}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed fill row") : types.problem);
    for (const QJsonValue& v : arr("realized"))
        if (!rowTypes(v, {"pts"}, {"sym"}, {}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed realised result") : types.problem);
    for (const QJsonValue& v : arr("bound"))
        if (!rowTypes(v, {}, {"sym", "contract"}, {}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed contract binding") : types.problem);
    for (const QJsonValue& v : arr("marketNotKept"))
        if (!rowTypes(v, {"qty"}, {"sym"}, {"buy"}))
            return fail(types.problem.isEmpty() ? QStringLiteral("malformed market order note") : types.problem);
    CashLedger cash;
    bool hasCash = false;
    if (root.value(QStringLiteral("cash")).isObject()) {
        const QJsonObject c = root.value(QStringLiteral("cash")).toObject();
        for (const char* k : {"start", "realized", "fees", "entries"})
            types.number(c, k);
        if (!types.problem.isEmpty())
            return fail(types.problem);
        cash.start = c.value(QStringLiteral("start")).toDouble(0.0);
        cash.realized = c.value(QStringLiteral("realized")).toDouble(0.0);
        cash.fees = c.value(QStringLiteral("fees")).toDouble(0.0);
        const double entries = c.value(QStringLiteral("entries")).toDouble(0.0);
        if (!std::isfinite(cash.start) || cash.start < 0 || cash.start >= kMaxStoredPrice ||
            !std::isfinite(cash.realized) || std::fabs(cash.realized) >= kMaxStoredPrice || !std::isfinite(cash.fees) ||
            cash.fees < 0 || cash.fees >= kMaxStoredPrice || !std::isfinite(entries) || entries < 0 ||
            entries > kMaxStoredId)
            return fail(QStringLiteral("the cash ledger is out of range"));
        cash.entries = static_cast<uint64_t>(entries);
        // Absent in a book written before currencies were kept apart.
        const QJsonValue foreign = c.value(QStringLiteral("foreign"));
        if (!foreign.isUndefined() && !foreign.isObject())
            return fail(QStringLiteral("the cash ledger's other currencies are not an object"));
        const QJsonObject other = foreign.toObject();
        for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
            const QString currency = it.key();
            const double amount = it.value().toDouble(std::numeric_limits<double>::quiet_NaN());
            const bool code = currency.size() == 3 && std::all_of(currency.cbegin(), currency.cend(), [](QChar ch) {
                                  return ch >= QLatin1Char('A') && ch <= QLatin1Char('Z');
                              });
            if (!code || currency == QLatin1String("USD") || !it.value().isDouble() || !std::isfinite(amount) ||
                std::fabs(amount) >= kMaxStoredPrice)
                return fail(QStringLiteral("the cash ledger's other currencies are out of range"));
            cash.foreignRealized.insert(currency, amount);
        }
        hasCash = true;
    }

    QHash<QString, PaperPosition> positions;
    for (const QJsonValue& v : root.value(QStringLiteral("positions")).toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("malformed position row"));
        const QJsonObject o = v.toObject();
        const QString sym = o.value(QStringLiteral("sym")).toString().toUpper();
        const int qty = paperInt(o.value(QStringLiteral("qty")), 0);
        const double avg = o.value(QStringLiteral("avg")).toDouble(0.0);
        if (sym.isEmpty() || qty == 0 || std::abs(qty) > kMaxStoredQty || !paperLevel(avg, sym))
            return fail(QStringLiteral("invalid position for '%1'").arg(sym));
        if (positions.contains(sym))
            return fail(QStringLiteral("duplicate position for '%1'").arg(sym));
        PaperPosition p;
        p.quantity = qty;
        p.averagePrice = avg;
        positions.insert(sym, p);
    }

    QHash<QString, QList<PaperOrder>> orders;
    QList<PaperOrder> lapsed; // resting market orders of the file, cancelled by the restart
    QSet<uint64_t> lapsedIds; // and their ids, whose bracket requests go with them
    QList<uint64_t> readIds;
    QHash<uint64_t, QString> symbolOfId; // a pending bracket's levels are prices of its order's symbol
    uint64_t maxId = 0;
    uint64_t maxGid = 0;
    for (const QJsonValue& v : root.value(QStringLiteral("orders")).toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("malformed order row"));
        const QJsonObject j = v.toObject();
        PaperOrder o;
        o.id = paperId(j.value(QStringLiteral("id")));
        o.symbol = j.value(QStringLiteral("sym")).toString().toUpper();
        o.buy = j.value(QStringLiteral("buy")).toBool(false);
        o.bracketChild = j.value(QStringLiteral("child")).toBool(false);
        o.quantity = paperInt(j.value(QStringLiteral("qty")), 0);
        o.price = j.value(QStringLiteral("px")).toDouble(0.0);
        o.bracketGroupId = paperId(j.value(QStringLiteral("gid")));
        o.tick = j.value(QStringLiteral("tick")).toDouble(0.0);
        o.kind = j.value(QStringLiteral("kind")).toString();
        // Files written before orders kept their placing time lack it: such an order's time is
        // not known, and a time that is not a whole count of ms after the epoch is not one.
        o.placedMs = paperPlacedMs(j.value(QStringLiteral("placedMs")));
        const bool market = o.kind == QLatin1String("MKT");
        const bool kindOk = market || o.kind == QLatin1String("LMT") || o.kind == QLatin1String("STP");
        // A resting market order has no price of its own; it fills at the first print.
        const bool priceOk = market ? (o.price == 0.0) : paperLevel(o.price, o.symbol);
        if (o.id == 0 || o.symbol.isEmpty() || o.quantity < 1 || o.quantity > kMaxStoredQty || !kindOk || !priceOk ||
            !(o.tick == 0.0 || paperPrice(o.tick)) ||
            (j.contains(QStringLiteral("gid")) && j.value(QStringLiteral("gid")).toDouble() != 0 &&
             o.bracketGroupId == 0))
            return fail(QStringLiteral("invalid working order (id %1)").arg(o.id));
        // A restored limit keeps its own price when the first print runs through it.
        o.sawPrint = !market;
        readIds.append(o.id);
        symbolOfId.insert(o.id, o.symbol);
        maxId = std::max(maxId, o.id);
        maxGid = std::max(maxGid, o.bracketGroupId);
        // A flatten still closes the position it was sent for: it goes out on the first print.
        // Any other resting market order (and every one in files of earlier builds) is read,
        // never restored: it would fill at whatever price came first, maybe hours later.
        const PaperPosition held = positions.value(o.symbol);
        o.closing = market && j.value(QStringLiteral("close")).toBool(false) && held.quantity != 0 &&
                    o.buy == (held.quantity < 0) && o.quantity <= std::abs(held.quantity);
        if (market && !o.closing) {
            lapsed.append(paperLapsedOrder(o.buy, o.quantity, o.symbol));
            lapsedIds.insert(o.id);
            continue;
        }
        orders[o.symbol].append(o);
    }
    for (const QJsonValue& v : arr("marketNotKept")) {
        const QJsonObject j = v.toObject();
        const QString sym = j.value(QStringLiteral("sym")).toString().toUpper();
        const int qty = paperInt(j.value(QStringLiteral("qty")), 0);
        if (sym.isEmpty() || qty < 1 || qty > kMaxStoredQty)
            return fail(QStringLiteral("malformed market order note"));
        lapsed.append(paperLapsedOrder(j.value(QStringLiteral("buy")).toBool(false), qty, sym));
    }

    QSet<uint64_t> ids;
    for (uint64_t id : readIds) {
        if (ids.contains(id))
            return fail(QStringLiteral("duplicate order id %1").arg(id));
        ids.insert(id);
    }

    QHash<uint64_t, BracketSpec> pending;
    for (const QJsonValue& v : root.value(QStringLiteral("pending")).toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("malformed bracket spec"));
        const QJsonObject j = v.toObject();
        const uint64_t id = paperId(j.value(QStringLiteral("id")));
        BracketSpec s;
        s.tpTicks = paperInt(j.value(QStringLiteral("tp")), 0);
        s.slTicks = paperInt(j.value(QStringLiteral("sl")), 0);
        s.tick = j.value(QStringLiteral("tick")).toDouble(0.0);
        const int mode = paperInt(j.value(QStringLiteral("mode")), -1);
        s.tpAbs = j.value(QStringLiteral("tpAbs")).toDouble(0.0);
        s.slAbs = j.value(QStringLiteral("slAbs")).toDouble(0.0);
        // 0 is no level; any other is a price of the order's symbol (a crude target below zero).
        const QString legSymbol = symbolOfId.value(id);
        const auto levelOk = [&legSymbol](double d) { return d == 0.0 || paperLevel(d, legSymbol); };
        if (id == 0 || s.tpTicks < 0 || s.slTicks < 0 || s.tpTicks > kMaxStoredQty || s.slTicks > kMaxStoredQty ||
            !paperPrice(s.tick) || mode < 0 || mode > 2 || !levelOk(s.tpAbs) || !levelOk(s.slAbs))
            return fail(QStringLiteral("invalid bracket spec (order %1)").arg(id));
        s.mode = static_cast<BracketMode>(mode);
        maxId = std::max(maxId, id);
        if (!lapsedIds.contains(id))
            pending.insert(id, s);
    }

    QHash<uint64_t, BracketGroup> groups;
    for (const QJsonValue& v : root.value(QStringLiteral("groups")).toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("malformed bracket group"));
        const QJsonObject j = v.toObject();
        const uint64_t gid = paperId(j.value(QStringLiteral("gid")));
        BracketGroup g;
        g.symbol = j.value(QStringLiteral("sym")).toString().toUpper();
        g.entry = j.value(QStringLiteral("entry")).toDouble(0.0);
        g.be = j.value(QStringLiteral("be")).toBool(false);
        g.moved = j.value(QStringLiteral("moved")).toBool(false);
        if (gid == 0 || g.symbol.isEmpty() || !paperLevel(g.entry, g.symbol))
            return fail(QStringLiteral("invalid bracket group %1").arg(gid));
        maxGid = std::max(maxGid, gid);
        groups.insert(gid, g);
    }

    // The fill log: numbered strictly upwards, each a whole fill.
    const int64_t today = paperTradeDay(nowMs());
    const bool sameDay = paperInt(root.value(QStringLiteral("tradeDay")), -1) == today;
    QList<PaperFill> fills;
    uint64_t maxSeq = 0;
    for (const QJsonValue& v : root.value(QStringLiteral("fills")).toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("malformed fill row"));
        const QJsonObject j = v.toObject();
        PaperFill f;
        f.seq = paperId(j.value(QStringLiteral("seq")));
        f.orderId = paperId(j.value(QStringLiteral("oid")));
        const double ms = j.value(QStringLiteral("ms")).toDouble(0.0);
        f.ms = paperFinite(ms) && ms > 0 && ms < 9.0e15 ? static_cast<int64_t>(ms) : 0;
        f.symbol = j.value(QStringLiteral("sym")).toString().toUpper();
        f.buy = j.value(QStringLiteral("buy")).toBool(false);
        f.qty = paperInt(j.value(QStringLiteral("qty")), 0);
        f.price = j.value(QStringLiteral("px")).toDouble(0.0);
        f.kind = j.value(QStringLiteral("kind")).toString();
        f.child = j.value(QStringLiteral("child")).toBool(false);
        f.realized = j.value(QStringLiteral("pts")).toDouble(0.0);
        f.fee = j.value(QStringLiteral("fee")).toDouble(0.0); // files of free fills hold none
        // A file written before the flag: a fee it charged was priced, a 0 is not known.
        f.feeKnown = j.value(QStringLiteral("feeKnown")).toBool(f.fee > 0);
        const bool kindOk =
            f.kind == QLatin1String("MKT") || f.kind == QLatin1String("LMT") || f.kind == QLatin1String("STP");
        if (f.seq == 0 || f.ms == 0 || f.symbol.isEmpty() || f.qty < 1 || f.qty > kMaxStoredQty ||
            !paperLevel(f.price, f.symbol) || !kindOk || !paperFinite(f.realized) || std::fabs(f.realized) >= kMaxStoredPrice ||
            !paperFinite(f.fee) || f.fee < 0 || f.fee >= kMaxStoredPrice)
            return fail(QStringLiteral("invalid fill (seq %1)").arg(f.seq));
        if (f.seq <= maxSeq)
            return fail(QStringLiteral("fill sequence out of order at %1").arg(f.seq));
        maxSeq = f.seq;
        if (paperTradeDay(f.ms) >= today - kFillRetentionDays)
            fills.append(f);
    }
    QHash<QString, double> realized;
    for (const QJsonValue& v : root.value(QStringLiteral("realized")).toArray()) {
        const QJsonObject j = v.toObject();
        const QString sym = j.value(QStringLiteral("sym")).toString().toUpper();
        const double pts = j.value(QStringLiteral("pts")).toDouble(0.0);
        if (!v.isObject() || sym.isEmpty() || !paperFinite(pts) || std::fabs(pts) >= kMaxStoredPrice)
            return fail(QStringLiteral("invalid realised result for '%1'").arg(sym));
        realized.insert(sym, pts);
    }
    QHash<QString, QString> bound;
    for (const QJsonValue& v : root.value(QStringLiteral("bound")).toArray()) {
        const QJsonObject j = v.toObject();
        const QString sym = j.value(QStringLiteral("sym")).toString().toUpper();
        const QString contract = j.value(QStringLiteral("contract")).toString().toUpper();
        if (!v.isObject() || sym.isEmpty() || !symbolMatches(sym, contract))
            return fail(QStringLiteral("invalid contract binding for '%1'").arg(sym));
        bound.insert(sym, contract);
    }

    // Everything read is valid: the book becomes exactly the file.
    if (sameDay)
        for (auto it = realized.cbegin(); it != realized.cend(); ++it)
            positions[it.key()].realized = it.value();
    if (!hasCash) {
        // A file from before the ledger: what it still knows of realised results starts it; a
        // future of no known point value adds no guessed amount.
        if (sameDay)
            for (auto it = realized.cbegin(); it != realized.cend(); ++it)
                if (const QString currency = foreignCurrencyOf(it.key()); !currency.isEmpty())
                    cash.foreignRealized[currency] += it.value() * pricedMultiplier(it.key()).value_or(0.0);
                else
                    cash.realized += it.value() * pricedMultiplier(it.key()).value_or(0.0);
    }
    m_cash = cash;
    m_orders = orders;
    m_positions = positions;
    m_pendingBrackets = pending;
    m_groups = groups;
    m_boundContract = bound;
    m_routes.clear(); // the key set was replaced, whatever its size
    m_fills = fills;
    m_fillDay = today;
    m_marketNotRestored = lapsed;
    const auto counter = [&root](const char* name) { return paperId(root.value(QLatin1String(name))); };
    m_nextId = std::max<uint64_t>({counter("nextId"), maxId + 1, 1});
    m_nextGroupId = std::max<uint64_t>({counter("nextGroupId"), maxGid + 1, 1});
    m_nextSeq = std::max<uint64_t>({counter("nextSeq"), maxSeq + 1, m_nextSeq});
    return true;
}

void PaperTradingEngine::persistNow() {
    if (m_statePath.isEmpty() || m_restoring)
        return;
    // Flushed to the disk with its folder before it replaces the old file: a power cut leaves
    // one whole book or the other, never an empty file.
    QString why;
    if (!writeStoredFileDurably(m_statePath, serializeState(), &why))
        logFormatted(LogLevel::Info, "paper: state write failed — previous file kept ({})", why.toStdString());
}

bool PaperTradingEngine::enablePersistence(const QString& id) {
    const QString path = stateFilePathFor(id);
    if (path.isEmpty()) {
        m_statePath.clear();
        m_restored.clear();
        m_lastStateError = QStringLiteral("no writable app-data location");
        emit stateRejected(m_lastStateError);
        return false;
    }
    return enablePersistenceAt(path);
}

// A refused file is moved aside so the next save cannot overwrite it. When even that fails,
// this run keeps the book in memory only: writing over the file would destroy the trader's
// only copy of it.
bool PaperTradingEngine::setAsideRefusedFile(const QString& reason) {
    const QString aside = m_statePath + QStringLiteral(".rejected");
    // An earlier refused book (a newer build's, one cut short) is the trader's positions and
    // orders as they stood: it moves to a name of its own, never under this one.
    const QFileInfo earlier(aside);
    if (earlier.isFile() || earlier.isSymLink())
        QFile::rename(aside, unusedRejectedName(m_statePath));
    const bool moved = QFile::rename(m_statePath, aside);
    logFormatted(LogLevel::Info, "paper: REJECTED saved state — {}", reason.toStdString());
    if (moved) {
        m_lastStateError =
            QStringLiteral("Saved paper state was not restored (%1). The paper book started empty.").arg(reason);
    } else {
        logFormatted(LogLevel::Info, "paper: refused state could not be set aside at {} — saving off",
                     m_statePath.toStdString());
        m_lastStateError = QStringLiteral("Saved paper state was not restored (%1). The paper book started empty. "
                                          "The file could not be set aside, so this session does not save the paper "
                                          "book and the file stays as it was.")
                               .arg(reason);
        m_statePath.clear();
    }
    emit stateRejected(m_lastStateError);
    return false;
}

bool PaperTradingEngine::enablePersistenceAt(const QString& path) {
    m_statePath = path;
    m_restored.clear();
    m_lastStateError.clear();
    if (path.isEmpty()) {
        m_lastStateError = QStringLiteral("no writable app-data location");
        emit stateRejected(m_lastStateError);
        return false;
    }
    QByteArray bytes;
    QString readError;
    switch (readStoredFile(path, kMaxStateFileBytes, &bytes, &readError)) {
    case StoredFileRead::Missing:
        return false;
    case StoredFileRead::Refused:
    case StoredFileRead::Unreadable:
        logFormatted(LogLevel::Info, "paper: state unreadable at {} ({})", path.toStdString(), readError.toStdString());
        return setAsideRefusedFile(readError);
    case StoredFileRead::Ok:
        break;
    }
    QString reason;
    m_restoring = true;
    const bool ok = applyState(bytes, &reason);
    m_restoring = false;
    if (!ok) {
        m_orders.clear();
        m_positions.clear();
        m_routes.clear();
        m_pendingBrackets.clear();
        m_groups.clear();
        m_fills.clear();
        m_cash = CashLedger{};
        return setAsideRefusedFile(reason);
    }
    for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it)
        if (it->quantity != 0)
            m_restored.append(it.key());
    for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it)
        if (!it->isEmpty() && !m_restored.contains(it.key()))
            m_restored.append(it.key());
    std::sort(m_restored.begin(), m_restored.end());
    if (!m_marketNotRestored.isEmpty()) {
        logFormatted(LogLevel::Warn, "paper: {} resting market order(s) from before the restart cancelled, not filled: {}",
                     m_marketNotRestored.size(), paperOrderWords(m_marketNotRestored, false).toStdString());
        const QList<PaperOrder> lapsed = std::exchange(m_marketNotRestored, {});
        persistNow(); // said once: the next start does not cancel them again
        emit marketOrdersNotRestored(lapsed);
    }
    if (m_restored.isEmpty())
        return false;
    logFormatted(LogLevel::Info, "paper: restored {} symbol(s) from {}", m_restored.size(), path.toStdString());
    emitRestoredState();
    return true;
}

void PaperTradingEngine::emitRestoredState() {
    if (m_restored.isEmpty())
        return;
    const QStringList symbols = m_restored;
    emit stateRestored(symbols);
    for (const QString& s : symbols) {
        emit orderBookChanged(s);
        emit positionChanged(s);
    }
}

} // namespace quorvane
