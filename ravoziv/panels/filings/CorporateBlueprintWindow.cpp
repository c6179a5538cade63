// The corporate blueprint's data, palette and interaction; its painting is in
// CorporateBlueprintWindow_Paint.cpp and its clusters in BlueprintClusters.cpp.
#include "panels/filings/CorporateBlueprintWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Theme.h"
#include "panels/filings/filings.h"
#include "panels/kit/CompanyRequest.h"
#include "panels/kit/FeedStatus.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace bp_paint {
// These starting values are the dark palette itself: darkBaseline copies them on the first call of
// applyBlueprintPalette, so editing one here also changes what a return to dark restores. The
// shadows carry an alpha as their fourth component.
QColor NODE_BG(0x0d, 0x0d, 0x11);
QColor CARD_BG(0x10, 0x10, 0x14);
QColor TIP_BG(0x12, 0x12, 0x17);
QColor NODE_SHADOW(0, 0, 0, 130);
QColor CARD_SHADOW(0, 0, 0, 160);
QColor TIP_SHADOW(0, 0, 0, 170);
QColor LANE_GREEN(0x6e, 0xbe, 0x8c);
QColor LANE_BLUE(0x78, 0xaa, 0xdc);
QColor LANE_GOLD(0xc8, 0xaa, 0x6e);
QColor LANE_GREY(0x96, 0x9b, 0xa5);
QColor LANE_VIOLET(0xbe, 0x96, 0xdc);
} // namespace bp_paint

namespace {

using namespace filings;

// The slot order is a contract: darkBaseline and lightColours pair with it by index alone. A
// colour added here needs its light value at the same position, because a shorter lightColours
// still compiles and leaves an invalid QColor in the last slot.
QColor* const kPaletteSlots[] = {&bp_paint::NODE_BG,     &bp_paint::CARD_BG,     &bp_paint::TIP_BG,
                                 &bp_paint::NODE_SHADOW, &bp_paint::CARD_SHADOW, &bp_paint::TIP_SHADOW,
                                 &bp_paint::LANE_GREEN,  &bp_paint::LANE_BLUE,   &bp_paint::LANE_GOLD,
                                 &bp_paint::LANE_GREY,   &bp_paint::LANE_VIOLET};

constexpr size_t kPaletteSize = std::size(kPaletteSlots);

// Empty when the variable is not set, and an empty focus means the company map.
QString focusFromEnvironment() { return qEnvironmentVariable("QUORVANE_BLUEPRINT_FOCUS"); }

// -1 (shown as a dash) unless the key holds a number: an "n/a" read as 0 painted "inst 0.0%",
// a company no fund holds, where the source simply had no figure.
double percentOr(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key gives an undefined value, which fails isDouble just as a null or a text does.
    // A real 0 therefore stays 0.0, while "0" sent as text gives -1.
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : -1.0;
}

QStringList texts(const QJsonValue& array) {
    QStringList out;
    // Anything but an array gives an empty list; an element that is not a string stays in its
    // place as an empty text.
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace

namespace bp_paint {

// The colours the program started with, copied on the first switch.
static const std::array<QColor, kPaletteSize>& darkBaseline() {
    // Filled once, on the first call, and never again, so that call has to come before any slot is
    // overwritten.
    static const std::array<QColor, kPaletteSize> baseline = [] {
        std::array<QColor, kPaletteSize> out;
        for (size_t i = 0; i < kPaletteSize; ++i)
            out[i] = *kPaletteSlots[i];
        return out;
    }();
    return baseline;
}

} // namespace bp_paint

void applyBlueprintPalette(bool light) {
    // Taken before the branch even when going light: the first switch is the last moment the slots
    // still hold the dark colours. Read later, the baseline would copy the light ones and dark
    // could not be restored.
    const auto& dark = bp_paint::darkBaseline();
    if (!light) {
        for (size_t i = 0; i < kPaletteSize; ++i)
            *kPaletteSlots[i] = dark[i];
        return;
    }
    const QColor lightColours[kPaletteSize] = {
        QColor(0xf3, 0xef, 0xea), QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), QColor(0, 0, 0, 26),
        QColor(0, 0, 0, 34),      QColor(0, 0, 0, 38),      QColor(0x15, 0x6e, 0x44), QColor(0x1d, 0x4e, 0xb0),
        QColor(0x8c, 0x60, 0x10), QColor(0x5c, 0x60, 0x6a), QColor(0x6e, 0x34, 0x9e),
    };
    for (size_t i = 0; i < kPaletteSize; ++i)
        *kPaletteSlots[i] = lightColours[i];
}

// The quote request passes its symbol as "symbols" where the other three use "symbol", and its
// reply is a list to match, of which onQuote reads the first entry. The transition's second
// callback releases the outgoing picture.
CorporateBlueprintWindow::CorporateBlueprintWindow(EngineHandle*, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_bus(bus), m_blueprintFetch(new company::CompanyFetch(QString::fromLatin1(kBlueprintPath),
                                                                                QStringLiteral("symbol"), 30000, this)),
      m_holdersFetch(
          new company::CompanyFetch(QString::fromLatin1(kHoldersPath), QStringLiteral("symbol"), 45000, this)),
      m_quoteFetch(new company::CompanyFetch(QString::fromLatin1(kQuotePath), QStringLiteral("symbols"), 9000, this)),
      m_relationshipsFetch(
          new company::CompanyFetch(QString::fromLatin1(kRelationshipsPath), QStringLiteral("symbol"), 45000, this)),
      m_refreshTimer(new QTimer(this)),
      m_transition(
          this, kTransitionMs, [this] { markContentDirty(); }, [this] { m_snapshot = QPixmap(); }) {
    applyBlueprintPalette(currentThemeRef() == Theme::Light);
    setMinimumSize(760, 420);
    // Qt no longer clears the background before a paint, so paintContent must cover its whole
    // rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the hover card would
    // not follow the pointer.
    setMouseTracking(true);
    // Escape leaves the focus view, so the window must be able to take the keyboard by click or by
    // Tab.
    setFocusPolicy(Qt::StrongFocus);

    // A reply lands only under the symbol its request was sent for; only the blueprint's
    // failures are shown.
    company::routeReplies(m_blueprintFetch, this, &CorporateBlueprintWindow::onBlueprint,
                          &CorporateBlueprintWindow::onBlueprintFailed);
    company::routeReplies(m_holdersFetch, this, &CorporateBlueprintWindow::onHolders);
    company::routeReplies(m_quoteFetch, this, &CorporateBlueprintWindow::onQuote);
    company::routeReplies(m_relationshipsFetch, this, &CorporateBlueprintWindow::onRelationships);

    connect(m_refreshTimer, &QTimer::timeout, this, &CorporateBlueprintWindow::refresh);
    // 21600000 ms is 6 hours (6 x 3600 x 1000).
    m_refreshTimer->start(21600000);
    m_symbol = company::followSymbol(m_bus, this);
    m_focus = focusFromEnvironment();
    refresh();
}

// Sends the requests that refresh held back while the window was hidden, including those for a
// symbol chosen meanwhile.
void CorporateBlueprintWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

void CorporateBlueprintWindow::refresh() {
    // A hidden window asks for nothing: timer ticks and symbol changes pass without a request
    // until showEvent calls this again.
    if (!isVisible())
        return;
    const QString symbol = company::requestSymbol(m_symbol);
    // The four replies may land in any order, so each handler replaces only its own fields of
    // m_data and relies on none of the others.
    for (company::CompanyFetch* fetch : {m_blueprintFetch, m_holdersFetch, m_quoteFetch, m_relationshipsFetch})
        fetch->fetch(symbol);
}

// An empty symbol or the current one changes nothing, so picking the same company again keeps its
// data and the focus.
void CorporateBlueprintWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    // Everything of the last company goes, its price and change too: the node never shows the
    // previous company's price under the new name.
    m_data = blueprint::Data{};
    // The list and the hovered index go together, since m_hovered points into it. Until the next
    // paint a click would otherwise act on a chip of the last company.
    m_hitChips.clear();
    m_hovered = -1;
    m_focus = focusFromEnvironment();
    // The drop stands before refresh so that it applies to the last symbol's requests and not to
    // the new ones.
    for (company::CompanyFetch* fetch : {m_blueprintFetch, m_holdersFetch, m_quoteFetch, m_relationshipsFetch})
        fetch->drop();
    refresh();
    // An empty rectangle is not valid, so the painting lets the node grow from a small box at the
    // board's centre instead of from a clicked chip.
    startTransition(QRect());
}

void CorporateBlueprintWindow::onBlueprint(const QByteArray& bytes) {
    // An unreadable reply leaves m_data as it was; the repaint is there to bring m_error to the
    // screen.
    const auto root = replyOrBadJson(bytes, m_error);
    if (!root) {
        markContentDirty();
        return;
    }
    const QJsonObject& o = *root;
    // This check stands before the first write to m_data, so a reply for another symbol leaves no
    // trace, not even in the error or the time stamp.
    if (!company::payloadMatches(o.value(QLatin1String("symbol")).toString(), m_symbol))
        return;
    blueprint::Data& d = m_data;
    d.noFiler = o.value(QLatin1String("data_state")).toString() == QLatin1String("no_filer");
    const QJsonObject identity = o.value(QLatin1String("identity")).toObject();
    d.name = identity.value(QLatin1String("name")).toString();
    d.cik = identity.value(QLatin1String("cik")).toString();
    d.sicDescription = identity.value(QLatin1String("sic_description")).toString();
    d.incorporated = identity.value(QLatin1String("incorporated")).toString();
    d.hq = identity.value(QLatin1String("hq")).toString();
    d.formerNames = texts(identity.value(QLatin1String("former_names")));
    const QJsonObject profile = o.value(QLatin1String("profile")).toObject();
    d.wikidataId = profile.value(QLatin1String("wikidata_id")).toString();
    d.founded = profile.value(QLatin1String("founded")).toString();
    d.employeesAsOf = profile.value(QLatin1String("employees_as_of")).toString();
    d.ceo = profile.value(QLatin1String("ceo")).toString();
    d.industry = profile.value(QLatin1String("industry")).toString();
    d.isin = profile.value(QLatin1String("isin")).toString();
    d.exchange = profile.value(QLatin1String("exchange")).toString();
    // Zero employees is a figure and is kept; -1 stands for none given, which the header leaves
    // blank.
    const QJsonValue employees = profile.value(QLatin1String("employees"));
    d.employees = employees.isDouble() ? employees.toDouble() : -1.0;
    d.brands = texts(profile.value(QLatin1String("brands")));
    const QJsonObject ownership = o.value(QLatin1String("ownership")).toObject();
    d.insidersPct = percentOr(ownership, "insiders_pct");
    d.institutionsPct = percentOr(ownership, "institutions_pct");
    const QJsonValue count = ownership.value(QLatin1String("institutions_count"));
    d.institutionsCount = count.isDouble() ? count.toInt() : -1;
    // The periodic refresh brings the whole list again, so list and count restart from nothing;
    // otherwise every refresh would double them.
    d.subsidiaries.clear();
    d.offshoreCount = 0;
    for (const QJsonValue& v : o.value(QLatin1String("subsidiaries")).toArray()) {
        const QJsonObject s = v.toObject();
        blueprint::Subsidiary sub{s.value(QLatin1String("name")).toString(),
                                  s.value(QLatin1String("jurisdiction")).toString(),
                                  s.value(QLatin1String("offshore")).toBool(false)};
        d.offshoreCount += sub.offshore ? 1 : 0;
        d.subsidiaries << sub;
    }
    // Derived from the finished list, so it has to follow the loop. Subsidiaries in Ireland,
    // Delaware and Ireland give two groups: Ireland with 2, then Delaware with 1.
    d.jurisdictions = blueprint::jurisdictionsOf(d.subsidiaries);
    const QJsonObject source = o.value(QLatin1String("sub_source")).toObject();
    d.subForm = source.value(QLatin1String("form")).toString();
    d.subFiled = source.value(QLatin1String("filed")).toString();
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the form would not be replaced in turn. With no source the text stays empty and the footer
    // falls back to its general wording.
    d.subSource = source.isEmpty() ? QString() : QStringLiteral("%1 \u00b7 filed %2").arg(d.subForm, d.subFiled);
    // Read before loaded is overwritten: the build-up plays for the first blueprint after a symbol
    // change, while a later refresh of the same company only repaints in place.
    const bool wasLoaded = d.loaded;
    d.loaded = !d.noFiler;
    m_lastBlueprint = OwnStamp::now();
    m_error.clear();
    if (!d.noFiler && !wasLoaded)
        startTransition(QRect());
    else
        markContentDirty();
}

// m_data is kept, so a board already loaded stays up with the error in the header; the error fills
// the body only when nothing has loaded yet.
void CorporateBlueprintWindow::onBlueprintFailed(const QString& error) {
    m_error = error;
    markContentDirty();
}

void CorporateBlueprintWindow::onHolders(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root || !company::payloadMatches(root->value(QLatin1String("symbol")).toString(), m_symbol))
        return;
    m_data.quarter = root->value(QLatin1String("quarter")).toString();
    m_data.holders.clear();
    for (const QJsonValue& v : root->value(QLatin1String("holders")).toArray()) {
        // Keeps the first 12 in the order sent; nothing here sorts them, so the reply's order
        // decides who is shown.
        if (m_data.holders.size() >= 12)
            break;
        const QJsonObject h = v.toObject();
        // Two marks for a missing figure meet here: NaN for the share counts and -1 for the
        // percentage. Code reading a holder must test each in its own way.
        m_data.holders << blueprint::Holder{
            h.value(QLatin1String("manager_name")).toString(), feed::figureOrGap(h.value(QLatin1String("shares"))),
            feed::figureOrGap(h.value(QLatin1String("shares_prior"))), percentOr(h, "float_pct")};
    }
    markContentDirty();
}

void CorporateBlueprintWindow::onQuote(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root)
        return;
    const QJsonArray quotes = root->value(QLatin1String("quotes")).toArray();
    if (quotes.isEmpty())
        return;
    const QJsonObject q = quotes.first().toObject();
    if (!company::payloadMatches(q.value(QLatin1String("symbol")).toString(), m_symbol))
        return;
    const double last = q.value(QLatin1String("last")).toDouble();
    // A missing or null price reads as 0 and is skipped, so the price already held stays: with
    // 182.50 held, a null leaves 182.50. A new symbol starts at 0, which the node does not print.
    if (last > 0)
        m_data.lastPrice = last;
    // Only a number is a day's change: a null or a text read as 0 painted "+0.00%" in green,
    // a flat day the quote never reported.
    const QJsonValue change = q.value(QLatin1String("change_pct"));
    m_data.hasChange = change.isDouble() && std::isfinite(change.toDouble());
    // The 0 is only a filler; readers must test hasChange, because a real flat day is 0 as well.
    m_data.changePct = m_data.hasChange ? change.toDouble() : 0;
    markContentDirty();
}

void CorporateBlueprintWindow::onRelationships(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root || !company::payloadMatches(root->value(QLatin1String("symbol")).toString(), m_symbol))
        return;
    m_data.mentions.clear();
    for (const QJsonValue& v : root->value(QLatin1String("mentions")).toArray()) {
        const QJsonObject m = v.toObject();
        // An element naming nobody would stand on the map as a bare count.
        if (m.value(QLatin1String("name")).toString().isEmpty() && m.value(QLatin1String("ticker")).toString().isEmpty())
            continue;
        m_data.mentions << blueprint::Mention{m.value(QLatin1String("name")).toString(),
                                              m.value(QLatin1String("ticker")).toString(),
                                              m.value(QLatin1String("count")).toInt()};
    }
    m_data.concentrations.clear();
    for (const QJsonValue& v : root->value(QLatin1String("concentration")).toArray()) {
        const QJsonObject c = v.toObject();
        m_data.concentrations << blueprint::Concentration{c.value(QLatin1String("kind")).toString(),
                                                          percentOr(c, "pct"),
                                                          c.value(QLatin1String("basis")).toString()};
    }
    // Cleared before the test below, so a reply whose "lei" is null removes the tree an earlier
    // reply gave.
    m_data.lei.clear();
    m_data.leiChildren.clear();
    m_data.leiChildrenTotal = 0;
    const QJsonValue lei = root->value(QLatin1String("lei"));
    if (lei.isObject()) {
        const QJsonObject l = lei.toObject();
        m_data.lei = l.value(QLatin1String("lei")).toString();
        // Kept as sent and not counted from the names, so the total and the length of leiChildren
        // may differ.
        m_data.leiChildrenTotal = l.value(QLatin1String("children_total")).toInt();
        m_data.leiChildren = texts(l.value(QLatin1String("children")));
    }
    markContentDirty();
}

// The origin is the rectangle the central node grows out of. A caller that wants the old picture
// to fade takes the snapshot first, while the old state is still painted.
void CorporateBlueprintWindow::startTransition(const QRect& origin) {
    m_origin = origin;
    if (shotRun()) {
        const QString pinned = qEnvironmentVariable("QUORVANE_BLUEPRINT_ANIM_T");
        m_snapshot = QPixmap();
        // A screenshot run holds one fixed progress so that its picture repeats: unset gives 1.0,
        // the finished board, "0.4" gives 0.4, and "3" is clamped to 1.0.
        m_transition.pin(pinned.isEmpty() ? 1.0 : std::clamp(pinned.toDouble(), 0.0, 1.0));
        return;
    }
    m_transition.start();
}

void CorporateBlueprintWindow::takeSnapshot() {
    // The rectangle is valid only once a board has been painted. The grab paints the window again
    // and so refills m_hitChips; pointers into that list do not survive this call.
    if (m_boardRect.isValid() && !shotRun())
        m_snapshot = grab(m_boardRect);
}

void CorporateBlueprintWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    int candidate = -1;
    for (int i = 0; i < m_hitChips.size(); ++i)
        if (m_hitChips.at(i).rect.contains(at)) {
            candidate = i;
            break;
        }
    setCursor(candidate >= 0 && !m_hitChips.at(candidate).symbol.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when the pointer enters another chip or leaves one, since each paint rebuilds
    // the clusters and lays out the board again.
    if (candidate != m_hovered) {
        m_hovered = candidate;
        markContentDirty();
    }
}

void CorporateBlueprintWindow::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    // No move event comes from outside the window, so without this the hover card would stay open.
    if (m_hovered >= 0) {
        m_hovered = -1;
        markContentDirty();
    }
    PerfPanel::leaveEvent(event);
}

void CorporateBlueprintWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const HitChip* target = nullptr;
    // Chips that carry only hover lines are passed over, as they lead nowhere.
    for (const HitChip& chip : m_hitChips)
        if (chip.rect.contains(at) && (!chip.entity.isEmpty() || !chip.symbol.isEmpty())) {
            target = &chip;
            break;
        }
    // The node is tested before the chips, and only in the focus view, where it leads back to the
    // company map. On the company map a click on it falls through to the tests below.
    if (!m_focus.isEmpty() && m_nodeRect.contains(at)) {
        takeSnapshot();
        m_focus.clear();
        m_hovered = -1;
        startTransition(m_nodeRect);
        return;
    }
    if (target && !target->entity.isEmpty()) {
        const HitChip chosen = *target; // the snapshot repaints, which refills the hit list
        takeSnapshot();
        // The parent chip carries the root value, which becomes an empty focus and so the company
        // map; any other entity becomes the new focus.
        m_focus = chosen.entity == blueprint::rootEntity() ? QString() : chosen.entity;
        m_hovered = -1;
        startTransition(chosen.rect);
        return;
    }
    if (target && !target->symbol.isEmpty()) {
        // Copied before the snapshot, whose repaint refills the list that target points into.
        const QString symbol = target->symbol;
        takeSnapshot();
        if (m_bus)
            m_bus->setSymbol(symbol);
        else
            onSymbolChanged(symbol);
        return;
    }
    PerfPanel::mousePressEvent(event);
}

void CorporateBlueprintWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only in the focus view; on the company map it goes on to the base class.
    if (event->key() == Qt::Key_Escape && !m_focus.isEmpty()) {
        if (m_boardRect.isValid())
            m_snapshot = grab(m_boardRect);
        // Cleared after the grab, so the outgoing picture still shows the entity that is being
        // left.
        m_focus.clear();
        m_hovered = -1;
        startTransition(m_nodeRect);
        event->accept();
        return;
    }
    PerfPanel::keyPressEvent(event);
}

} // namespace quorvane
