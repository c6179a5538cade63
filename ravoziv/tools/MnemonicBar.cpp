// The command line; see MnemonicBar.h.
#include "tools/MnemonicBar.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QUrl>

#include <limits>

#include "chart/ChartDock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TypedFigure.h"
#include "data/PanelDataFetcher.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/NormalizedSymbol.h"
#include "market/PriceText.h"
#include "orderflow/DomLadderRules.h"
#include "render/mnemonics.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/menus/MenuChrome.h"
#include "shell/workspace/NamedLayouts.h"
#include "trading/paper/PaperDesk.h"

namespace quorvane {

namespace {

const char* const kMbStyle =
    "QLineEdit { background: #14141a; color: #ff6b35; border: 1px solid #2a2a32; border-left: 2px solid #ff6b35; "
    "padding: 3px 8px; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 10pt; "
    "letter-spacing: 0.04em; selection-background-color: #ff6b35; selection-color: #0a0c10; }"
    "QLineEdit:focus { border: 1px solid #ff6b35; border-left: 2px solid #ff6b35; }";
const char* const kMbRefusedStyle =
    "QLineEdit { background: #2a1414; color: #ff8a8a; border: 1px solid #ff5a5a; padding: 3px 8px; "
    "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 10pt; }";
const QString kMbSuggestionSep = QStringLiteral("  —  ");

QStringList mbWords(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The line as the refusals quote it.
QString upperLine(const QStringList& words) { return words.join(QLatin1Char(' ')).toUpper(); }

// A whole line for each command word, as the refusal of a bare one shows it. The lines are typed
// words, the same in every language.
QString mbUsage(const QString& upperWord) {
    static const QHash<QString, QString> usage{{QStringLiteral("BUY"), QStringLiteral("BUY 2 ES")},
                                               {QStringLiteral("SELL"), QStringLiteral("SELL 2 ES")},
                                               {QStringLiteral("ALERT"), QStringLiteral("ALERT ES 5850")},
                                               {QStringLiteral("LAYOUT"), QStringLiteral("LAYOUT Research")},
                                               {QStringLiteral("THEME"), QStringLiteral("THEME Dark")},
                                               {QStringLiteral("TF"), QStringLiteral("TF 5m")}};
    return usage.value(upperWord, upperWord);
}

// A key word as the placeholder writes it ("<CHART>", "<GO>") or as typed bare, upper-cased and
// without its brackets; a word still being typed ("<CH") loses its opening bracket.
QString mbKeyWord(const QString& word) {
    QStringView w(word);
    if (w.startsWith(QLatin1Char('<'))) {
        w = w.mid(1);
        if (w.endsWith(QLatin1Char('>')))
            w.chop(1);
    }
    return w.toString().toUpper();
}

// What may follow an order's or an alert's last word: nothing, or the key the placeholder names.
bool mbOnlyGo(const QStringList& rest) {
    return rest.isEmpty() || (rest.size() == 1 && mbKeyWord(rest.first()) == QLatin1String("GO"));
}

// The verbs a symbol takes, and the panel opener each runs.
struct MbVerb {
    const char* word;
    const char* opener;
};
constexpr MbVerb kMbVerbs[] = {{"CHART", "onAddChartCanvasV3Panel"}, {"DOM", "onAddDomV2Panel"},
                               {"FP", "onAddFootprintV2Panel"},      {"FOOTPRINT", "onAddFootprintV2Panel"},
                               {"TPO", "onAddTpoV2Panel"},           {"QUOTE", "onAddSymbolQuotePanel"}};
// The verbs the ghost completes (FP is already whole when typed).
constexpr const char* kMbGhostVerbs[] = {"CHART", "DOM", "FOOTPRINT", "TPO", "QUOTE"};

QString mbPercentEncoded(const QString& q) { return QString::fromLatin1(QUrl::toPercentEncoding(q)); }

} // namespace

MnemonicBar::MnemonicBar(ShellHost* window, QWidget* parent) : QLineEdit(parent), m_window(window) {
    setObjectName(QStringLiteral("mnemonicBar"));
    setPlaceholderText(tr_("ES <CHART>   /   BUY 100 ES <GO>   /   ALERT ES 5850 <GO>"));
    setClearButtonEnabled(true);
    setMaxLength(64);
    setMinimumWidth(360);
    setMaximumWidth(540);
    setStyleSheet(QLatin1String(kMbStyle));

    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWidget(this);
    m_suggestionTimer = new QTimer(this);
    m_suggestionTimer->setSingleShot(true);
    m_suggestionTimer->setInterval(kSuggestionDebounceMs);

    connect(this, &QLineEdit::textEdited, this, &MnemonicBar::requestSuggestions);
    connect(this, &QLineEdit::returnPressed, this, &MnemonicBar::onReturn);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &MnemonicBar::onSuggestionPicked);
    connect(m_suggestionTimer, &QTimer::timeout, this, &MnemonicBar::sendSuggestionRequest);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_ghost = computeGhost(text);
        update();
    });
}

QAbstractItemView* MnemonicBar::suggestionPopup() {
    // The completer makes its list the first time it is asked for it; asked only when there is
    // something to list, a desk that never searches holds no list, scroll bars or viewport.
    if (m_popupMade)
        return m_completer->popup();
    m_popupMade = true;
    QAbstractItemView* popup = m_completer->popup();
    QPalette pal = popup->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, kBgInput);
        pal.setColor(group, QPalette::Window, kBgInput);
        pal.setColor(group, QPalette::Text, kTextSecondary);
        pal.setColor(group, QPalette::WindowText, kTextSecondary);
        pal.setColor(group, QPalette::Highlight, kAccent);
        pal.setColor(group, QPalette::HighlightedText, kBg);
    }
    popup->setPalette(pal);
    popup->setAlternatingRowColors(false);
    return popup;
}

void MnemonicBar::hideSuggestions() {
    if (m_popupMade)
        m_completer->popup()->hide();
}

bool MnemonicBar::isSymbolToken(const QString& word) {
    if (word.isEmpty())
        return false;
    // A currency pair as a quote page or a platform writes it ("EURUSD=X", "EUR.USD") is still
    // the pair: the bus takes it to the desk's form.
    if (!currencyPairCode(word).isEmpty())
        return true;
    // The desk's own forms hold one mark between letters: its crypto symbols ("BTC-PERP", typed
    // "BTC-USD" or "eth/usd") and share classes ("BRK.B"), which the service also suggests. A
    // mark at an end or beside another ("-5", "ES-", "A..B") and every other sign ("ES=F",
    // "X:BTC", "^VIX") still names no symbol.
    bool markBefore = true; // at the start a mark is not taken
    for (const QChar c : word) {
        if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/')) {
            if (markBefore)
                return false;
            markBefore = true;
            continue;
        }
        if (c.unicode() < 128) {
            if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                  (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
                return false;
        } else if (!c.isLetterOrNumber()) {
            return false;
        }
        markBefore = false;
    }
    return !markBefore;
}

bool MnemonicBar::isCommandWord(const QString& upperWord) {
    static const QStringList words{QStringLiteral("BUY"),    QStringLiteral("SELL"),  QStringLiteral("ALERT"),
                                   QStringLiteral("LAYOUT"), QStringLiteral("THEME"), QStringLiteral("TF"),
                                   QStringLiteral("HELP")};
    return words.contains(upperWord);
}

void MnemonicBar::status(const QString& text, int ms) const {
    if (m_window && m_window->statusBar())
        m_window->statusBar()->showMessage(text, ms);
}

bool MnemonicBar::runOrder(const QString& side, const QString& qtyWord, const QString& symbolWord) {
    bool ok = false;
    const qlonglong qty = qtyWord.toLongLong(&ok, 10);
    const QString symbol = symbolWord.toUpper();
    // "1,000", "1k" or "2.5" is no size the line can be sure of: refused and said, never guessed
    // into an order of another size.
    if (!ok || qty <= 0 || qty > std::numeric_limits<int>::max()) {
        status(tr_("%1 %2 %3 NOT sent — \"%2\" is no size: type a whole number above 0, as 100")
                   .arg(side, qtyWord, symbol),
               6000);
        return false;
    }
    if (!m_window)
        return false;
    // A typed size above the order cap is refused whole, never shrunk to the cap in silence.
    const int cap = tradeQtyCap();
    if (qty > cap) {
        status(tr_("%1 %2 %3 NOT sent — above the order cap of %4")
                   .arg(side, QString::number(qty), symbol, QString::number(cap)),
               6000);
        return false;
    }
    // The paper desk's market road only: it asks the trading desk's entry verdict (the lockout,
    // the caps, a live route online) before anything reaches the book.
    PaperDesk* desk = PaperDesk::of(*m_window);
    return desk && desk->submitMarketOrder(side, int(qty), symbol, false);
}

bool MnemonicBar::tryExecute(const QString& line) {
    const QStringList words = mbWords(line.trimmed());
    if (words.isEmpty())
        return false;
    const QString head = words.first().toUpper();
    ShellHost* w = m_window.data();
    if (head == QLatin1String("?") || head == QLatin1String("HELP")) {
        if (w)
            QMetaObject::invokeMethod(w, "onShowCommandPalette", Qt::DirectConnection);
        return true;
    }
    if (head == QLatin1String("TF") && words.size() >= 2) {
        static const QStringList frames{QStringLiteral("1m"),  QStringLiteral("5m"), QStringLiteral("15m"),
                                        QStringLiteral("30m"), QStringLiteral("1h"), QStringLiteral("4h"),
                                        QStringLiteral("1d"),  QStringLiteral("1w")};
        const QString frame = words.at(1).toLower();
        for (const QString& f : frames) {
            if (f.compare(frame, Qt::CaseInsensitive) == 0) {
                if (w && w->timeframeBus())
                    w->timeframeBus()->setTimeframe(f);
                return true;
            }
        }
        // A red flash alone leaves the trader guessing which word was wrong.
        status(tr_("%1 not run — \"%2\" is no timeframe; the line takes %3")
                   .arg(upperLine(words), words.at(1), frames.join(QStringLiteral(", "))),
               6000);
        return false;
    }
    if ((head == QLatin1String("BUY") || head == QLatin1String("SELL")) && words.size() >= 3) {
        // The line sends market orders only. A price, a stop or an order type typed after the
        // symbol ("buy 5 es 5850", "sell 2 nq stop 18000") asks for an order it cannot send:
        // sending a market order instead would fill at once where the trader meant to wait. Only
        // the key the placeholder names ("<GO>") may follow.
        const QStringList rest = words.mid(3);
        if (!mbOnlyGo(rest)) {
            status(tr_("%1 %2 %3 NOT sent — the command line sends market orders only, \"%4\" is not taken")
                       .arg(head, words.at(1), words.at(2).toUpper(), rest.join(QLatin1Char(' '))),
                   6000);
            return false;
        }
        return runOrder(head, words.at(1), words.at(2));
    }
    if (head == QLatin1String("ALERT") && words.size() >= 3) {
        // The line arms a price alert on the side the market travels to reach it; a word after
        // the price ("alert es 5800 below") asks for a rule it does not take.
        if (!mbOnlyGo(words.mid(3))) {
            status(tr_("Alert not armed — the command line takes a symbol and a price and arms on the side the market travels to, \"%1\" is not taken")
                       .arg(words.mid(3).join(QLatin1Char(' '))),
                   6000);
            return false;
        }
        // The price as the desk writes it ("alert es 5046,25" on a desk of decimal commas), by
        // the symbol's digits: "alert nq 18.500" there is eighteen thousand five hundred, and
        // "alert usdjpy 157.325" the yen's tenth of a pip.
        bool ok = false;
        const int decimals = priceRuleForSymbol(words.at(1).toUpper()).decimals;
        const double price = readTypedFigure(words.at(2), deskDecimalMark(), decimals).text.toDouble(&ok);
        // Which prices a symbol takes (CL under zero, a share not) the alerts decide, and say so.
        if (!ok) {
            status(tr_("%1 not run — \"%2\" is no price").arg(upperLine(words), words.at(2)), 6000);
            return false;
        }
        if (!w)
            return false;
        const QString symbol = words.at(1).toUpper();
        return addAlertOnMarketSide(*w, symbol, price, PrimaryChartRegistry::of(*w)->shownPrice(symbol));
    }
    if (head == QLatin1String("THEME") && words.size() >= 2) {
        const QString choice = words.at(1);
        const bool light = choice.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0;
        if (!light && choice.compare(QLatin1String("Dark"), Qt::CaseInsensitive) != 0) {
            status(tr_("%1 not run — \"%2\" is no theme; the line takes Dark or Light").arg(upperLine(words), choice),
                   6000);
            return false;
        }
        if (!w || window() != w)
            return false;
        menus::setUiTheme(*w, light, true);
        return true;
    }
    if (head == QLatin1String("LAYOUT") && words.size() >= 2) {
        const QString name = words.mid(1).join(QLatin1Char(' '));
        if (!w)
            return false;
        for (const char* builtin : {"Trading", "Research", "Orderflow"}) {
            if (name.compare(QLatin1String(builtin), Qt::CaseInsensitive) == 0) {
                workspace::applyBuiltinLayout(*w, QLatin1String(builtin));
                return true;
            }
        }
        // A name with no saved layout changed nothing, so the line did not run.
        if (workspace::loadLayout(*w, name))
            return true;
        status(tr_("%1 not run — no layout is named \"%2\"").arg(upperLine(words), name), 6000);
        return false;
    }
    if (words.size() == 1) {
        // A command's word runs its command; one that fails is said by the registry and is
        // still no symbol.
        const QString id = mnemonics::commandIdFor(head);
        if (!id.isEmpty() && CommandRegistry::instance().contains(id))
            return CommandRegistry::instance().exec(id);
    }
    // A command word without its arguments is an incomplete command, never a symbol.
    if (isCommandWord(head)) {
        status(tr_("%1 not run — \"%2\" takes more words, as %3").arg(upperLine(words), words.first(), mbUsage(head)),
               6000);
        return false;
    }
    if (!isSymbolToken(words.first())) {
        status(tr_("%1 not run — \"%2\" is neither a command nor a symbol; ? lists the commands")
                   .arg(upperLine(words), words.first()),
               6000);
        return false;
    }
    // A second word must be a panel the symbol opens. A misspelt or unfinished verb ("es chrt",
    // "es ch"), or a misspelt order ("by 100 es"), changes nothing and is said: switching every
    // linked panel to the symbol and reporting the line as done would leave the trader without
    // the panel asked for, or on a symbol named after the typo.
    const MbVerb* verb = nullptr;
    if (words.size() >= 2) {
        const QString word = mbKeyWord(words.at(1));
        for (const MbVerb& v : kMbVerbs)
            if (word == QLatin1String(v.word))
                verb = &v;
        const QStringList rest = words.mid(verb ? 2 : 1);
        if (!mbOnlyGo(rest)) {
            // The verbs are typed words, the same in every language.
            QStringList verbs;
            for (const MbVerb& v : kMbVerbs)
                verbs << QLatin1String(v.word);
            status(tr_("%1 not run — a symbol takes one of %2; \"%3\" is not taken")
                       .arg(upperLine(words), verbs.join(QStringLiteral(", ")), rest.first()),
                   6000);
            return false;
        }
    }
    if (w && w->symbolBus())
        w->symbolBus()->setSymbol(head);
    if (verb && w)
        w->openPanelByOpener(verb->opener);
    return true;
}

void MnemonicBar::onReturn() {
    const QString t = text().trimmed();
    if (t.isEmpty())
        return;
    if (tryExecute(t)) {
        historyPush(t);
        clear();
        m_ghost.clear();
        status(QStringLiteral("> %1").arg(t.toUpper()), 4000);
        return;
    }
    flashRefused();
}

void MnemonicBar::flashRefused() {
    const QString saved = styleSheet();
    setStyleSheet(QLatin1String(kMbRefusedStyle));
    QPointer<MnemonicBar> guard(this);
    QTimer::singleShot(600, this, [guard, saved] {
        if (guard)
            guard->setStyleSheet(saved);
    });
}

void MnemonicBar::historyPush(const QString& line) {
    if (m_history.isEmpty() || m_history.last() != line) {
        m_history.append(line);
        if (m_history.size() > kHistoryMax)
            m_history.removeFirst();
    }
    m_historyIndex = -1;
}

void MnemonicBar::historyUp() {
    if (m_history.isEmpty())
        return;
    if (m_historyIndex < 0)
        m_historyIndex = int(m_history.size()) - 1;
    else if (m_historyIndex > 0)
        --m_historyIndex;
    setText(m_history.at(m_historyIndex));
    selectAll();
}

void MnemonicBar::historyDown() {
    if (m_history.isEmpty() || m_historyIndex < 0)
        return;
    if (m_historyIndex >= int(m_history.size()) - 1) {
        m_historyIndex = -1;
        clear();
        return;
    }
    ++m_historyIndex;
    setText(m_history.at(m_historyIndex));
}

QString MnemonicBar::symbolQueryPart(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QStringList words = mbWords(t);
    if (isCommandWord(words.first().toUpper()))
        return {};
    if (words.size() > 1) {
        const QString last = mbKeyWord(words.last());
        for (const MbVerb& v : kMbVerbs)
            if (QLatin1String(v.word).startsWith(last)) {
                words.removeLast();
                break;
            }
    }
    return words.join(QLatin1Char(' '));
}

QString MnemonicBar::computeGhost(const QString& text) const {
    if (text.isEmpty() || text.endsWith(QLatin1Char(' ')))
        return {};
    const QStringList words = mbWords(text);
    if (words.size() != 2 || !isSymbolToken(words.first()))
        return {};
    const QString prefix = words.at(1).toUpper();
    QString found;
    int count = 0;
    for (const char* verb : kMbGhostVerbs) {
        const QLatin1String v(verb);
        if (v.startsWith(prefix) && v.size() > prefix.size()) {
            found = QString(v).mid(prefix.size());
            ++count;
        }
    }
    return count == 1 ? found : QString();
}

void MnemonicBar::requestSuggestions(const QString& text) {
    const QString q = symbolQueryPart(text);
    if (q.trimmed().size() > 1) {
        m_pendingQuery = q;
        m_suggestionTimer->start();
    } else {
        hideSuggestions();
    }
}

void MnemonicBar::sendSuggestionRequest() {
    const QString q = m_pendingQuery.trimmed();
    if (q.size() <= 1)
        return;
    if (!m_fetcher) {
        m_fetcher = new PanelDataFetcher(this);
        connect(m_fetcher, &PanelDataFetcher::fetched, this, &MnemonicBar::onSuggestionReply);
    }
    m_fetcher->fetch(QStringLiteral("/api/panels/symbol-search?q=%1&limit=12").arg(mbPercentEncoded(q)), 8000);
}

void MnemonicBar::onSuggestionReply(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return;
    const QJsonObject root = doc.object();
    // A reply to a query the trader has already typed away from is stale.
    if (root.value(QStringLiteral("query"))
            .toString()
            .trimmed()
            .compare(symbolQueryPart(text()).trimmed(), Qt::CaseInsensitive) != 0)
        return;
    QStringList entries;
    for (const QJsonValue& v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        const QString ticker = row.value(QStringLiteral("ticker")).toString();
        if (ticker.isEmpty())
            continue;
        const QString name = row.value(QStringLiteral("name")).toString();
        entries.append(name.isEmpty() ? ticker : ticker + kMbSuggestionSep + name);
    }
    m_model->setStringList(entries);
    if (entries.isEmpty()) {
        hideSuggestions();
    } else {
        suggestionPopup();
        m_completer->complete();
    }
}

void MnemonicBar::onSuggestionPicked(const QString& entry) {
    const qsizetype sep = entry.indexOf(kMbSuggestionSep);
    const QString sym = (sep >= 0 ? entry.left(sep) : entry).trimmed();
    if (sym.isEmpty())
        return;
    const QString cur = text().trimmed();
    const QString part = symbolQueryPart(cur);
    QString rest;
    const int partWords = int(mbWords(part).size());
    if (partWords > 0) {
        // The text after the query's words, from the blank that follows its last word.
        qsizetype pos = 0;
        int seen = 0;
        while (pos < cur.size() && seen < partWords) {
            while (pos < cur.size() && cur.at(pos) == QLatin1Char(' '))
                ++pos;
            while (pos < cur.size() && cur.at(pos) != QLatin1Char(' '))
                ++pos;
            ++seen;
        }
        rest = cur.mid(pos);
    }
    setText(rest.trimmed().isEmpty() ? sym + QLatin1Char(' ') : sym + rest);
    setCursorPosition(int(text().size()));
}

void MnemonicBar::acceptGhost() {
    const QString g = m_ghost;
    setText(text() + g);
    setCursorPosition(int(text().size()));
}

bool MnemonicBar::event(QEvent* e) {
    // Tab takes the ghost before focus handling would move the focus on.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab && !m_ghost.isEmpty()) {
        acceptGhost();
        return true;
    }
    return QLineEdit::event(e);
}

void MnemonicBar::keyPressEvent(QKeyEvent* e) {
    QAbstractItemView* popup = m_popupMade ? m_completer->popup() : nullptr;
    if (popup && popup->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(popup, e);
            return;
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (popup->currentIndex().isValid()) {
                onSuggestionPicked(popup->currentIndex().data().toString());
                popup->hide();
                return;
            }
            break;
        case Qt::Key_Escape:
            popup->hide();
            return;
        default:
            break;
        }
    }
    if (e->key() == Qt::Key_Right && !m_ghost.isEmpty() && cursorPosition() == text().size()) {
        acceptGhost();
        return;
    }
    if (e->key() == Qt::Key_Down) {
        historyDown();
        return;
    }
    if (e->key() == Qt::Key_Up) {
        historyUp();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void MnemonicBar::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (m_ghost.isEmpty() || !hasFocus())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(QColor(0x70, 0x77, 0x80));
    const QRect cursor = cursorRect();
    const QRect area(QPoint(cursor.right() + 1, cursor.top()), QPoint(width() - 3, cursor.bottom()));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_ghost);
}

} // namespace quorvane
