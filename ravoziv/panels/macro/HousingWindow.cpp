// The housing dashboard; see HousingWindow.h. It keeps no cached picture: every repaint paints it
// all.
#include "panels/macro/HousingWindow.h"

#include <optional>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/macro/macro.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace housing_paint {

// Indexed by the number sectionOf returns, so the order here, the returns there and the
// three-entry loops and scales in paintEvent have to change together. QT_TR_NOOP only marks the
// words for translation; the strings stay English here.
const char* const kSectionCaptions[] = {QT_TR_NOOP("FINANCING"), QT_TR_NOOP("HOME PRICES"), QT_TR_NOOP("SUPPLY")};

} // namespace housing_paint

// The signals are connected before the first fetch, so its answer or failure can't be missed.
// After that the one-second timer drives everything: tick repaints each second and asks again
// through refresh. The fetcher and the timer are children of the widget and go with it.
HousingWindow::HousingWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_tickTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }), m_status(feed::connectingText(true)) {
    setMinimumSize(360, 280);
    // Qt no longer clears the background before a paint, so paintEvent must fill the whole
    // rectangle itself or old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &HousingWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &HousingWindow::onFetchFailed);
    connect(m_tickTimer, &QTimer::timeout, this, &HousingWindow::tick);
    m_tickTimer->start(1000);
    m_fetcher->fetch(QString::fromLatin1(kPath), 9000);
}

// Works on the service's own label, before translation, and is case-sensitive. The first match
// wins: "Mortgage Price" goes to 0, not 1. A label that matches nothing lands in 2, so every
// metric has a section and the result is a valid index into the captions and scales.
int HousingWindow::sectionOf(const QString& label) {
    if (label.contains(QLatin1String("Mortgage")) || label.contains(QLatin1String("Spread")))
        return 0;
    if (label.contains(QLatin1String("Price")) || label.contains(QLatin1String("Index")))
        return 1;
    return 2;
}

// Reads the leading figure of a change text and ignores what follows it: "-0.3%" gives -0.3 and
// "+1,234.5 k" gives 1234.5. Text with no digits after the optional sign, such as "n/a" or "+",
// gives nothing, which paintEvent shows as a row without a bar.
std::optional<double> HousingWindow::changeNumberOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-') ? 1 : 0;
    QString run;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit()) {
            run.append(c);
        } else if (c == QLatin1Char('.') && !dot) {
            dot = true;
            // A comma counts as a separator only before the point and with exactly three digits
            // after it. "1,23" and "1,2345" therefore both stop at the comma and read as 1. The
            // size check comes first so the look-ahead stays inside the text.
            run.append(c);
        } else if (c == QLatin1Char(',') && !dot && !run.isEmpty() && run.back().isDigit() && i + 3 < t.size() &&
                   t.at(i + 1).isDigit() && t.at(i + 2).isDigit() && t.at(i + 3).isDigit() &&
                   (i + 4 >= t.size() || !t.at(i + 4).isDigit())) {
            // A thousands separator ("1,234"): the figure goes on past it.
            continue;
        } else {
            break;
        }
    }
    if (run.isEmpty())
        return std::nullopt;
    // A run can hold a point and no digit ("."), which passes the empty test and is turned away by
    // the conversion.
    bool ok = false;
    const double value = (t.front() == QLatin1Char('-') ? QLatin1Char('-') + run : run).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void HousingWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// The counter runs from 0 to kTicksPerFetch - 1, so the fetch falls on every kTicksPerFetch-th
// tick. The repaint happens on each tick, which keeps the age in the header moving between
// replies. A call to refresh from elsewhere leaves the counter as it is.
void HousingWindow::tick() {
    if (m_ticks >= kTicksPerFetch - 1) {
        m_ticks = 0;
        refresh();
    } else {
        ++m_ticks;
    }
    update();
}

// A readable reply replaces the whole list, even with an empty one when "metrics" is missing. An
// unreadable one takes the failure path and leaves the rows and their time untouched.
void HousingWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // A time past what milliseconds since the epoch can hold is no time at all.
    const double asOf = root->value(QLatin1String("as_of_ms")).toDouble();
    m_asOfMs = std::isfinite(asOf) && std::fabs(asOf) < 9.0e15 ? int64_t(asOf) : 0;
    const int64_t now = fixedOrWallNowMs();
    QList<Metric> metrics;
    for (const QJsonValue& v : root->value(QLatin1String("metrics")).toArray()) {
        const QJsonObject o = v.toObject();
        Metric m;
        m.label = o.value(QLatin1String("label")).toString();
        // The label picks the section and is the key the flashes are remembered under, so an entry
        // without one is dropped.
        if (m.label.isEmpty())
            continue;
        m.value = o.value(QLatin1String("value")).toString();
        m.change = o.value(QLatin1String("change")).toString();
        m.dir = o.value(QLatin1String("dir")).toString();
        if (const auto number = changeNumberOf(m.change)) {
            m.changeNumber = *number;
            m.changeValid = true;
        }
        // An empty value replaces the one remembered without a flash, so its return flashes.
        m_flashes.noteChanged(m.label, m.value, m.dir == QLatin1String("down") ? -1 : 1, now, !m.value.isEmpty());
        metrics.append(m);
    }
    m_metrics = metrics;
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_status = feed::replyStatus(!m_metrics.isEmpty());
    update();
}

// The rows last received stay on screen; only the status changes, and it is told whether there are
// rows to show.
void HousingWindow::onFetchFailed(const QString& error) {
    m_status = feed::failureStatus(!m_metrics.isEmpty(), error, feed::Separator::Hyphen);
    update();
}

void HousingWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width();
    const int H = height();
    const int R = W - 1;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect(), kBg);
    const int64_t now = fixedOrWallNowMs();

    const int J = macro::paintListHeader(p, W, H, QStringLiteral("HOUSING DASHBOARD"), m_status, !m_metrics.isEmpty(),
                                         m_asOfMs > 0 ? std::optional<int64_t>(now - m_asOfMs) : std::nullopt,
                                         QString(), QStringLiteral("Awaiting housing data..."));
    // A negative result means there is no room or need for rows, so nothing more is painted, the
    // footer included.
    if (J < 0)
        return;

    // The largest absolute change in each section sets the full length of its bars: with 0.5 and
    // -0.25 in one section the bars reach 1.0 and -0.5. The tiny starting value keeps the division
    // below from being by zero when all changes are 0.
    double scale[3] = {1e-6, 1e-6, 1e-6};
    for (const Metric& m : m_metrics)
        if (m.changeValid)
            scale[sectionOf(m.label)] = std::max(scale[sectionOf(m.label)], std::fabs(m.changeNumber));

    const QFont base = p.font();
    const QFont labelFont = macro::sized(base, 400, 8.5);
    const QFont changeFont = macro::sized(base, 400, 7.5);
    const QFont valueFont = macro::sized(base, 700, 9.5);
    // The columns are placed left to right once; an Arabic desk reads them from the right, each
    // change bar turned with the row. The boxes are placed already, so a figure keeps its sign
    // before it ("+0.3%").
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) {
        return side.box(QRect(QPoint(x1, y1), QPoint(x2, y2)));
    };
    const Qt::LayoutDirection desk = p.layoutDirection();
    int y = J + 4;
    int painted = 0;
    bool full = false;
    for (int section = 0; section < 3 && !full; ++section) {
        bool any = false;
        for (const Metric& m : m_metrics)
            any = any || sectionOf(m.label) == section;
        if (!any)
            continue;
        // The bottom 17 pixels are kept for the footer. A section starts only with 34 pixels left
        // above them, so a banner isn't left without a row; at a height of 280 that means y of at
        // most 229.
        if (y + 34 > H - 17)
            break;
        y = dense::sectionBanner(p, 10, y, W - 20, QLatin1String(housing_paint::kSectionCaptions[section]), 15);
        for (const Metric& m : m_metrics) {
            if (sectionOf(m.label) != section)
                continue;
            if (y + 17 > H - 17) {
                full = true;
                break;
            }
            const QRect row = cell(10, y, R - 10, y + 16);
            const int64_t end = m_flashes.endMs(m.label);
            if (end > now) {
                const int direction = m_flashes.direction(m.label);
                // The flash fades over its last 400 ms: 100 ms before its end the strength is
                // 0.25, and earlier than 400 ms it is held at 1.
                dense::zebraRow(p, row, painted, std::clamp(double(end - now) / 400.0, 0.0, 1.0),
                                direction != 0 ? direction : 1);
            } else {
                dense::zebraRow(p, row, painted, 0.0, 0);
            }
            p.setFont(labelFont);
            p.setPen(kTextMuted);
            // A long name ("Case-Shiller Index (20-city)") is set smaller, then elided, in a
            // narrow dock, never cut at the change column.
            dense::fittedCaption(p, cell(14, y, R - 204, y + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                                 trShown(m.label));
            if (m.changeValid)
                side.paintTurned(p, QRect(QPoint(R - 199, y + 3), QPoint(R - 110, y + 13)), [&](const QRect& bar) {
                    // A "flat" direction centres the bar whatever the number says. Otherwise the
                    // bar follows the sign of the change text, while the value's colour below
                    // follows the direction field.
                    dense::divergingBar(
                        p, bar,
                        m.dir == QLatin1String("flat") ? 0.0 : std::clamp(m.changeNumber / scale[section], -1.0, 1.0));
                });
            p.setLayoutDirection(Qt::LeftToRight);
            p.setFont(changeFont);
            p.setPen(m.change.isEmpty() ? kTextDimmed : kTextPrimary);
            p.drawText(cell(R - 199, y, R - 110, y + 16), Qt::AlignCenter,
                       m.change.isEmpty() ? QStringLiteral("-") : m.change);
            p.setFont(valueFont);
            p.setPen(macro::directionColour(m.dir, !m.value.isEmpty()));
            p.drawText(cell(R - 105, y, R - 14, y + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       m.value.isEmpty() ? QStringLiteral("-") : m.value);
            // Put back before the next row, whose label is laid out in the desk's own direction.
            p.setLayoutDirection(desk);
            y += 17;
            // Counted across sections, so the row striping carries on past a banner.
            ++painted;
        }
        y += 4;
    }
    dense::legendFooter(p, rect(), QStringLiteral("mortgage rates - home-price index - housing supply"),
                        {{QStringLiteral("rose"), kLong}, {QStringLiteral("fell"), kShort}}, false);
}

} // namespace quorvane
