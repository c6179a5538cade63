// The welcome chooser; see WelcomeChooser.h.
#include "tools/WelcomeChooser.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/ColorContrast.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuChrome.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "tools/OnboardingPicks.h"
#include "voice/VoicePackManager.h"

namespace quorvane {

namespace {

// One market's row. `first` fills the Instruments page and `second` the Style page; an empty
// `second` means there is nothing to ask there. Picks are kept as indices into these lists, so the
// lists must stay constant while a chooser lives.
struct WcMarket {
    const char* key;
    const char* label;
    const char* sub;
    const char* question;
    QStringList first;
    QStringList second;
};

// Row order is shared with marketKeys() and kWcStocks, which address the same markets by index.
// Keep a list to six entries at most: relayout() places six choice rectangles and the number keys
// stop at 6.
const std::array<WcMarket, WelcomeChooser::kMarketCount>& wcMarkets() {
    static const std::array<WcMarket, WelcomeChooser::kMarketCount> rows = {{
        {"futures", "FUTURES", "index, metals, energy", "Which contracts?", {"ES", "NQ", "YM", "RTY", "GC", "CL"}, {}},
        {"options", "OPTIONS", "index and single name", "On what?", {"SPX", "SPY", "QQQ", "NDX", "VIX"}, {}},
        {"stocks",
         "STOCKS",
         "US, Europe, China",
         "Which markets?",
         {"US", "EUROPE", "CHINA"},
         {"MOMENTUM", "VALUE", "GROWTH", "GLOBAL"}},
        {"crypto", "CRYPTO", "perpetuals and spot", "Which pairs?", {"BTC", "ETH", "SOL"}, {}},
        {"forex",
         "FOREX",
         "majors and crosses",
         "Which pairs?",
         {"EUR/USD", "GBP/USD", "USD/JPY", "AUD/USD", "USD/CAD", "EUR/JPY"},
         {}},
    }};
    return rows;
}

// Index of the stocks row in wcMarkets(). It decides whether the Style page is part of the walk,
// so it must move if the row moves.
constexpr int kWcStocks = 2;
// Runs parallel to extraNames() and kWcExtraKeys: entry e describes the extra whose index is
// stored in m_extrasPicks.
const char* const kWcExtraBlurb[] = {"dealer walls on the chart", "buy and sell volume inside each bar",
                                     "where the day spent its time", "says what is moving your market"};
// The setting done() writes for each extra, by the same index. Reordering one of the three tables
// alone would store a pick under another extra's key.
const char* const kWcExtraKeys[] = {"prefs/want_gamma", "prefs/want_footprint", "prefs/want_tpo",
                                    "squawk/shipwatch_enabled"};

// Cubic ease-out, fast first and slow at the end: 0.5 gives 0.875. The clamp lets callers pass a
// delayed start as a negative value, which stays at 0, and an overrun, which stays at 1.
double wcEase(double x) {
    const double c = std::clamp(x, 0.0, 1.0);
    return 1.0 - std::pow(1.0 - c, 3.0);
}

QFont wcFont(double points, int weight, double spacing = 0) {
    QFont f = uiFont(9, QFont::Normal);
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0)
        quorvane::setTracking(f, QFont::AbsoluteSpacing, spacing);
    return f;
}

// Clamped because callers compute the alpha from animation values. The colour is taken by value,
// so the shared theme colour is not altered.
QColor wcAlpha(QColor c, int alpha) {
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

// A card's fill: picked cards take the accent, the rest the input colour, lifted by the hover.
QColor wcChipFill(bool picked, double hover) {
    return picked ? dense::mixc(kAccentDim, kAccent, 0.35 * hover) : dense::mixc(kBgInput, kBorder, hover);
}

// The words on a picked card. The accent fill is mid-dark in the dark theme and dark in the
// light one, so the theme's text colour (near black in light) or its background colour may be
// the one that reads on it: whichever stands out more. The dimmed and accent inks the other
// cards use all but vanish on it.
QColor wcInkOnPicked(double hover) {
    // Judged against the fill at the current hover level, because the hover shifts the fill. On a
    // tie the text colour wins.
    const QColor fill = wcChipFill(true, hover);
    return contrastRatio(kTextPrimary, fill) >= contrastRatio(kBg, fill) ? kTextPrimary : kBg;
}

// A label shown as it stands, except the stock regions and styles, which are translated.
QString wcItemLabel(const QString& item) {
    return onboarding::isStockRegion(item) || onboarding::isStockStyle(item) ? tr_(item) : item;
}

} // namespace

// Same order as wcMarkets(); collect(), applyPreselect() and the picked flags rely on one index
// meaning the same market in both.
const QStringList& WelcomeChooser::marketKeys() {
    static const QStringList keys{QStringLiteral("futures"), QStringLiteral("options"), QStringLiteral("stocks"),
                                  QStringLiteral("crypto"), QStringLiteral("forex")};
    return keys;
}

const QStringList& WelcomeChooser::extraNames() {
    static const QStringList names{QStringLiteral("GAMMA"), QStringLiteral("FOOTPRINT"), QStringLiteral("TPO"),
                                   QStringLiteral("VEYLOR")};
    return names;
}

QStringList WelcomeChooser::firstList(int market) {
    // An index out of range gives an empty list, so m_currentMarket may be passed while it is
    // still -1. choiceCount() then reports 0 and nothing can be chosen.
    return market >= 0 && market < kMarketCount ? wcMarkets()[size_t(market)].first : QStringList();
}

QStringList WelcomeChooser::secondList(int market) {
    return market >= 0 && market < kMarketCount ? wcMarkets()[size_t(market)].second : QStringList();
}

// The sentence handed to the speak callback when a page opens. Instruments and Style share one,
// and none of them goes through tr_.
QString WelcomeChooser::spokenLine(Page page) {
    switch (page) {
    case Page::Splash:
        return QStringLiteral("Welcome to Quorvane Trading. I am Veylor, the voice on this desk. Please select your "
                              "language, and I will speak it from here.");
    case Page::Markets:
        return QStringLiteral("What do you trade? Pick one to start. You can add more after.");
    case Page::Instruments:
    case Page::Style:
        return QStringLiteral("Now pick as many as you watch. This orders your market board.");
    case Page::Extras:
        return QStringLiteral(
            "What should be on your desk? Pick none and you get a clean chart. You can add these any time.");
    case Page::Review:
        return QStringLiteral("That is your desk. Everything here is something you chose.");
    }
    return {};
}

// Build order matters here. The skip button must exist before relayout(), which measures its text,
// and the timer before restartAnim(), which starts it. The three callbacks may be empty and are
// tested before use.
WelcomeChooser::WelcomeChooser(QWidget* parent, ThemeFn onTheme, PicksFn onPicks, SpeakFn onSpeak)
    : QWidget(parent), m_onTheme(std::move(onTheme)), m_onPicks(std::move(onPicks)), m_onSpeak(std::move(onSpeak)) {
    setObjectName(QStringLiteral("welcomeChooser"));
    // Without tracking, Qt sends move events only while a button is held, and the hover effect
    // would not follow a free pointer.
    setMouseTracking(true);
    // paintBackground() covers the whole widget itself.
    setAutoFillBackground(false);

    m_skip = new QToolButton(this);
    m_skip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    nameSkip();
    // Keeps the button from taking the keyboard focus, where Space would press it and skip the
    // chooser.
    m_skip->setFocusPolicy(Qt::NoFocus);
    m_skip->setCursor(Qt::PointingHandCursor);
    connect(m_skip, &QToolButton::clicked, this, [this] { done(true); });

    // Keys 1 to 6 map to indices 0 to 5. chooseIndex() drops an index the page does not have, such
    // as key 6 on the Markets page with its five cards.
    for (int i = 0; i < 6; ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + i), this);
        connect(key, &QShortcut::activated, this, [this, i] { chooseIndex(i); });
    }
    auto* ret = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(ret, &QShortcut::activated, this, &WelcomeChooser::advance);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape counts as a skip: it answers with no picks, just like the button.
    connect(esc, &QShortcut::activated, this, [this] { done(true); });

    m_animTimer = new QTimer(this);
    m_animTimer->setInterval(16);
    connect(m_animTimer, &QTimer::timeout, this, &WelcomeChooser::animTick);

    const QString preselect = QString::fromUtf8(qgetenv("QUORVANE_WELCOME_PRESELECT"));
    // A static chooser lets its entry animation finish and then stops the timer. A preselect
    // implies it.
    m_staticMode = !qEnvironmentVariableIsEmpty("QUORVANE_PANELSHOT") || !preselect.isEmpty();
    // A fixed clock value gives the time-driven background a fixed starting phase.
    if (m_staticMode)
        m_animTime = 3.1;
    // applyPreselect() sets the page and finishes the animation at once, without speaking.
    // restartAnim() plays the entry and speaks the first page's line.
    if (!preselect.isEmpty())
        applyPreselect(preselect);
    else
        restartAnim();
    m_logo = QPixmap(QStringLiteral(":/pro/logo.png"));

    // Scripted clicks, comma separated: "n" presses continue, 0 to 5 press a choice. The digits
    // count from 0, unlike the keyboard shortcuts. With "3,n" the fourth card is pressed after
    // 1700 ms and continue after 2120 ms; the first click falls after the splash's own 1500 ms.
    const QStringList clicks =
        QString::fromUtf8(qgetenv("QUORVANE_WELCOME_CLICK")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int k = 0; k < int(clicks.size()); ++k) {
        const QString token = clicks.at(k).trimmed();
        QTimer::singleShot(1700 + 420 * k, this, [this, token] {
            if (token == QLatin1String("n")) {
                clickTarget(TargetContinue);
                return;
            }
            // Text that is not a number, or a number outside 0 to 5, is ignored.
            bool ok = false;
            const int index = token.toInt(&ok);
            if (ok && index >= 0 && index <= 5)
                clickTarget(Target(TargetChoice0 + index));
        });
    }
    // Confirms from the event loop, after construction, with whatever has been picked by then.
    if (qEnvironmentVariableIsSet("QUORVANE_WELCOME_AUTOCONFIRM"))
        QTimer::singleShot(60, this, [this] { done(false); });
    if (m_page == Page::Splash)
        QTimer::singleShot(1500, this, [this] {
            // Checked again when the timer fires: Return or a click may already have left the
            // splash, and the page reached since then must not be replaced.
            if (m_page == Page::Splash)
                goTo(Page::Markets);
        });
    // A widget that has not been shown gets its resize event only when it is, so the rectangles
    // are computed here by hand.
    resize(520, 380);
    relayout();
}

// Fills the picks from a comma-separated list, ignoring case and blanks. Each token is compared
// with market keys, both lists of every market and the extras. "crypto,BTC" marks market 3 and its
// entry 0 and opens on Review; "stocks,US" opens on Style. An instrument without its market is
// remembered, but collect() leaves it out.
void WelcomeChooser::applyPreselect(const QString& tokens) {
    QStringList list;
    for (const QString& t : tokens.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            list.append(t.trimmed());
    // A list of nothing but commas and blanks changes nothing, not even the page.
    if (list.isEmpty())
        return;
    for (const QString& token : std::as_const(list)) {
        for (int m = 0; m < kMarketCount; ++m) {
            if (token.compare(marketKeys().at(m), Qt::CaseInsensitive) == 0) {
                m_marketPicked[size_t(m)] = true;
                // The highest index wins, whatever the token order: "crypto,options" leaves crypto
                // (3) current, not options (1).
                m_currentMarket = std::max(m_currentMarket, m);
            }
            const QStringList first = firstList(m);
            for (int i = 0; i < int(first.size()); ++i)
                if (token.compare(first.at(i), Qt::CaseInsensitive) == 0)
                    m_instrumentPicks[size_t(m)].insert(i);
            const QStringList second = secondList(m);
            for (int i = 0; i < int(second.size()); ++i)
                if (token.compare(second.at(i), Qt::CaseInsensitive) == 0)
                    m_stylePicks[size_t(m)].insert(i);
        }
        for (int e = 0; e < kExtraCount; ++e)
            if (token.compare(extraNames().at(e), Qt::CaseInsensitive) == 0)
                m_extrasPicks.insert(e);
    }
    // The current market is the picked one that comes last in the table's order.
    const QString last = list.last();
    // Only the final token can name a page. Otherwise the page follows from how far the current
    // market's picks go; with no market named the page stays as it was.
    if (last.compare(QLatin1String("review"), Qt::CaseInsensitive) == 0)
        m_page = Page::Review;
    else if (last.compare(QLatin1String("extras"), Qt::CaseInsensitive) == 0)
        m_page = Page::Extras;
    else if (m_currentMarket >= 0)
        m_page = m_instrumentPicks[size_t(m_currentMarket)].isEmpty()
                     ? Page::Instruments
                     : (m_currentMarket == kWcStocks ? Page::Style : Page::Review);
    // Set to the end by hand because the timer is not started on this path; at 0 the cards would
    // remain invisible.
    m_entryProgress = 1;
    m_staggerProgress = 1;
    relayout();
    update();
}

// Replays the entry of the current page. The line is spoken only if this page was not the last one
// spoken, so re-entering the same page stays silent.
void WelcomeChooser::restartAnim() {
    m_entryProgress = 0;
    m_staggerProgress = 0;
    if (m_onSpeak && m_lastSpokenPage != m_page) {
        m_lastSpokenPage = m_page;
        m_onSpeak(spokenLine(m_page));
    }
    // The rectangles depend on the page, so they must be rebuilt before the next paint or click.
    relayout();
    // A running timer is left alone; starting it again would restart its current interval.
    if (!m_animTimer->isActive())
        m_animTimer->start();
    update();
}

// Page changes go through here so that the layout, the animation and the spoken line follow the
// page. applyPreselect() is the exception and does its own layout.
void WelcomeChooser::goTo(Page page) {
    m_page = page;
    restartAnim();
}

// One 16 ms step of every animation. The page entry completes in 17 steps (about 270 ms) and the
// staggered cards in about 27 (430 ms). Progress is counted in steps, so late timer events slow
// the motion rather than skip part of it.
void WelcomeChooser::animTick() {
    m_entryProgress = std::min(1.0, m_entryProgress + 1.0 / 16.25);
    m_staggerProgress = std::min(1.0, m_staggerProgress + 1.0 / 26.25);
    m_animTime += 0.016;
    for (auto it = m_hoverLevels.begin(); it != m_hoverLevels.end();) {
        // Each level covers 22.4% of the remaining distance per step: towards 1 it goes 0, 0.224,
        // 0.398. Fading levels are dropped below 0.004, since they would otherwise approach 0
        // without reaching it.
        const double target = it.key() == int(m_hovered) ? 1.0 : 0.0;
        it.value() += (target - it.value()) * 0.224;
        if (target == 0.0 && it.value() < 0.004)
            it = m_hoverLevels.erase(it);
        else
            ++it;
    }
    // Added at 0 so that the rise begins with the next step.
    if (m_hovered != TargetNone && !m_hoverLevels.contains(int(m_hovered)))
        m_hoverLevels.insert(int(m_hovered), 0.0);
    // A ping falls from 1 to 0 in about 29 steps, a little under half a second.
    for (auto it = m_pings.begin(); it != m_pings.end();) {
        it.value() -= 1.0 / 28.125;
        if (it.value() <= 0)
            it = m_pings.erase(it);
        else
            ++it;
    }
    // Outside static mode the timer keeps running, because the background sweep and the splash
    // ring follow m_animTime.
    if (m_staticMode && m_entryProgress >= 1.0 && m_staggerProgress >= 1.0)
        m_animTimer->stop();
    update();
}

// The number of choices on the current page. chooseIndex() uses it as its bound and relayout() to
// size the grid; pages without choices give 0.
int WelcomeChooser::choiceCount() const {
    switch (m_page) {
    case Page::Markets:
        return kMarketCount;
    case Page::Instruments:
        return int(firstList(m_currentMarket).size());
    case Page::Style:
        return int(secondList(m_currentMarket).size());
    case Page::Extras:
        return kExtraCount;
    default:
        return 0;
    }
}

// Shared by Return and the continue button. Instruments, Style and Extras may be left with nothing
// picked; an empty instrument list shows as "everything" on the review page.
void WelcomeChooser::advance() {
    switch (m_page) {
    case Page::Splash:
        goTo(Page::Markets);
        break;
    case Page::Markets:
        break; // a market must be picked
    case Page::Instruments:
        goTo(m_currentMarket == kWcStocks ? Page::Style : Page::Extras);
        break;
    case Page::Style:
        goTo(Page::Extras);
        break;
    case Page::Extras:
        // The extras-only form has no review page and ends here with its answer.
        if (m_extrasOnly)
            done(false);
        else
            goTo(Page::Review);
        break;
    case Page::Review:
        done(false);
        break;
    }
}

void WelcomeChooser::back() {
    switch (m_page) {
    case Page::Splash:
        break;
    case Page::Markets:
        // There is nothing earlier to return to, so this just replays the page's entry.
        goTo(Page::Markets);
        break;
    case Page::Instruments:
        // Going back to the markets withdraws the current one. Its instrument picks stay in their
        // set, ignored by collect(), and show again if the market is picked once more.
        if (m_currentMarket >= 0)
            m_marketPicked[size_t(m_currentMarket)] = false;
        // Back to "none", which also returns the step counter's total to 4 after stocks.
        m_currentMarket = -1;
        goTo(Page::Markets);
        break;
    case Page::Style:
        goTo(Page::Instruments);
        break;
    case Page::Extras:
        // Mirrors advance(): stocks return to the Style page, other markets to Instruments. The
        // extras-only form has no page before this one.
        if (!m_extrasOnly)
            goTo(m_currentMarket == kWcStocks ? Page::Style : Page::Instruments);
        break;
    case Page::Review:
        goTo(Page::Extras);
        break;
    }
}

// The single entry for a pick, by key or by click. On Markets a pick moves on at once; elsewhere
// it toggles and the page stays.
void WelcomeChooser::chooseIndex(int index) {
    // Also protects the m_currentMarket lookups below: with -1 the count is 0, so no index gets
    // past this line.
    if (index < 0 || index >= choiceCount())
        return;
    const auto toggle = [](QSet<int>& set, int i) {
        // QSet::remove() returns true if the entry was there, so a picked entry is unpicked and a
        // missing one added.
        if (!set.remove(i))
            set.insert(i);
    };
    switch (m_page) {
    case Page::Markets:
        m_marketPicked[size_t(index)] = true;
        m_currentMarket = index;
        goTo(Page::Instruments);
        // goTo() has already asked for the repaint.
        return;
    case Page::Instruments:
        toggle(m_instrumentPicks[size_t(m_currentMarket)], index);
        break;
    case Page::Style:
        toggle(m_stylePicks[size_t(m_currentMarket)], index);
        break;
    case Page::Extras:
        toggle(m_extrasPicks, index);
        break;
    default:
        return;
    }
    update();
}

// Turns the index sets into names, in table order and not in the order of clicking. Picking SOL
// and then BTC gives BTC first, so the desk opens on BTC-PERP. The review page and done() both
// read this, which keeps what is shown and what is applied the same.
WelcomeChooser::Choice WelcomeChooser::collect() const {
    Choice c;
    for (int m = 0; m < kMarketCount; ++m) {
        // Picks left behind in a market that was withdrawn are skipped here.
        if (!m_marketPicked[size_t(m)])
            continue;
        c.markets.append(marketKeys().at(m));
        const QStringList first = firstList(m);
        for (int i = 0; i < int(first.size()); ++i)
            if (m_instrumentPicks[size_t(m)].contains(i))
                c.instruments.append(first.at(i));
        // Several styles can be toggled on, but one is returned: the last in table order. MOMENTUM
        // and GROWTH together give "growth".
        const QStringList second = secondList(m);
        for (int i = 0; i < int(second.size()); ++i)
            if (m_stylePicks[size_t(m)].contains(i))
                c.style = second.at(i).toLower();
    }
    c.instruments.removeDuplicates();
    return c;
}

// Stores the answer and hands it on. A skip is stored too, as an empty answer. The widget neither
// hides nor deletes itself here.
void WelcomeChooser::done(bool cancelled) {
    // Answered once: the chooser stays on screen until the event loop takes it away, and a key or
    // click that reaches it meanwhile (an Escape typed while the picked desk was being laid out)
    // must not answer it again and overwrite the picks with a skip.
    if (m_finished)
        return;
    // Set before the callback runs, so a call that comes back in from there is refused as well.
    m_finished = true;
    const Choice picks = cancelled ? Choice{} : collect();
    const QSet<int> extras = cancelled ? QSet<int>{} : m_extrasPicks;
    QSettings settings;
    // Every extra is written, picked or not, so a skip turns all four off instead of leaving older
    // values.
    for (int e = 0; e < kExtraCount; ++e)
        settings.setValue(QLatin1String(kWcExtraKeys[e]), extras.contains(e));
    // Set on a skip too: declining counts as having been asked.
    settings.setValue(QStringLiteral("prefs/extras_asked"), true);
    // The extras-only form never asked about markets, so the stored ones must survive it.
    if (!m_extrasOnly) {
        settings.setValue(QStringLiteral("prefs/trader_markets"), picks.markets.join(QLatin1Char(',')));
        QStringList symbols;
        for (const QString& raw : picks.instruments) {
            // Stored as listed in the table, "EUR/USD" or "BTC", not in the form the desk opens.
            // Regions and styles are left out; with only US picked the stored string is empty.
            const QString s = raw.trimmed().toUpper();
            if (!s.isEmpty() && !onboarding::isStockRegion(s) && !onboarding::isStockStyle(s))
                symbols.append(s);
        }
        settings.setValue(QStringLiteral("prefs/trader_symbols"), symbols.join(QLatin1Char(',')));
    }
    // Called last, so the callback finds the settings already written. The extras are not among
    // its arguments; they can be read from those settings.
    if (m_onPicks)
        m_onPicks(picks.markets, picks.instruments, picks.style);
}

// Computes the rectangles that painting and hit testing both use, so what is drawn is what can be
// clicked. It must run again after a change of page, size or language.
void WelcomeChooser::relayout() {
    const int W = width();
    const int H = height();
    // Emptied first: an area the current page does not have must stay empty, since hitTest() and
    // targetRect() take an empty rectangle as "not here".
    m_choiceRects.fill(QRect());
    m_darkRect = m_lightRect = QRect();
    m_languageRects.fill(QRect());
    // Continue gives up the width the translated skip text needs. QRect built from two points
    // includes both corners: at 520 wide with s = 40, continue covers x 18 to 429 and skip 440 to
    // 501, 10 pixels apart.
    const int s = std::max(m_skip->fontMetrics().horizontalAdvance(m_skip->text()), 40);
    m_skip->setGeometry(QRect(QPoint(W - s - 40, H - 38), QPoint(W - 19, H - 13)));
    m_continueRect = QRect(QPoint(18, H - 38), QPoint(W - s - 51, H - 13));
    const int backW = QFontMetrics(wcFont(8, 600)).horizontalAdvance(tr_("< BACK"));
    // The clickable area grows with the translated text: up to 42 pixels of text its right edge is
    // 69, and for 60 pixels it is 87.
    m_backRect = QRect(QPoint(18, 14), QPoint(backW <= 42 ? 69 : backW + 27, 29));
    // Right to left (Arabic) the header is mirrored: back at the right, where the step counter
    // stands left to right, and the counter moves to the left.
    if (isRightToLeft())
        m_backRect = QStyle::visualRect(Qt::RightToLeft, rect(), m_backRect);
    // Two columns with 18 pixel margins and a 10 pixel gap. At 520 wide a column is 237: x 18 to
    // 254 and 265 to 501.
    const int colW = (W - 46) / 2;
    switch (m_page) {
    case Page::Markets: {
        // Centres the block but never starts above 86, which keeps it clear of the header. At 380
        // high the cards start at y = 44 + 86 = 130.
        const int top = std::max((H - 292) / 2, 0) + 86;
        for (int i = 0; i < 4; ++i) {
            const int col = i % 2;
            const int row = i / 2;
            const int left = col == 0 ? 18 : colW + 28;
            m_choiceRects[size_t(i)] =
                QRect(QPoint(left, top + 56 * row), QPoint(left + colW - 1, top + 56 * row + 45));
        }
        // The fifth card has no partner and takes the full width under the 2 x 2 grid.
        m_choiceRects[4] = QRect(QPoint(18, top + 112), QPoint(W - 19, top + 157));
        break;
    }
    case Page::Instruments:
    case Page::Style: {
        const int n = choiceCount();
        if (n <= 0)
            break;
        // Up to three columns, with the row count rounded up: six entries make two full rows, four
        // make a row of three and a single one, and three stay in one row.
        const int cols = std::min(n, 3);
        const int rows = (n + cols - 1) / cols;
        // At 520 wide with three columns a cell is (520 - 30 - 26) / 3 = 154 pixels; the division
        // drops the remainder.
        const int cellW = (W - 10 * cols - 26) / cols;
        // A single row gets taller cells and more space than two rows do.
        const int pitch = rows > 1 ? 44 : 50;
        const int cellH = rows > 1 ? 34 : 40;
        const int top = std::max((H - pitch * rows - 124) / 2, 0) + 86;
        // Stops at six, the number of choice rectangles that hitTest() looks at.
        for (int i = 0; i < n && i < 6; ++i) {
            const int left = 18 + (i % cols) * (cellW + 10);
            const int y = top + (i / cols) * pitch;
            m_choiceRects[size_t(i)] = QRect(left, y, cellW, cellH);
        }
        break;
    }
    case Page::Extras: {
        const int top = std::max((H - 248) / 2, 0) + 86;
        for (int i = 0; i < kExtraCount; ++i) {
            const int left = i % 2 == 0 ? 18 : colW + 28;
            m_choiceRects[size_t(i)] = QRect(left, top + 62 * (i / 2), colW, 52);
        }
        break;
    }
    case Page::Review: {
        // The review controls are placed from the bottom edge, so extra height goes to the card
        // above them.
        m_darkRect = QRect(QPoint(104, H - 104), QPoint(177, H - 85));
        m_lightRect = QRect(QPoint(184, H - 104), QPoint(257, H - 85));
        // The two language rows sit between the appearance row and the continue row.
        for (int k = 0; k < 10; ++k) {
            const int col = k % 5;
            const int top = k < 5 ? H - 81 : H - 59;
            // Five buttons per row, 58 wide at a pitch of 64. Language 7 is in the second row,
            // third column: x 232 to 289.
            m_languageRects[size_t(k)] = QRect(QPoint(104 + 64 * col, top), QPoint(161 + 64 * col, top + 18));
        }
        break;
    }
    default:
        break;
    }
}

// The reverse of hitTest(): from a target to its area. An empty result means the target does not
// exist on this page, and clickTarget() and drawPings() then do nothing for it.
QRect WelcomeChooser::targetRect(Target t) const {
    if (t >= TargetChoice0 && t < TargetChoice0 + 6)
        return m_choiceRects[size_t(t - TargetChoice0)];
    if (t >= TargetLanguage0 && t < TargetLanguage0 + 10)
        return m_languageRects[size_t(t - TargetLanguage0)];
    switch (t) {
    case TargetDark:
        return m_darkRect;
    case TargetLight:
        return m_lightRect;
    case TargetBack:
        // m_backRect is computed for the splash too, but no back control is drawn there, so it is
        // withheld here and in hitTest().
        return m_page == Page::Splash ? QRect() : m_backRect;
    case TargetContinue:
        return m_continueRect;
    default:
        return {};
    }
}

// The button keeps the text it was given, unlike the words painted afresh, so this runs again
// after a language change. relayout() must follow, since it measures the new text.
void WelcomeChooser::nameSkip() {
    m_skip->setText(tr_("SKIP"));
    m_skip->setToolTip(tr_("Keep the full desk - you can rearrange everything later"));
}

// Coordinates are the widget's own. The skip button is a child widget with its own click handling
// and does not appear here.
WelcomeChooser::Target WelcomeChooser::hitTest(const QPoint& pos) const {
    if (m_page == Page::Markets || m_page == Page::Instruments || m_page == Page::Style || m_page == Page::Extras)
        for (int i = 0; i < 6; ++i)
            if (!m_choiceRects[size_t(i)].isEmpty() && m_choiceRects[size_t(i)].contains(pos))
                return Target(TargetChoice0 + i);
    if (!m_darkRect.isEmpty() && m_darkRect.contains(pos))
        return TargetDark;
    if (!m_lightRect.isEmpty() && m_lightRect.contains(pos))
        return TargetLight;
    for (int k = 0; k < 10; ++k)
        if (!m_languageRects[size_t(k)].isEmpty() && m_languageRects[size_t(k)].contains(pos))
            return Target(TargetLanguage0 + k);
    if (m_page != Page::Splash && m_backRect.contains(pos))
        return TargetBack;
    // Also hit on the Markets page, where hovering still has an effect and advance() ignores the
    // click.
    if (m_continueRect.contains(pos))
        return TargetContinue;
    return TargetNone;
}

// Sends a press at the centre of the target through mousePressEvent(), so a scripted click takes
// the same path as a real one. The event lives on the stack, which is fine because it is handled
// before this returns.
void WelcomeChooser::clickTarget(Target target) {
    const QRect r = targetRect(target);
    if (r.isEmpty())
        return;
    const QPointF at((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
}

// Acts on the press, not the release. The ping is recorded first, then the target decides the
// action.
void WelcomeChooser::mousePressEvent(QMouseEvent* event) {
    const Target t = hitTest(event->position().toPoint());
    if (t == TargetNone)
        return;
    // Keyed by target, not by position: if the click changes the page, the ping is drawn around
    // whatever rectangle that target has on the new page, or not at all.
    m_pings.insert(int(t), 1.0);
    // In static mode the timer may have stopped, and nothing would move without it.
    if (!m_animTimer->isActive())
        m_animTimer->start();
    if (t == TargetDark || t == TargetLight) {
        if (m_onTheme)
            m_onTheme(t == TargetLight);
        update();
    } else if (t >= TargetLanguage0 && t < TargetLanguage0 + 10) {
        // The button's number indexes kLocales directly; paintReview() labels the buttons by the
        // same index.
        const QString code = QLatin1String(kLocales[t - TargetLanguage0].code);
        // Over the desk the pick is the desk's own switch, so its language label, menus and
        // open panels follow at once instead of staying English behind the chooser.
        if (auto* desk = qobject_cast<ShellHost*>(window())) {
            menus::switchLanguage(*desk, code);
        } else {
            // Without the shell as the top-level window there is no desk to switch, so the locale
            // is set directly and the voice pack manager is asked for that language.
            setCurrentLocale(code);
            voicepacks::Manager::instance().ensure(code);
        }
        // The chooser paints its own words afresh; its one button says them in the new language
        // too, not the English of the moment it was built.
        nameSkip();
        relayout(); // Arabic mirrors the header
        update();
        if (m_onSpeak)
            m_onSpeak(QStringLiteral("English it is. I will speak it from here."));
    } else if (t == TargetContinue) {
        advance();
    } else if (t == TargetBack) {
        back();
    } else {
        // What remains after the branches above is a choice, so subtracting the base gives an
        // index from 0 to 5.
        chooseIndex(int(t) - TargetChoice0);
    }
}

void WelcomeChooser::mouseMoveEvent(QMouseEvent* event) {
    const Target t = hitTest(event->position().toPoint());
    // Moves within one target cause no repaint.
    if (t == m_hovered)
        return;
    m_hovered = t;
    // A target still fading out keeps its level, so returning to it continues from there instead
    // of jumping to 0.
    if (t != TargetNone && !m_hoverLevels.contains(int(t)))
        m_hoverLevels.insert(int(t), 0.0);
    if (!m_animTimer->isActive())
        m_animTimer->start();
    update();
}

void WelcomeChooser::leaveEvent(QEvent* event) {
    // Only the hovered target changes; the levels fade out over the next timer steps.
    m_hovered = TargetNone;
    update();
    QWidget::leaveEvent(event);
}

void WelcomeChooser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every rectangle is derived from the widget's size.
    relayout();
}

// Draws a card or button. `a` is how far it has appeared and `h` its hover level, both 0 to 1. A
// number of 0 draws no key hint, and an empty label leaves the text to the caller.
void WelcomeChooser::drawChip(QPainter& p, const QRect& rect, const QString& label, bool selected, int number, double h,
                              double a) const {
    if (a <= 0 || rect.isEmpty())
        return;
    const int cap = int(255 * a);
    // Rises 10 pixels into place while appearing and lifts 2 more under the pointer. Half appeared
    // and not hovered, it stands 5 pixels low. The clickable rectangle does not move.
    const QRect r = rect.translated(0, int((1 - a) * 10) - int(2 * h));
    // Caps the alpha instead of setting it, so a translucent ink is never made more opaque: at a =
    // 0.5 the cap is 127, and an alpha of 170 becomes 127.
    const auto capped = [cap](QColor c) { return wcAlpha(c, std::min(c.alpha(), cap)); };
    p.fillRect(r, capped(wcChipFill(selected, h)));
    p.setPen(capped(selected ? kAccent : dense::mixc(kBorderStrong, kAccent, h)));
    p.setBrush(Qt::NoBrush);
    // drawRect() with a thin pen covers one pixel more than the rectangle's size, so it is shrunk
    // by one to keep the frame on the fill.
    p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    if (number > 0) {
        p.setFont(wcFont(7, 600));
        p.setPen(capped(selected ? wcAlpha(wcInkOnPicked(h), 170) : kTextDimmed));
        p.drawText(r.adjusted(5, 2, -5, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(number));
    }
    if (!label.isEmpty()) {
        // A label wider than its chip (a language's own name) is set smaller, never clipped.
        QFont font = wcFont(10, 600, 0.6);
        // Steps down by half a point until the label fits with 6 pixels to spare, stopping at 6
        // points. The letter spacing is dropped from 7.5 points down.
        for (double pt = 10; pt > 6 && QFontMetrics(font).horizontalAdvance(label) > r.width() - 6; pt -= 0.5)
            font = wcFont(pt - 0.5, 600, pt > 8 ? 0.6 : 0.0);
        p.setFont(font);
        p.setPen(capped(selected ? wcInkOnPicked(h) : dense::mixc(kTextSecondary, kTextPrimary, h)));
        p.drawText(r, Qt::AlignCenter, label);
    }
}

QColor WelcomeChooser::cardTitleInk(bool picked, int index, double hover) const {
    if (picked)
        return wcInkOnPicked(hover);
    // Target(index) stands for choice `index`, here and in paintEvent(), which holds only while
    // TargetChoice0 is 0.
    return m_hovered == Target(index) ? kTextPrimary : kTextSecondary;
}

void WelcomeChooser::drawPings(QPainter& p) const {
    // The frame grows outwards up to 9 pixels as the value falls from 1 to 0 and fades meanwhile:
    // at 0.5 it is 4 pixels out with an alpha of 85.
    for (auto it = m_pings.cbegin(); it != m_pings.cend(); ++it) {
        const QRect r = targetRect(Target(it.key()));
        if (r.isEmpty())
            continue;
        const double ping = std::clamp(it.value(), 0.0, 1.0);
        const int c = int((1 - ping) * 9);
        p.setPen(wcAlpha(kAccent, int(170 * ping)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(r.left() - c, r.top() - c), QPoint(r.right() + c - 1, r.bottom() + c - 1)));
    }
}

void WelcomeChooser::paintBackground(QPainter& p) const {
    const int W = width();
    const int H = height();
    p.fillRect(rect(), kBgCard);
    for (int x = 28; x < W; x += 28)
        p.fillRect(x, 0, 1, H, wcAlpha(kBorderStrong, 9));
    // A soft band crosses the widget every 11 seconds. Its 13 strips of 15 pixels are 195 wide and
    // start at x = -220, so it enters from outside, and it ends 40 pixels past the right edge,
    // where the jump back cannot be seen.
    const double u = std::fmod(m_animTime, 11.0) / 11.0;
    const int x0 = int((W + 260) * u) - 220;
    for (int j = -6; j <= 6; ++j) {
        // Strongest in the middle strip, with an alpha of 13, and falling off with the square
        // towards both sides.
        const double k = 1.0 - std::abs(j) / 6.5;
        p.fillRect(x0 + (j + 6) * 15, 0, 15, H, wcAlpha(kAccent, int(13 * k * k)));
    }
    // The top line pulses between an alpha of 26 and 60 once every 5 seconds.
    p.fillRect(0, 0, W, 1, wcAlpha(kAccent, int(26 + 34 * (0.5 + 0.5 * std::sin(m_animTime * 2 * M_PI / 5)))));
    p.setPen(kBorderStrong);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(W - 2, H - 2)));
}

void WelcomeChooser::paintSplash(QPainter& p) const {
    const int W = width();
    const int H = height();
    // Three overlapping stages of one progress value: the logo runs from 0 to 0.55, the ring from
    // 0.3 to 0.85, and the name from 0.52 to 1.
    const double e1 = wcEase(m_staggerProgress / 0.55);
    const double e2 = wcEase((m_staggerProgress - 0.3) / 0.55);
    const double e3 = wcEase((m_staggerProgress - 0.52) / 0.48);
    if (!m_logo.isNull()) {
        // Grows from 84% to 100% of 96 pixels, then swells by about 1% in a four-second rhythm.
        // That swell is scaled by e1, so it fades in with the logo.
        const int side = int((1 + 0.011 * std::sin(m_animTime * M_PI / 2) * e1) * (0.84 + 0.16 * e1) * 96);
        const QPixmap scaled = m_logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.save();
        p.setOpacity(e1);
        p.drawPixmap(W / 2 - scaled.width() / 2, H / 2 - 26 - scaled.height() / 2, scaled);
        p.restore();
    }
    if (e2 > 0) {
        const QRect square(W / 2 - 68, H / 2 - 94, 136, 136);
        p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 with a negative span draws clockwise from the top.
        p.drawArc(square, 90 * 16, -int(e2 * 360 * 16));
        // Once the ring is closed, a lighter 34-degree piece circles on it at 62 degrees a second,
        // a turn in just under six seconds.
        if (e2 >= 1) {
            p.setPen(QPen(kAccentLift, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(square, int((90 - std::fmod(m_animTime * 62, 360.0)) * 16), -34 * 16);
        }
    }
    if (e3 > 0) {
        QFont word(QStringLiteral("Cinzel"));
        word.setPointSizeF(19);
        word.setWeight(QFont::Bold);
        quorvane::setTracking(word, QFont::AbsoluteSpacing, 5);
        p.setFont(word);
        p.setPen(wcAlpha(kTextPrimary, int(e3 * 255)));
        p.drawText(QRect(QPoint(0, H / 2 + 50), QPoint(W - 1, H / 2 + 79)), Qt::AlignCenter,
                   QStringLiteral("QUORVANE"));
        // The line under the name grows from its centre to 150 pixels.
        const int len = int(e3 * 150);
        p.fillRect(W / 2 - len / 2, H / 2 + 82, len, 1, wcAlpha(kAccent, int(e3 * 200)));
    }
}

WelcomeChooser::StepCount WelcomeChooser::stepCount() const {
    // Counted over the pages this trader walks: the style question is asked of stocks only, and
    // the extras-only form is a single question, so no two pages ever read the same step.
    if (m_extrasOnly)
        return {1, 1};
    // Before a market is chosen the total reads 4; picking stocks makes it 5, with Extras as step
    // 4 instead of 3.
    const bool stocks = m_currentMarket == kWcStocks;
    const int total = stocks ? 5 : 4;
    switch (m_page) {
    case Page::Markets:
        return {1, total};
    case Page::Instruments:
        return {2, total};
    case Page::Style:
        return {3, total};
    case Page::Extras:
        return {stocks ? 4 : 3, total};
    // In practice the review page: the splash returns from paintEvent() before the header is
    // drawn.
    default:
        return {total, total};
    }
}

void WelcomeChooser::paintHeader(QPainter& p) const {
    const int W = width();
    const auto [position, total] = stepCount();
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, 1)), kBorder);
    // The bar fills the current step's share as the page enters: step 2 of 4 runs from 25% to 50%
    // of the width.
    const double f = (wcEase(m_entryProgress) + position - 1) / total;
    p.fillRect(0, 0, int(f * W), 2, kAccent);
    p.setFont(wcFont(8, 600, 1.2));
    p.setPen(kAccent);
    p.drawText(QRect(QPoint(18, 14), QPoint(W - 19, 27)), Qt::AlignRight | Qt::AlignVCenter,
               tr_("STEP %1 OF %2").arg(position).arg(total));
    p.setPen(kTextDimmed);
    p.drawText(m_backRect, Qt::AlignLeft | Qt::AlignVCenter, tr_("< BACK"));
    QString title;
    QString subtitle;
    switch (m_page) {
    case Page::Markets:
        title = tr_("What do you trade?");
        subtitle = tr_("Pick one to start - you can add more after.");
        break;
    case Page::Instruments:
        // Guarded because the table cannot be indexed with -1; the title is then empty.
        title = m_currentMarket >= 0 ? tr_(QLatin1String(wcMarkets()[size_t(m_currentMarket)].question)) : QString();
        subtitle = tr_("Pick as many as you watch.");
        break;
    case Page::Style:
        title = tr_("What kind of stock trader?");
        subtitle = tr_("This orders your market board.");
        break;
    case Page::Extras:
        title = tr_("What should be on it?");
        subtitle = tr_("Pick none and you get a clean chart - add these any time.");
        break;
    default:
        title = tr_("Your desk");
        subtitle = tr_("Everything here is something you chose - open it, or go back and change it.");
        break;
    }
    // The page slides in from the side its lines end on, so a right-to-left title that starts
    // at the right edge never starts beyond it.
    const int d = (isRightToLeft() ? -1 : 1) * int((1 - wcEase(m_entryProgress)) * 26);
    p.setFont(wcFont(15, 600));
    p.setPen(kTextPrimary);
    dense::fittedCaption(p, QRect(QPoint(18 + d, 34), QPoint(W - 19 + d, 55)), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(wcFont(9, 400));
    p.setPen(kTextMuted);
    dense::fittedCaption(p, QRect(QPoint(18 + d, 58), QPoint(W - 19 + d, 71)), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitle);
}

// Shows the answer as done() would hand it over, using the same preset and symbol functions. `y`
// is the running top of the next row; the market rows and the extras row each move it down by 22.
void WelcomeChooser::paintReview(QPainter& p) const {
    const int W = width();
    const int H = height();
    const Choice picks = collect();
    const QString preset = onboarding::presetForPicks(picks.markets);
    const QString symbol = onboarding::openingSymbolFor(picks.instruments);
    // The card ends 18 pixels above the appearance buttons but is never shorter than to y = 181.
    // At 380 high the buttons start at 276, so B is 257.
    const int B = std::max(m_darkRect.top() - 18, 182) - 1;
    const QRect card(QPoint(18, 92), QPoint(W - 19, B));
    p.fillRect(card, kBgInput);
    p.setPen(kBorderStrong);
    p.setBrush(Qt::NoBrush);
    p.drawRect(card.adjusted(0, 0, -1, -1));
    const QRect band(QPoint(18, 92), QPoint(W - 19, 121));
    p.fillRect(band, kAccent);
    p.setFont(wcFont(11, 600, 1.4));
    p.setPen(kBg);
    p.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, tr_(onboarding::deskTitleFor(preset)));
    if (!symbol.isEmpty()) {
        p.setFont(wcFont(9, 600, 0.8));
        p.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter,
                   tr_("OPENS ON") + QStringLiteral("  ") + symbol);
    }
    int y = 136;
    const QFont labelFont = wcFont(9, 400);
    const QFont pillFont = wcFont(9, 600);
    // Draws one row of framed names at the current `y`, which it captures by reference, so it must
    // be called before `y` moves on.
    const auto pills = [&](const QStringList& items) {
        p.setFont(pillFont);
        const QFontMetrics fm(pillFont);
        int x = 124;
        for (const QString& item : items) {
            const int t = fm.horizontalAdvance(item);
            // Stops at the first name that does not fit; the names after it are not drawn either.
            if (x + t + 16 > W - 31)
                break;
            // As tall as the text and centred on the row's label: a 10 px pill clipped the
            // descenders, so "NQ" read "NO".
            const int h = fm.height() + 2;
            const int top = y + 6 - h / 2;
            const QRect pill(QPoint(x, top), QPoint(x + t + 15, top + h - 1));
            p.fillRect(pill, kBgCard);
            p.setPen(kBorderStrong);
            p.drawRect(pill.adjusted(0, 0, -1, -1));
            p.setPen(kTextPrimary);
            p.drawText(pill, Qt::AlignCenter, item);
            // The pill is t + 16 wide, which leaves a gap of 6.
            x += t + 22;
        }
    };
    // Walks the same flags and sets as collect(), but keeps the picks grouped by market and shows
    // every picked style.
    for (int m = 0; m < kMarketCount; ++m) {
        if (!m_marketPicked[size_t(m)])
            continue;
        p.setFont(labelFont);
        p.setPen(kAccent);
        p.drawText(QRect(QPoint(32, y), QPoint(117, y + 13)), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_(QLatin1String(wcMarkets()[size_t(m)].label)));
        QStringList items;
        const QStringList first = firstList(m);
        for (int i = 0; i < int(first.size()); ++i)
            if (m_instrumentPicks[size_t(m)].contains(i))
                items.append(wcItemLabel(first.at(i)));
        const QStringList second = secondList(m);
        for (int i = 0; i < int(second.size()); ++i)
            if (m_stylePicks[size_t(m)].contains(i))
                items.append(wcItemLabel(second.at(i)));
        // A market without any pick is not an empty one: it stands for all of its instruments.
        if (items.isEmpty()) {
            p.setPen(kTextMuted);
            p.drawText(QRect(QPoint(124, y), QPoint(W - 33, y + 13)), Qt::AlignLeft | Qt::AlignVCenter,
                       tr_("everything"));
        } else {
            pills(items);
        }
        y += 22;
    }
    if (!m_extrasPicks.isEmpty()) {
        p.setFont(labelFont);
        p.setPen(kAccent);
        p.drawText(QRect(QPoint(32, y), QPoint(117, y + 13)), Qt::AlignLeft | Qt::AlignVCenter, tr_("ON IT"));
        QStringList names;
        for (int e = 0; e < kExtraCount; ++e)
            if (m_extrasPicks.contains(e))
                names.append(extraNames().at(e));
        pills(names);
        y += 22;
    }
    if (picks.markets.isEmpty()) {
        p.setFont(labelFont);
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(32, 136), QPoint(W - 33, B - 14)), Qt::AlignLeft | Qt::AlignTop,
                   tr_("No markets picked. The full opening desk will open."));
    }
    // Panels are listed only for a desk with a preset. Futures alone, or several markets, have
    // none, and this block is left out.
    const QStringList captions = preset.isEmpty() ? QStringList() : workspace::deskPanelNames(preset);
    if (!captions.isEmpty()) {
        // At least 184, so the list keeps its place while there are few rows above it and moves
        // down when there are more.
        const int top = std::max(184, y + 6);
        p.setFont(wcFont(8, 600));
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(32, top), QPoint(W - 33, top + 13)), Qt::AlignLeft | Qt::AlignVCenter,
                   trCountArg("%1 PANEL OPEN", "%1 PANELS OPEN", captions.size()));
        const QFont capFont = wcFont(8, 600, 0.4);
        const QFontMetrics fm(capFont);
        p.setFont(capFont);
        int x = 32;
        int line = top + 16;
        int shown = 0;
        for (int j = 0; j < int(captions.size()); ++j) {
            const int w = fm.horizontalAdvance(captions.at(j)) + 14;
            if (x + w > W - 31) {
                x = 32;
                line += 24;
            }
            // Keeps the captions inside the card. With B = 257 and one market without extras,
            // lines start at 200 and 224; the next would start at 248, past the limit of 225.
            if (line > B - 32)
                break;
            // Captions appear one after another: number 3 starts at a progress of 0.165 and is
            // complete at 0.615.
            const double a = wcEase((m_staggerProgress - 0.055 * j) / 0.45);
            const QRect pill(x, line + int((1 - a) * 6), w, 20);
            p.fillRect(pill, wcAlpha(kBgCard, int(255 * a)));
            p.setPen(wcAlpha(kAccentDim, int(255 * a * 0.85)));
            p.drawRect(pill.adjusted(0, 0, -1, -1));
            p.setPen(wcAlpha(kTextPrimary, int(255 * a)));
            p.drawText(pill, Qt::AlignCenter, captions.at(j));
            x += w + 5;
            ++shown;
        }
        if (shown < captions.size()) {
            const QString more = QStringLiteral("+%1").arg(captions.size() - shown);
            const int w = fm.horizontalAdvance(more) + 14;
            if (x + w + 1 <= W - 31 && line <= B - 32) {
                const QRect pill(x + 1, line, w, 20);
                p.fillRect(pill, kBgInput);
                p.setPen(kBorderStrong);
                p.drawRect(pill.adjusted(0, 0, -1, -1));
                p.setPen(kTextMuted);
                p.drawText(pill, Qt::AlignCenter, more);
            }
        }
    }
    p.setFont(labelFont);
    p.setPen(kTextMuted);
    p.drawText(QRect(QPoint(18, H - 104), QPoint(97, H - 85)), Qt::AlignLeft | Qt::AlignVCenter, tr_("Appearance"));
    // Read at each paint, so the highlighted button follows the theme in force, not the last
    // click.
    const bool light = currentThemeRef() == Theme::Light;
    drawChip(p, m_darkRect, tr_("DARK"), !light, 0, hoverOf(TargetDark), 1.0);
    drawChip(p, m_lightRect, tr_("LIGHT"), light, 0, hoverOf(TargetLight), 1.0);
    p.setFont(labelFont);
    p.setPen(kTextMuted);
    p.drawText(QRect(QPoint(18, m_languageRects[0].top()), QPoint(97, m_languageRects[0].bottom())),
               Qt::AlignLeft | Qt::AlignVCenter, tr_("Language"));
    const QString locale = currentLocale();
    for (int k = 0; k < 10; ++k)
        drawChip(p, m_languageRects[size_t(k)], QString::fromUtf8(kLocales[k].label),
                 locale == QLatin1String(kLocales[k].code), 0, hoverOf(Target(TargetLanguage0 + k)), 1.0);
}

void WelcomeChooser::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p);
    // The splash has no header and draws no continue button, though a click in that button's area
    // still moves on.
    if (m_page == Page::Splash) {
        paintSplash(p);
        drawPings(p);
        return;
    }
    paintHeader(p);
    const int W = width();
    switch (m_page) {
    case Page::Markets:
        for (int i = 0; i < kMarketCount; ++i) {
            const QRect r = m_choiceRects[size_t(i)];
            // Cards start 0.12 apart: the first at once, the third at a progress of 0.24.
            const double a = wcEase((m_staggerProgress - 0.12 * i) / 0.55);
            const double h = hoverOf(Target(i));
            // The chip gets no label because the title and the line under it are drawn here, 7
            // pixels above and 11 below the centre. They use the same slide as the chip but not
            // its hover lift.
            drawChip(p, r, QString(), m_marketPicked[size_t(i)], i + 1, h, a);
            if (a <= 0)
                continue;
            const bool picked = m_marketPicked[size_t(i)];
            p.setFont(wcFont(12, 600, 0.8));
            p.setPen(wcAlpha(cardTitleInk(picked, i, h), int(255 * a)));
            p.drawText(r.translated(0, int((1 - a) * 10) - 7), Qt::AlignCenter,
                       tr_(QLatin1String(wcMarkets()[size_t(i)].label)));
            p.setFont(wcFont(9, 400));
            // On a picked card both lines use the same ink, so the lower one is made slightly
            // translucent to stay behind the title.
            p.setPen(wcAlpha(picked ? wcInkOnPicked(h) : kTextDimmed, picked ? int(210 * a) : int(255 * a)));
            dense::fittedCaption(p, r.adjusted(6, 0, -6, 0).translated(0, int((1 - a) * 10) + 11), Qt::AlignCenter,
                                 tr_(QLatin1String(wcMarkets()[size_t(i)].sub)));
        }
        break;
    case Page::Instruments:
    case Page::Style: {
        const bool style = m_page == Page::Style;
        const QStringList items = style ? secondList(m_currentMarket) : firstList(m_currentMarket);
        // A reference must bind to something even without a market. The item list is empty then,
        // so the extras set standing in here is never read.
        const QSet<int>& picked = m_currentMarket >= 0 ? (style ? m_stylePicks[size_t(m_currentMarket)]
                                                                : m_instrumentPicks[size_t(m_currentMarket)])
                                                       : m_extrasPicks;
        for (int i = 0; i < int(items.size()) && i < 6; ++i) {
            // Each chip takes half of the progress to appear, 0.07 after the one before: the sixth
            // runs from 0.35 to 0.85.
            const double a = wcEase(2 * (m_staggerProgress - 0.07 * i));
            drawChip(p, m_choiceRects[size_t(i)], wcItemLabel(items.at(i)), picked.contains(i), i + 1,
                     hoverOf(Target(i)), a);
        }
        break;
    }
    case Page::Extras:
        // Built like the market cards, but with the chips' timing and names that are not
        // translated.
        for (int i = 0; i < kExtraCount; ++i) {
            const QRect r = m_choiceRects[size_t(i)];
            const double a = wcEase(2 * (m_staggerProgress - 0.07 * i));
            drawChip(p, r, QString(), m_extrasPicks.contains(i), i + 1, hoverOf(Target(i)), a);
            if (a <= 0)
                continue;
            const bool picked = m_extrasPicks.contains(i);
            const double h = hoverOf(Target(i));
            p.setFont(wcFont(12, 600, 0.8));
            p.setPen(wcAlpha(cardTitleInk(picked, i, h), int(255 * a)));
            p.drawText(r.translated(0, int((1 - a) * 10) - 8), Qt::AlignCenter, extraNames().at(i));
            p.setFont(wcFont(9, 400));
            p.setPen(wcAlpha(picked ? wcInkOnPicked(h) : kTextDimmed, picked ? int(210 * a) : int(255 * a)));
            // A card's blurb keeps inside the card in a longer language.
            dense::fittedCaption(p, r.adjusted(6, 0, -6, 0).translated(0, int((1 - a) * 10) + 10), Qt::AlignCenter,
                                 tr_(kWcExtraBlurb[i]));
        }
        break;
    case Page::Review:
        paintReview(p);
        break;
    default:
        break;
    }
    // The continue button: active everywhere but on the markets page, where a pick is needed.
    const double h = hoverOf(TargetContinue);
    // On the Markets page the button is still drawn, in the muted colours, because picking a card
    // is what moves on.
    const bool active = m_page != Page::Markets;
    p.fillRect(m_continueRect, active ? dense::mixc(kAccent, kAccentLift, h) : dense::mixc(kBgInput, kBorder, h));
    p.setPen(active ? kAccentLift : dense::mixc(kBorderStrong, kAccent, h));
    p.drawRect(m_continueRect.adjusted(0, 0, -1, -1));
    p.setFont(wcFont(9, 600));
    p.setPen(active ? kBg : dense::mixc(kTextDimmed, kTextSecondary, h));
    p.drawText(m_continueRect, Qt::AlignCenter, m_page == Page::Review ? tr_("OPEN MY DESK") : tr_("CONTINUE"));
    Q_UNUSED(W);
    // Drawn last so that the rings lie over the cards and the button.
    drawPings(p);
}

} // namespace quorvane
