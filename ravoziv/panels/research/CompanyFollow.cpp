// The company research panels' shared road; see CompanyFollow.h.
#include "panels/research/CompanyFollow.h"

#include <QWidget>

#include "core/Translation.h"
#include "market/FuturesSymbols.h"
#include "panels/kit/CompanyRequest.h"

namespace quorvane::company {

// Keeps one panel's current symbol and passes on only the answers that belong to it. A new symbol
// enters through take, which drops the pending request; ask then applies the panel's rules and
// sends the next one. The fetch tags each answer with the symbol asked for, and the constructor's
// handlers compare that tag with m_symbol. change and askOrRefuse wrap these steps for panels that
// keep a data flag and a status text.
QString takenSymbol(const QString& text) { return text.trimmed().toUpper(); }

// m_fetch is built from m_rules, not from the moved-from argument; this relies on m_rules being
// declared before m_fetch.
CompanyFollow::CompanyFollow(QWidget* panel, FollowRules rules)
    : QObject(panel), m_panel(panel), m_rules(std::move(rules)),
      m_fetch(new CompanyFetch(QString::fromLatin1(m_rules.path), QStringLiteral("symbol"), m_rules.timeoutMs, this)) {
    m_fetch->setFixedQuery(m_rules.fixedQuery);
    connect(m_fetch, &CompanyFetch::fetched, this, [this](const QString& asked, const QByteArray& bytes) {
        if (asked == m_symbol)
            emit replied(bytes);
    });
    connect(m_fetch, &CompanyFetch::failed, this, [this](const QString& asked, const QString& error) {
        if (asked == m_symbol)
            emit failed(error);
    });
}

PanelDataFetcher* CompanyFollow::fetcher() const { return m_fetch->fetcher(); }

bool CompanyFollow::take(const QString& text) {
    const QString s = takenSymbol(text);
    if (s == m_symbol || (s.isEmpty() && !m_rules.emptyIsASymbol))
        return false;
    m_symbol = s;
    // Whatever the panel does next, the answer about the last symbol is gone.
    m_fetch->drop();
    return true;
}

CompanyFollow::Ask CompanyFollow::ask() {
    // Visibility is tested first, so a hidden panel reports Hidden even when its symbol is empty
    // or a futures contract.
    if (m_rules.whileVisible && !m_panel->isVisible())
        return Ask::Hidden;
    if (m_symbol.isEmpty())
        return Ask::NoSymbol;
    if (m_rules.equitiesOnly && isFuturesContractSymbol(m_symbol))
        return Ask::Futures;
    m_fetch->fetch(m_symbol);
    return Ask::Sent;
}

bool CompanyFollow::change(const QString& text, bool& holding, QString& status) {
    if (!take(text))
        return false;
    holding = false;
    status = loadingStatus();
    return true;
}

bool CompanyFollow::askOrRefuse(bool& holding, QString& status) {
    // Only a refused futures contract touches the caller's flag and status; a hidden panel or an
    // empty symbol leaves both alone.
    if (ask() != Ask::Futures)
        return false;
    holding = false;
    status = equityOnlyStatus();
    return true;
}

QString CompanyFollow::symbolNote(const QString& symbol) {
    // Painted as given by every company panel, so the note is in the trader's language here.
    if (symbol.isEmpty())
        return tr_(selectSymbolNote());
    return isFuturesContractSymbol(symbol) ? tr_("Equity symbol required \u2014 %1 is a future").arg(symbol) : QString();
}

std::optional<QJsonObject> CompanyFollow::document(const QByteArray& bytes, QString* failure) const {
    std::optional<QJsonObject> root = feed::replyObject(bytes);
    if (!root) {
        // The caller may pass null when it does not need the failure text.
        if (failure)
            *failure = feed::badJsonText();
        return std::nullopt;
    }
    if (m_rules.errorKeyFails && root->contains(QLatin1String("error"))) {
        if (failure)
            *failure = root->value(QLatin1String("error")).toString();
        return std::nullopt;
    }
    return root;
}

QString CompanyFollow::failureStatus(bool holdingData, const QString& error) const {
    return feed::failureStatus(holdingData, error, m_rules.separator);
}

QString CompanyFollow::loadingStatus() const {
    const QString form = QString::fromUtf8(m_rules.loading);
    // The loading words may come without a place for the symbol, and QString::arg warns when it
    // finds none to fill.
    return form.contains(QLatin1String("%1")) ? form.arg(m_symbol) : form;
}

QString CompanyFollow::futureNote(const QString& symbol) {
    return QStringLiteral("Equity symbol required \u2014 %1 is a future").arg(symbol);
}

} // namespace quorvane::company
