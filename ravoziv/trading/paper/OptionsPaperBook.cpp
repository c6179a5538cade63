#include "trading/paper/OptionsPaperBook.h"

#include "core/Translation.h"

#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "selftest/FixedClock.h"
#include "shell/ToastManager.h"
#include "trading/panels/PositionsModel.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/JournalFillQueue.h"
#include "journal/TradeStore.h"
#include "journal/commission.h"

namespace quorvane {

namespace {

constexpr double kOptionsLegTick = 0.05;

} // namespace

OptionsPaperBook::OptionsPaperBook(QObject* parent, const QString& stateId) : QObject(parent), m_stateId(stateId) {}

PaperTradingEngine& OptionsPaperBook::ensureEngine() {
    if (m_engine)
        return *m_engine;
    auto* engine = new PaperTradingEngine(this);
    engine->setObjectName(QStringLiteral("optionsPaperEngine"));
    m_engine = engine;
    engine->setHedgingAllowed(paperHedgingAllowed());
    connect(engine, &PaperTradingEngine::fillRecorded, this, &OptionsPaperBook::onFillRecorded);
    sayMarketOrdersNotRestored(*engine);
    engine->enablePersistence(m_stateId);
    // A restored leg order knows its strike but not its expiry: today's chain mid may be another
    // contract's, so it is kept and said, and never fed a mid.
    QStringList unpriced;
    for (const QString& symbol : engine->restoredSymbols())
        if (!engine->ordersFor(symbol).isEmpty() && !m_unpriced.contains(symbol.toUpper())) {
            m_unpriced.insert(symbol.toUpper());
            unpriced << symbol;
        }
    if (!unpriced.isEmpty()) {
        static const char* const kUnpriced =
            QT_TR_NOOP("Option legs resting from before the restart are kept but will not fill: %1. Their symbols name "
                       "no expiry, so no chain can price them safely.");
        logFormatted(LogLevel::Warn, "paper: {}",
                     QString::fromUtf8(kUnpriced).arg(unpriced.join(QStringLiteral(", "))).toStdString());
        ToastManager::instance().push(ToastManager::Warn, tr_("Options leg"),
                                      tr_(kUnpriced).arg(unpriced.join(QStringLiteral(", "))));
    }
    // Fills the journal has not booked yet (a crash between the two writes) go in now.
    for (const PaperFill& f : engine->fillsSince(0))
        journal(f);
    return *engine;
}

void OptionsPaperBook::setPositionsModel(PositionsModel* model) { m_positions = model; }

QString OptionsPaperBook::submitLeg(const QString& legSymbol, const QString& side, int qty, double limitPrice,
                                    double tpPrice, double slPrice) {
    // The refusal is returned and logged in English; the toast shows it translated.
    QString refusal;
    QString shownRefusal;
    const auto refuse = [&](const char* pattern) {
        refusal = QString::fromUtf8(pattern).arg(legSymbol);
        shownRefusal = tr_(pattern).arg(legSymbol);
    };
    if (tpPrice > 0 || slPrice > 0)
        refuse(QT_TR_NOOP("Option legs take no take-profit or stop-loss — %1 was not placed"));
    // A mid fed for this leg would reach the restored order of the same symbol too, and price it
    // from a chain that may be another expiry's.
    if (refusal.isEmpty() && m_unpriced.contains(legSymbol.toUpper())) {
        if (!ensureEngine().ordersFor(legSymbol).isEmpty())
            refuse(QT_TR_NOOP("%1 still rests on the options book from before the restart, with no expiry to price it "
                              "by — cancel it before sending this leg again"));
        else
            m_unpriced.remove(legSymbol.toUpper());
    }
    const bool buy = side.compare(QLatin1String("BUY"), Qt::CaseInsensitive) == 0;
    if (refusal.isEmpty() &&
        ensureEngine().submitAbs(legSymbol, buy, qty, limitPrice, false, false, 0.0, 0.0, kOptionsLegTick) == 0) {
        // A leg that filled on entry is no refusal; one the book would not take is.
        if (m_engine->ordersFor(legSymbol).isEmpty() && m_engine->positionFor(legSymbol).quantity == 0)
            refuse(QT_TR_NOOP("The options book refused %1"));
    }
    if (!refusal.isEmpty()) {
        ToastManager::instance().push(ToastManager::Warn, tr_("Options leg"), shownRefusal);
        logFormatted(LogLevel::Info, "paper: {}", refusal.toStdString());
        return refusal;
    }
    m_working.insert(legSymbol.toUpper());
    evaluateLegFills();
    return QString();
}

void OptionsPaperBook::evaluateLegFills() {
    if (!m_engine || !m_mid)
        return;
    // A fill may retire a leg during the walk.
    const QSet<QString> legs = m_working;
    for (const QString& leg : legs) {
        const double mid = m_mid(leg);
        if (mid > 0)
            m_engine->onLiveTrade(leg, mid);
    }
}

void OptionsPaperBook::journal(const PaperFill& f) {
    // One import key per fill number, so a restart never books a fill twice.
    TradeStore& store = m_journal ? *m_journal : TradeStore::instance();
    const QString key = QStringLiteral("paper:%1:%2:%3").arg(m_stateId).arg(f.seq).arg(f.ms);
    if (store.isImported(QStringLiteral("SIM_THEO"), key))
        return;
    const ResolvedFee fee = resolveFillFee(f.symbol, f.qty, false, 0.0, loadCommissionSchedule());
    // A refused fill waits in its place; the leg's later fills wait behind it.
    if (!m_journalFills || &m_journalFills->store() != &store) {
        delete m_journalFills.data();
        m_journalFills = new JournalFillQueue(store, this);
    }
    m_journalFills->submit({f.symbol, f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), f.qty, f.price, fee.fee,
                            QString(), f.price, QStringLiteral("PAPER"), f.ms > 0 ? f.ms : fixedOrWallNowMs(),
                            QStringLiteral("SIM_THEO"), key, fee.source, QString()});
}

void OptionsPaperBook::onFillRecorded(const PaperFill& f) {
    const QString side = f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    if (m_positions)
        m_positions->applyFill(f.symbol, side, f.qty, f.price, contractMultiplier(f.symbol));
    journal(f);
    const bool hide = hideTradeModeLabels();
    ToastManager::instance().push(
        ToastManager::Fill, hide ? tr_("Fill") : tr_("Paper fill"),
        QStringLiteral("%1 %2 %3 @ %4")
            .arg(tr_(side), QString::number(f.qty), f.symbol, numtext::number(f.price, 'f', 2)));
    const QString key2 = f.symbol.toUpper();
    if (m_engine && m_engine->ordersFor(key2).isEmpty() && m_engine->positionFor(key2).quantity == 0)
        m_working.remove(key2);
    emit legFilled(f.symbol, f.buy, f.qty, f.price);
}

} // namespace quorvane
