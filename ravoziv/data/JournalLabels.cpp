// The journal's disclosures; see JournalLabels.h.
#include "data/JournalLabels.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"

namespace quorvane {

// Turns a list of round trips into two short texts: where the fills came from and how their
// commissions were obtained. SourceMix::add only ever sets flags, so trips may come in any order,
// and label() picks one wording from the four flags. The fee label sorts trips into two counts and
// passes them to the overload that takes counts.
void SourceMix::add(const RoundTripTrade& t) {
    // A SIM account settles the whole trip; its fills are not looked at.
    if (t.account.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0) {
        simulated_ = true;
        return;
    }
    for (const QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
        for (const TradeFill& f : *list) {
            // The fill's own source goes before the account: in a LIVE account, a fill with any
            // other non-empty source still counts as imported.
            if (f.source.compare(QLatin1String("SIM_THEO"), Qt::CaseInsensitive) == 0)
                simulated_ = true;
            else if (!f.source.isEmpty())
                imported_ = true;
            else if (t.account.compare(QLatin1String("LIVE"), Qt::CaseInsensitive) == 0)
                live_ = true;
            else
                paper_ = true;
        }
}

QString sourceMixLabelForTrades(const QList<RoundTripTrade>& trades) {
    SourceMix mix;
    for (const RoundTripTrade& t : trades)
        mix.add(t);
    return mix.label();
}

QString SourceMix::label() const {
    const bool live = live_;
    const bool imported = imported_;
    const bool paper = paper_;
    const bool simulated = simulated_;
    const bool sim = simulated || paper;
    const bool real = live || imported;
    // An empty list ends here, and so do trips without fills outside SIM, since they set no flag.
    if (!sim && !real)
        return tr_("no journaled fills");
    // "(paper)" is added only when no other simulated kind is mixed in.
    if (sim && real)
        return paper && !simulated ? tr_("includes simulated (paper)") : tr_("includes simulated");
    if (sim)
        return paper && !simulated ? tr_("paper only") : tr_("simulated only");
    if (live && imported)
        return tr_("mixed live + imported");
    return imported ? tr_("includes imported history") : tr_("live fills");
}

QString feeHonestyLabel(const QList<RoundTripTrade>& trades) {
    int unverified = 0;
    int estimated = 0;
    for (const RoundTripTrade& t : trades) {
        // A trip with both flags counts once, as unverified.
        if (t.feesUnverified)
            ++unverified;
        else if (t.feesEstimated)
            ++estimated;
    }
    return feeHonestyLabel(unverified, estimated);
}

QString feeHonestyLabel(int unverified, int estimated) {
    if (unverified > 0 && estimated > 0)
        return tr_("Commissions: %1, %2 (those nets are gross)")
            .arg(trCountArg("%1 estimated", "%1 estimated", estimated),
                 trCountArg("%1 with no fee data", "%1 with no fee data", unverified));
    if (unverified > 0)
        return trCountArg("Commissions: no fee data on %1 trade — those nets are gross",
                          "Commissions: no fee data on %1 trades — those nets are gross", unverified);
    if (estimated > 0)
        return trCountArg("Commissions: %1 trade estimated from your schedule",
                          "Commissions: %1 trades estimated from your schedule", estimated);
    return QString();
}

} // namespace quorvane
