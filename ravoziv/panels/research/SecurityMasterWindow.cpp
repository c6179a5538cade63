// The security master panel; see SecurityMasterWindow.h.
#include "panels/research/SecurityMasterWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace security_master_panel {

// Shows one company's identity record as labelled rows under section banners, laid out in one pass
// from top to bottom. A new symbol goes through the follow object to a request, and the reply or
// failure updates the record, the status text and the error before asking for a repaint. There is
// no timer: requests come from a symbol change or a direct refresh. Whether the record has a name
// decides between the full table and a single note.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = SecurityMasterWindow::kPath;
    rules.timeoutMs = 20000;
    rules.separator = feed::Separator::Hyphen;
    rules.loading = QT_TR_NOOP("Loading %1...");
    return rules;
}

// A legal-entity value as the trader reads it: a place the service names ("Ireland", or
// "Delaware, 1988" with the year of incorporation) in the trader's language; a code ("US-DE"), an
// address or a place without a row stays as sent.
QString placeShown(const QString& value) {
    // An unchanged result is the sign that trCountry has no row for the value, so the whole text
    // is tried before it is split.
    const QString whole = trCountry(value);
    if (whole != value)
        return whole;
    // Static, so the pattern is compiled once and not on every repaint. The first group is greedy
    // and the year must end the text: "Delaware, 1988" splits into "Delaware" and "1988", and a
    // place that itself holds a comma stays whole.
    static const QRegularExpression placeAndYear(QStringLiteral("^(.+), (\\d{4})$"));
    const QRegularExpressionMatch m = placeAndYear.match(value);
    if (!m.hasMatch())
        return value;
    const QString place = trCountry(m.captured(1));
    return place == m.captured(1) ? value : place + QStringLiteral(", ") + m.captured(2);
}

// The security type as the trader reads it: the kinds the service names ("Common Stock") in the
// trader's language; a type without a row stays as sent.
QString typeShown(const QString& type) { return trServiceSentence(type); }
// The sector the service names reads by its row, as the symbol profile shows it.
QString sectorShown(const QString& sector) { return trServiceSentence(sector); }

} // namespace security_master_panel

SecurityMasterWindow::SecurityMasterWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine),
      m_follow(new company::CompanyFollow(this, security_master_panel::followRules())) {
    setMinimumSize(360, 320);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &SecurityMasterWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &SecurityMasterWindow::onFetchFailed);
}

QString SecurityMasterWindow::symbol() const { return m_follow->symbol(); }

// The repaint is requested here as well, since refresh marks the content dirty only when
// askOrRefuse returns true.
void SecurityMasterWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_hasData, m_statusText))
        return;
    markContentDirty();
    refresh();
}

void SecurityMasterWindow::refresh() {
    if (m_follow->askOrRefuse(m_hasData, m_statusText))
        markContentDirty();
}

void SecurityMasterWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        // An unreadable reply takes the same path as a failed request, so the last good record
        // stays in place.
        onFetchFailed(failure);
        return;
    }
    // A missing key gives an empty string, and so does a code sent as a JSON number, because
    // toString converts nothing. Empty values get no row when painted.
    const auto text = [&doc](const char* key) { return doc->value(QLatin1String(key)).toString(); };
    // Filled by position, so this order must match the fields of Identity; the values are all
    // strings, and two swapped ones would still compile. The last, empty entry is the former
    // names, added below.
    Identity id{text("name"),          text("cik"),      text("figi"),
                text("lei"),           text("sic"),      text("sector"),
                text("security_type"), text("exchange"), text("jurisdiction"),
                text("incorporated"),  text("hq"),       {}};
    for (const QJsonValue& v : doc->value(QLatin1String("former_names")).toArray())
        if (v.isString() && !v.toString().isEmpty())
            id.formerNames << v.toString();
    m_id = id;
    // The name alone decides: a reply with a CIK but no name counts as no data and shows the note.
    m_hasData = !m_id.name.isEmpty();
    m_statusText = feed::replyStatus(m_hasData);
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

void SecurityMasterWindow::onFetchFailed(const QString& reason) {
    m_errorText = reason;
    // The data flag is passed along so that the status can differ between a failure with an older
    // record on screen and one with nothing to show.
    m_statusText = m_follow->failureStatus(m_hasData, reason);
    markContentDirty();
}

void SecurityMasterWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();
    // The lowest edge a row may reach, leaving 17 pixels for the footer. At a height of 320 it is
    // 303, so the last row starts at y 286 at the latest.
    const int L = H - 17;
    const QString sym = symbol();

    dense::StatusText status{m_statusText, kTextMuted};
    // Freshness replaces the status only while it reads LIVE; loading and failure texts are shown
    // as they are, muted.
    if (m_hasData && m_statusText == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    QList<dense::HeaderField> fields;
    if (m_hasData)
        fields = {{QStringLiteral("TYPE"), security_master_panel::typeShown(m_id.securityType.trimmed()), QColor()},
                  {QStringLiteral("EXCH"), m_id.exchange.trimmed(), QColor()},
                  {QStringLiteral("SIC"), m_id.sic.trimmed(), QColor()},
                  {QStringLiteral("SECTOR"), security_master_panel::sectorShown(m_id.sector.trimmed()), QColor()}};
    const int G = dense::securityHeader(p, w, QStringLiteral("SECURITY MASTER"), sym, fields, status.text,
                                        status.colour, QStringLiteral("view.panel.securityMaster"));
    if (!m_hasData) {
        // A note about the symbol itself goes before the request's status.
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty())
            note = m_statusText;
        const QString shown = dense::symbolStatus(note, sym);
        dense::honestEmpty(p, filings::span(16, G, w - 17, H - 1), shown, shown != note);
        return;
    }

    QFont nameFont = p.font();
    nameFont.setWeight(QFont::Bold);
    nameFont.setPointSizeF(12);
    p.setFont(nameFont);
    p.setPen(kTextPrimary);
    p.drawText(filings::span(10, G + 4, w - 11, G + 25), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(m_id.name, Qt::ElideRight, w - 20));
    // Copied from the painter after the name's font was set, so the weight and size both have to
    // be reset.
    QFont formerFont = p.font();
    formerFont.setWeight(QFont::Normal);
    formerFont.setPointSizeF(8.5);

    int y = G + 28;
    int zebra = 0;
    // Shares y and the stripe counter with row, so the order of the calls below is the layout. A
    // banner that doesn't fit leaves y alone, and its rows, being taller, are then skipped too:
    // with L at 303 and y at 290 the banner would end at 305 and a row at 307.
    const auto banner = [&](const QString& title) {
        if (y + 15 > L)
            return;
        y = dense::sectionBanner(p, 10, y, w - 20, title, 15) + 1;
        zebra = 0;
    };
    const auto row = [&](const QString& label, const QString& value) {
        // A blank value takes no space and doesn't advance the stripe, so the visible rows keep
        // alternating.
        if (value.trimmed().isEmpty() || y + 17 > L)
            return;
        const QRect r = filings::span(10, y, w - 11, y + 16);
        dense::zebraRow(p, r, zebra);
        dense::kvRow(p, r, label, value, kTextPrimary);
        y += 17;
        ++zebra;
    };
    banner(QStringLiteral("IDENTITY"));
    // The SIC code joins the sector in one row, as in "Technology / 3571". The two-argument arg
    // fills both places at once, so a percent sign in the sector text can't be taken for a
    // placeholder.
    row(QStringLiteral("Sector"),
        m_id.sic.isEmpty() ? security_master_panel::sectorShown(m_id.sector)
                           : QStringLiteral("%1 / %2").arg(security_master_panel::sectorShown(m_id.sector), m_id.sic));
    row(QStringLiteral("Exchange"), m_id.exchange);
    row(QStringLiteral("Type"), security_master_panel::typeShown(m_id.securityType));
    banner(QStringLiteral("IDENTIFIERS"));
    row(QStringLiteral("CIK"), m_id.cik);
    row(QStringLiteral("FIGI"), m_id.figi);
    row(QStringLiteral("LEI"), m_id.lei);
    // Tested ahead of the banner, because row drops blank values silently and would leave a
    // heading with nothing under it.
    if (!m_id.jurisdiction.isEmpty() || !m_id.incorporated.isEmpty() || !m_id.hq.isEmpty()) {
        banner(QStringLiteral("LEGAL ENTITY"));
        row(QStringLiteral("Jurisdiction"), security_master_panel::placeShown(m_id.jurisdiction));
        row(QStringLiteral("Incorporated"), security_master_panel::placeShown(m_id.incorporated));
        row(QStringLiteral("HQ"), security_master_panel::placeShown(m_id.hq));
    }
    if (!m_id.formerNames.isEmpty()) {
        banner(QStringLiteral("RENAME HISTORY"));
        // Former names have no label, so they are drawn without row and must advance y and the
        // stripe themselves. The loop can stop at the first that doesn't fit, as y only grows.
        for (const QString& former : m_id.formerNames) {
            if (y + 17 > L)
                break;
            dense::zebraRow(p, filings::span(10, y, w - 11, y + 16), zebra);
            p.setFont(formerFont);
            p.setPen(kTextMuted);
            p.drawText(filings::span(18, y, w - 11, y + 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(formerFont).elidedText(former, Qt::ElideRight, w - 36));
            y += 17;
            ++zebra;
        }
    }
    dense::legendFooter(p, rect, QStringLiteral("per-symbol entity master - identity / identifiers / legal"),
                        {{QStringLiteral("name"), kTextPrimary}, {QStringLiteral("field"), kAccent}}, false);
}

} // namespace quorvane
