// The grid keeps its panes across template switches; only the splitter tree is rebuilt, and
// surplus panes and old trees go through deleteLater so a click handler never deletes the
// widget it runs in.
#include "chart/grid/ChartGridPanel.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

#include "chart/ChartEvents.h"
#include "chart/ChartParts.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/ChartStudies.h"
#include "chart/grid/ChartLinkBus.h"

namespace quorvane {
namespace {

// Lays several charts out in nested splitters and keeps them wired to each other and to the
// panel's signals. Choosing a template first grows or shrinks the pane list and then builds a new
// splitter tree round it, so the tree can count on having the panes it places. A new pane gets its
// overlays, theme and connections before its symbol and timeframe, so whatever those two raise is
// already relayed. Panes of one link group reach each other through the link bus. Layouts and
// studies are saved by position: the order of panes and splitters ties a saved entry to its chart.
struct TemplateRow {
    const char* label;
    int panes;
};

// The position in this table is the template's number. It must agree with the GridTemplate values
// buildTree switches on, and saved layouts store it, so a row inserted in the middle would make
// them open as another template. The pane count must equal the number of panes buildTree places
// for that row.
constexpr TemplateRow kTemplates[] = {
    {"1", 1}, {"2H", 2}, {"2V", 2}, {"3", 3}, {"2x2", 4}, {"3x2", 6}, {"6x3", 18},
};
constexpr int kTemplateCount = int(sizeof(kTemplates) / sizeof(kTemplates[0]));

const char* const kPaneSymbols[] = {"ES", "NQ", "AAPL", "SPY", "ES", "NQ"};

// Pairs a settings key with the call that switches its overlay. A plain function pointer is enough
// because the lambdas in the table capture nothing.
struct OverlaySwitch {
    const char* key;
    void (*apply)(Chart&, bool);
};

// Shared with the other charts; each on unless the trader switched it off.
constexpr OverlaySwitch kPaneOverlays[] = {
    {"overlays/heatmap", [](Chart& c, bool on) { c.layers().get<DepthHeatLayer>().setEnabled(on); }},
    {"overlays/vp", [](Chart& c, bool on) { c.layers().get<VolumeProfileLayer>().setVisibleEnabled(on); }},
    {"overlays/bubbles", [](Chart& c, bool on) { c.layers().get<ClusterBubblesLayer>().setEnabled(on); }},
    {"overlays/gex", [](Chart& c, bool on) { c.layers().get<ChartGexData>().setLevelsEnabled(on); }},
};

QSplitter* gridSplitter(Qt::Orientation orientation, QWidget* parent) {
    auto* s = new QSplitter(orientation, parent);
    s->setHandleWidth(1);
    // A drag stops at a pane's minimum size instead of folding it to nothing. saveLayout leans on
    // this: it reads a size of zero as a splitter not laid out yet.
    s->setChildrenCollapsible(false);
    s->setOpaqueResize(true);
    return s;
}

} // namespace

const char* ChartGridPanel::templateLabel(int t) { return t >= 0 && t < kTemplateCount ? kTemplates[t].label : ""; }

int ChartGridPanel::templatePaneCount(int t) { return t >= 0 && t < kTemplateCount ? kTemplates[t].panes : 1; }

QString ChartGridPanel::defaultPaneSymbol(int index) {
    const int n = int(sizeof(kPaneSymbols) / sizeof(kPaneSymbols[0]));
    // The second remainder keeps a negative index in range, since % in C++ takes the sign of its
    // left side: -1 gives (-1 + 6) % 6 = 5, NQ, and 7 gives 1, also NQ.
    return QString::fromLatin1(kPaneSymbols[((index % n) + n) % n]);
}

ChartGridPanel::ChartGridPanel(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("chartGridPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("chartGridTemplates"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(6, 3, 6, 3);
    rowLayout->setSpacing(4);
    for (int t = 0; t < kTemplateCount; ++t) {
        auto* button = new QPushButton(QString::fromLatin1(kTemplates[t].label), row);
        button->setCursor(Qt::PointingHandCursor);
        button->setMaximumWidth(44);
        connect(button, &QPushButton::clicked, this, [this, t] { applyTemplate(t); });
        rowLayout->addWidget(button);
    }
    rowLayout->addStretch();
    layout->addWidget(row, 0);

    m_paneHost = new QWidget(this);
    m_paneHost->setObjectName(QStringLiteral("chartGridHost"));
    auto* hostLayout = new QVBoxLayout(m_paneHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    layout->addWidget(m_paneHost, 1);

    // The bus and the host's layout must exist before the first template: makePane connects each
    // pane to the bus, and applyTemplate adds the tree to that layout. No window callback is set
    // yet; wireEveryPane catches up on these four panes later.
    m_linkBus = new ChartLinkBus(this);
    applyTemplate(TwoByTwo);
}

ChartGridPanel::~ChartGridPanel() = default;

ChartParts* ChartGridPanel::pane(int index) const {
    return index >= 0 && index < int(m_panes.size()) ? m_panes[std::size_t(index)] : nullptr;
}

void ChartGridPanel::makeActive(ChartParts* active) {
    m_activePane = active;
    for (ChartParts* p : m_panes)
        p->setActive(p == active);
}

// The order matters: free the panes from the old tree, match their number to the template, settle
// the active pane, build the new tree. Going from 2x2 to 3x2 keeps panes 0 to 3 and adds 4 and 5
// on ES and NQ; going back drops those two from the end. Picking the current template again keeps
// the panes but gives them a fresh tree without the old divider positions.
void ChartGridPanel::applyTemplate(int t) {
    const int n = templatePaneCount(t);
    // The panes outlive the old tree: they are taken out of it before it goes.
    for (ChartParts* p : m_panes)
        p->widget()->setParent(this);
    if (m_tree) {
        m_tree->setParent(nullptr);
        m_tree->deleteLater();
        m_tree = nullptr;
    }
    while (int(m_panes.size()) < n)
        m_panes.push_back(makePane(defaultPaneSymbol(int(m_panes.size()) % 6)));
    while (int(m_panes.size()) > n) {
        ChartParts* last = m_panes.back();
        m_panes.pop_back();
        // Cleared before the pane goes, so m_activePane never points at a deleted chart; the first
        // pane takes over below.
        if (last == m_activePane)
            m_activePane = nullptr;
        // Nothing it says any more reaches the panel or the other panes; its studies go with it.
        last->events().disconnect(this);
        last->widget()->disconnect(this);
        // The dropped widget lives on until its deferred deletion. Without this cut, a symbol or
        // crosshair sent over the bus in between would still drive it.
        m_linkBus->disconnect(last->widget());
        last->widget()->hide();
        last->widget()->setParent(nullptr);
        last->widget()->deleteLater();
    }
    if (!m_panes.empty() && !m_activePane)
        makeActive(m_panes.front());
    // Restored sizes belong to the tree just dropped; if kept, they could be saved again under the
    // new template.
    m_restoredSplits = {};
    m_tree = buildTree(t);
    m_paneHost->layout()->addWidget(m_tree);
    m_gridTemplate = t;
    // Sent last, when pane list, tree and template number agree, because a listener may read
    // paneSymbols() at once.
    emit paneSymbolsChanged();
}

QSet<QString> ChartGridPanel::paneSymbols() const {
    QSet<QString> symbols;
    for (const ChartParts* p : m_panes)
        if (!p->symbol().isEmpty())
            symbols.insert(p->symbol());
    return symbols;
}

ChartParts* ChartGridPanel::makePane(const QString& symbol) {
    ChartParts* p = makeChartParts(m_engine, this);
    p->widget()->setMinimumSize(220, 160);
    QSettings s;
    for (const OverlaySwitch& o : kPaneOverlays)
        o.apply(*p, s.value(QLatin1String(o.key), true).toBool());
    giveTheme(p);
    wirePane(p);
    // Runs before the symbol is set, so the window's own connections also hear what the first
    // symbol and timeframe raise.
    if (m_wirePane)
        m_wirePane(p);
    p->setSymbol(symbol);
    p->setTimeframe(m_timeframe);
    // Done by hand and not through makeActive: the new pane joins m_panes only after this returns,
    // so that loop would miss it.
    if (!m_activePane) {
        m_activePane = p;
        for (ChartParts* other : m_panes)
            other->setActive(false);
        p->setActive(true);
    }
    return p;
}

void ChartGridPanel::giveTheme(ChartParts* p) const {
    // The chart takes the colours and drops its layer caches only when the signature differs,
    // so a theme applied twice rebuilds nothing the second time.
    p->setChartTheme(m_theme);
}

void ChartGridPanel::wirePane(ChartParts* p) {
    connect(&p->events(), &ChartEvents::activated, this, [this, p] {
        if (p != m_activePane)
            makeActive(p);
    });
    // A request is dropped only while applyTimeframeToAll is switching a pane, and only if it
    // names this pane's own symbol and timeframe; one for anything else still goes out.
    connect(&p->events(), &ChartEvents::historyRequested, this, [this, p](const QString& symbol, const QString& tf) {
        if (m_askingAll && symbol == p->symbol() && tf == p->timeframe())
            return;
        emit historyRequested(symbol, tf);
    });
    connect(&p->events(), &ChartEvents::olderHistoryRequested, this, &ChartGridPanel::olderHistoryRequested);
    // Group 0 means unlinked, so such a pane publishes nothing. The bus comes first: linked panes
    // are told the symbol before listeners hear that the set of symbols changed.
    connect(&p->events(), &ChartEvents::symbolChanged, this, [this, p](const QString& symbol) {
        if (p->chartLinkGroup() > 0)
            emit m_linkBus->symbolChanged(p->chartLinkGroup(), symbol);
        if (p == m_activePane)
            emit activeSymbolChanged(symbol);
        emit paneSymbolsChanged();
    });
    connect(&p->events(), &ChartEvents::crosshairFractionChanged, this, [this, p](double fraction) {
        if (p->chartLinkGroup() > 0)
            emit m_linkBus->crosshairChanged(p->chartLinkGroup(), fraction);
    });
    connect(&p->events(), &ChartEvents::crosshairTimeChanged, this, [this, p](qint64 ms) {
        if (p->chartLinkGroup() > 0)
            emit m_linkBus->crosshairTimeChanged(p->chartLinkGroup(), ms);
    });
    // A pane already on the symbol is skipped, so a change passed round the group stops once its
    // panes agree. The pane's widget is the receiver, which is what lets applyTemplate cut these
    // connections with a single disconnect.
    connect(m_linkBus, &ChartLinkBus::symbolChanged, p->widget(), [p](int g, const QString& symbol) {
        if (g != 0 && g == p->chartLinkGroup() && p->symbol() != symbol)
            p->setSymbol(symbol);
    });
    connect(m_linkBus, &ChartLinkBus::crosshairChanged, p->widget(), [p](int g, double fraction) {
        if (g != 0 && g == p->chartLinkGroup())
            p->view().setCrosshairFraction(fraction);
    });
    connect(m_linkBus, &ChartLinkBus::crosshairTimeChanged, p->widget(), [p](int g, qint64 ms) {
        if (g != 0 && g == p->chartLinkGroup())
            p->view().setExternalCrosshairTime(ms);
    });
}

// Needs at least templatePaneCount(t) panes in m_panes, as the indexes are not checked here.
// Adding a pane's widget to a splitter also makes the splitter its parent.
QSplitter* ChartGridPanel::buildTree(int t) {
    const auto pane = [this](int i) { return m_panes[std::size_t(i)]; };
    const auto rowOf = [&](Qt::Orientation o, int from, int count) {
        QSplitter* s = gridSplitter(o, m_paneHost);
        for (int i = from; i < from + count; ++i)
            s->addWidget(pane(i)->widget());
        return s;
    };
    switch (t) {
    case TwoHorizontal:
        return rowOf(Qt::Horizontal, 0, 2);
    case TwoVertical:
        return rowOf(Qt::Vertical, 0, 2);
    case Three:
        return rowOf(Qt::Horizontal, 0, 3);
    case TwoByTwo:
    case ThreeByTwo: {
        // Panes run along the rows: in 3x2 the upper row holds 0 to 2 and the lower one 3 to 5.
        const int across = t == TwoByTwo ? 2 : 3;
        QSplitter* outer = gridSplitter(Qt::Vertical, m_paneHost);
        outer->addWidget(rowOf(Qt::Horizontal, 0, across));
        outer->addWidget(rowOf(Qt::Horizontal, across, across));
        return outer;
    }
    case SixByThree: {
        QSplitter* outer = gridSplitter(Qt::Horizontal, m_paneHost);
        for (int c = 0; c < 6; ++c) {
            // The wall is numbered down its columns, unlike the two-row templates: panes 0 to 2
            // fill the first column and pane 3 tops the second. QSplitter shares out its space in
            // proportion to the sizes, so equal numbers give equal panes.
            QSplitter* column = rowOf(Qt::Vertical, c * 3, 3);
            column->setSizes({1000, 1000, 1000});
            outer->addWidget(column);
        }
        outer->setSizes(QList<int>(6, 1000));
        return outer;
    }
    default:
        return rowOf(Qt::Horizontal, 0, 1);
    }
}

// One level down is enough, since buildTree nests no deeper: Three yields one splitter, 2x2 three
// and 6x3 seven. Saved divider sizes are matched by this order.
QList<QSplitter*> ChartGridPanel::splitters() const {
    QList<QSplitter*> out;
    if (!m_tree)
        return out;
    out.append(m_tree);
    for (int i = 0; i < m_tree->count(); ++i)
        if (auto* inner = qobject_cast<QSplitter*>(m_tree->widget(i)))
            out.append(inner);
    return out;
}

QByteArray ChartGridPanel::serializeStudies() const {
    QJsonArray out;
    for (const ChartParts* p : m_panes) {
        QJsonObject o;
        o.insert(QStringLiteral("symbol"), p->symbol());
        // The studies are nested as real JSON, not as an escaped string; bytes that do not parse
        // as an array become an empty one.
        o.insert(QStringLiteral("studies"), QJsonDocument::fromJson(p->studies().serializeStudies()).array());
        out.append(o);
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Goes by position and does not read the saved symbol. Bytes that are not a JSON array change
// nothing, entries beyond the last pane are ignored, and panes beyond the last entry keep their
// studies.
void ChartGridPanel::restoreStudies(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return;
    const QJsonArray saved = doc.array();
    for (int i = 0; i < saved.size() && i < int(m_panes.size()); ++i) {
        const QJsonArray studies = saved.at(i).toObject().value(QStringLiteral("studies")).toArray();
        m_panes[std::size_t(i)]->studies().restoreStudies(QJsonDocument(studies).toJson(QJsonDocument::Compact));
    }
}

QJsonObject ChartGridPanel::saveLayout() const {
    QJsonArray panes;
    int active = 0;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        const ChartParts* p = m_panes[i];
        if (p == m_activePane)
            active = int(i);
        panes.append(QJsonObject{{QStringLiteral("symbol"), p->symbol()},
                                 {QStringLiteral("timeframe"), p->timeframe()},
                                 {QStringLiteral("linkGroup"), p->chartLinkGroup()}});
    }
    // A tree never laid out since its sizes were restored has none of its own yet.
    QJsonArray splits;
    // A single zero anywhere makes the save fall back to the restored sizes for the whole tree, so
    // the two sources are never mixed.
    bool laidOut = true;
    for (const QSplitter* s : splitters()) {
        QJsonArray sizes;
        for (int size : s->sizes()) {
            laidOut = laidOut && size > 0;
            sizes.append(size);
        }
        splits.append(sizes);
    }
    return QJsonObject{{QStringLiteral("template"), m_gridTemplate},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("panes"), panes},
                       {QStringLiteral("splits"), laidOut ? splits : m_restoredSplits}};
}

bool ChartGridPanel::restoreLayout(const QJsonObject& saved) {
    if (saved.isEmpty())
        return false;
    // The template goes first because it decides how many panes the entries below can land on.
    if (const QJsonValue t = saved.value(QStringLiteral("template"));
        t.isDouble() && t.toInt() >= 0 && t.toInt() < kTemplateCount && t.toInt() != m_gridTemplate)
        applyTemplate(t.toInt());
    const QJsonArray panes = saved.value(QStringLiteral("panes")).toArray();
    for (int i = 0; i < panes.size() && i < int(m_panes.size()); ++i) {
        const QJsonObject o = panes.at(i).toObject();
        ChartParts* p = m_panes[std::size_t(i)];
        // The groups the pane's menu offers, None to Violet.
        if (const QJsonValue g = o.value(QStringLiteral("linkGroup")); g.isDouble() && g.toInt() >= 0 && g.toInt() < 6)
            p->setChartLinkGroup(g.toInt());
        if (const QString tf = o.value(QStringLiteral("timeframe")).toString(); !tf.isEmpty() && tf != p->timeframe())
            p->setTimeframe(tf);
        if (const QString symbol = o.value(QStringLiteral("symbol")).toString();
            !symbol.isEmpty() && symbol != p->symbol())
            p->setSymbol(symbol);
    }
    // A missing or non-numeric index becomes -1, for which pane() returns null, so the active pane
    // stays as it was.
    if (ChartParts* active = pane(saved.value(QStringLiteral("active")).toInt(-1)))
        makeActive(active);
    // Sizes stand as shares: a splitter laid out later at another size keeps their proportions.
    // A list that does not match its splitter (another template, a damaged file) is skipped.
    const QJsonArray splits = saved.value(QStringLiteral("splits")).toArray();
    // Read only after the template has been applied; a list taken earlier would hold the splitters
    // of the old tree.
    const QList<QSplitter*> trees = splitters();
    bool applied = false;
    for (int i = 0; i < splits.size() && i < trees.size(); ++i) {
        const QJsonArray stored = splits.at(i).toArray();
        if (stored.size() != trees.at(i)->count())
            continue;
        QList<int> sizes;
        // A size that is not a positive number is left out, and the count test below then refuses
        // the whole list: [500, 0] keeps one of two, and that splitter stays as it is.
        for (const QJsonValue& v : stored)
            if (v.isDouble() && v.toInt() > 0)
                sizes.append(v.toInt());
        if (sizes.size() != stored.size())
            continue;
        trees.at(i)->setSizes(sizes);
        applied = true;
    }
    // An earlier restore's sizes are never written back for a layout that brought none.
    m_restoredSplits = applied ? splits : QJsonArray{};
    return true;
}

void ChartGridPanel::applySymbols(const QStringList& symbols) {
    for (int i = 0; i < symbols.size() && i < int(m_panes.size()); ++i)
        if (m_panes[std::size_t(i)]->symbol() != symbols.at(i))
            m_panes[std::size_t(i)]->setSymbol(symbols.at(i));
}

// Panes already there are handed over at once, later ones by makePane. A second call runs over the
// existing panes again and does not undo what the first one connected.
void ChartGridPanel::wireEveryPane(std::function<void(ChartParts*)> wire) {
    m_wirePane = std::move(wire);
    if (m_wirePane)
        for (ChartParts* p : m_panes)
            m_wirePane(p);
}

void ChartGridPanel::setActiveSymbol(const QString& symbol) {
    if (ChartParts* p = m_activePane ? m_activePane : pane(0))
        p->setSymbol(symbol);
}

void ChartGridPanel::setActiveTimeframe(const QString& tf) {
    if (tf.isEmpty())
        return;
    // Remembered as well as applied: makePane starts later panes on it.
    m_timeframe = tf;
    if (ChartParts* p = m_activePane ? m_activePane : pane(0))
        p->setTimeframe(tf);
}

void ChartGridPanel::applyTimeframeToAll(const QString& tf) {
    if (tf.isEmpty())
        return;
    m_timeframe = tf;
    for (ChartParts* p : m_panes) {
        // The flag covers only the pane's own setTimeframe and is down again before the panel's
        // request goes out. Each pane thus yields one request here, whether or not the chart
        // raised its own.
        m_askingAll = true;
        p->setTimeframe(tf);
        m_askingAll = false;
        emit historyRequested(p->symbol(), tf);
    }
}

void ChartGridPanel::setChartTheme(const ChartTheme& theme) {
    // Kept for panes a later template makes, which get it through giveTheme in makePane.
    m_theme = theme;
    for (ChartParts* p : m_panes)
        giveTheme(p);
}

void ChartGridPanel::onDisplayClockChanged() {
    for (ChartParts* p : m_panes)
        p->onDisplayClockChanged();
}

void ChartGridPanel::noteOlderHistoryResult(const QString& symbol, const QString& timeframe, int count) {
    // Two panes on the same symbol and timeframe both take the result, whichever of them asked.
    // The symbol is compared without regard to case, the timeframe exactly.
    for (ChartParts* p : m_panes)
        if (p->symbol().compare(symbol, Qt::CaseInsensitive) == 0 && p->timeframe() == timeframe)
            p->series().noteOlderHistoryResult(count);
}

void ChartGridPanel::onLiveTrades(const TradeTickList& trades) {
    for (ChartParts* p : m_panes)
        p->setLastTrades(trades);
}

} // namespace quorvane
