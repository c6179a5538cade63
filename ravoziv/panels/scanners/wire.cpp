#include "panels/scanners/wire.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "market/NewYorkClock.h"
#include "render/dense.h"

namespace quorvane::wire {

QFont font(const QFont& base, double pointSize, int weight, double spacing) {
    QFont f = base;
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Weight(weight));
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

QFont baseFont() { return uiFont(9); }

QRect box(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

QString dash() { return QStringLiteral("\u2014"); }

std::optional<ServiceStamp> serviceStamp(const QString& sent, int64_t nowMs) {
    const QString text = sent.trimmed();
    static const QRegularExpression bare(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    if (const QRegularExpressionMatch m = bare.match(text); m.hasMatch()) {
        const bool seconds = m.hasCaptured(3);
        const QTime at(m.captured(1).toInt(), m.captured(2).toInt(), seconds ? m.captured(3).toInt() : 0);
        if (!at.isValid())
            return std::nullopt;
        return ServiceStamp{newYorkMs(newYorkDate(nowMs), at), seconds, true};
    }
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t < 0)
        return std::nullopt;
    const QString clock = text.mid(t + 1);
    const bool zoned = clock.endsWith(QLatin1Char('Z')) || clock.contains(QLatin1Char('+')) ||
                       clock.contains(QLatin1Char('-'));
    const QDateTime read = QDateTime::fromString(text, Qt::ISODate);
    // A stamp that names a zone Qt cannot place ("+25:00") is no New York wall time either.
    if (!read.isValid() || zoned == (read.timeSpec() == Qt::LocalTime))
        return std::nullopt;
    return ServiceStamp{zoned ? read.toMSecsSinceEpoch() : newYorkMs(read.date(), read.time()), false, false};
}

std::optional<QString> shownServiceClock(const QString& sent, int64_t nowMs) {
    const std::optional<ServiceStamp> stamp = serviceStamp(sent, nowMs);
    if (!stamp)
        return std::nullopt;
    return displayDateTime(QDateTime::fromMSecsSinceEpoch(stamp->utcMs, QTimeZone::utc()))
        .toString(stamp->seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString serviceClockOrWord(const QString& sent, int64_t nowMs) {
    if (sent.isEmpty())
        return sent;
    if (std::optional<QString> shown = shownServiceClock(sent, nowMs))
        return *shown;
    const bool figure = std::any_of(sent.begin(), sent.end(), [](QChar c) { return c.isDigit(); });
    return figure ? dash() : sent;
}

QColor statusColour(const QString& status) { return status == QLatin1String("LIVE") ? kLedLive : kTextMuted; }

void header(QPainter& p, const QRect& panel, const QString& title, const QString& status, const QColor& statusColour,
            const HeaderLook& look) {
    const int W = panel.width();
    // A right-to-left desk reads the band from the right: the title there, the status at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.fillRect(panel, kBgCard);
    p.fillRect(QRect(0, 0, W, look.bandHeight), kBgInput);
    const QFont base = baseFont();
    // Where the two do not fit side by side (a narrow column, a long language) the title gives
    // way to the status's word, which says what the panel's data is doing.
    dense::titleWithStatus(p, side, box(10, 0, W - look.statusPad - 1, look.bandHeight - 1),
                           {title, font(base, 10, 700, 108), kAccent, trStatus(status),
                            font(base, look.statusPoint, 400), statusColour});
}

QRect rowBand(int index, int width) {
    const int top = kFirstRowTop + kRowStep * index;
    return box(10, top, width - 11, top + kRowStep - 1);
}

bool rowFits(int index, int height) { return kFirstRowTop + kRowStep * index + kRowStep - 1 <= height - 1; }

namespace {

// A head as it stands where it fits its column; one longer in the trader's language is set
// smaller, then cut, never run into the next column.
void fittedHead(QPainter& p, const QRect& column, const QString& text, Qt::Alignment align) {
    p.setFont(font(baseFont(), 8, 700));
    p.setPen(kColHeaderAmber);
    if (p.fontMetrics().horizontalAdvance(text) <= column.width())
        p.drawText(column, int(align), text);
    else
        dense::fittedCaption(p, column, align, text);
}

} // namespace

void heading(QPainter& p, int left, int right, const QString& text, Qt::Alignment align) {
    fittedHead(p, box(left, kHeadingTop, right, kHeadingBottom), text, align | Qt::AlignVCenter);
}

void heading(QPainter& p, const dense::TableSpan& side, int left, int right, const QString& text, Qt::Alignment align) {
    fittedHead(p, side.box(box(left, kHeadingTop, right, kHeadingBottom)), text, side.align(align | Qt::AlignVCenter));
}

void rule(QPainter& p, int y, int width) { p.fillRect(box(10, y, width - 10, y), kBorder); }

void zebra(QPainter& p, const QRect& band, int index) {
    if (index % 2 == 0)
        p.fillRect(band, kZebra);
}

void cell(QPainter& p, const QRect& c, const QString& text, const QColor& colour, const QFont& f, Qt::Alignment align,
          int elideWidth) {
    p.setFont(f);
    p.setPen(colour);
    QString shown = text.isEmpty() ? dash() : text;
    if (elideWidth >= 0)
        shown = QFontMetrics(f).elidedText(shown, Qt::ElideRight, elideWidth);
    // A figure wider than its cell ("+1e308%" in a 40 px column) is set smaller or shown
    // missing, never run into the next column or cut by it.
    const bool figure = std::any_of(shown.cbegin(), shown.cend(), [](QChar ch) { return ch.isDigit(); });
    if (elideWidth < 0 && figure && QFontMetrics(f).horizontalAdvance(shown) > c.width()) {
        dense::fittedFigure(p, c, align | Qt::AlignVCenter, shown);
        return;
    }
    p.drawText(c, align | Qt::AlignVCenter, shown);
}

void cell(QPainter& p, const dense::TableSpan& side, const QRect& c, const QString& text, const QColor& colour,
          const QFont& f, Qt::Alignment align, int elideWidth) {
    const Qt::LayoutDirection desk = p.layoutDirection();
    if (!text.isRightToLeft())
        p.setLayoutDirection(Qt::LeftToRight);
    cell(p, side.box(c), text, colour, f, side.align(align), elideWidth);
    p.setLayoutDirection(desk);
}

QString shownNote(const QString& english) {
    if (english.isEmpty())
        return english;
    // A feed's failure status ("OFFLINE — timeout") translates by its head and tail.
    return dense::noteTranslation(english);
}

QString shownServiceWord(const QString& sent, std::span<const SensedWord> words) {
    for (const SensedWord& w : words)
        if (sent == QLatin1String(w.word))
            return trSense(sent, QString::fromLatin1(w.senseKey));
    return trServiceSentence(sent);
}

void centredText(QPainter& p, const QRect& area, const QString& text, double pointSize, bool wrap) {
    p.setFont(font(baseFont(), pointSize, 400));
    p.setPen(kTextMuted);
    p.drawText(area, Qt::AlignCenter | (wrap ? Qt::TextWordWrap : 0), shownNote(text));
}

namespace {

// The filter's choices are written in the desk's language when the bar is built; a language
// switch repaints every window, and the box writes its choices again from their English before
// it paints, keeping the one chosen.
class ChoicesInTheDesksLanguage : public QObject {
public:
    ChoicesInTheDesksLanguage(QComboBox* box, QStringList english)
        : QObject(box), m_english(std::move(english)), m_locale(currentLocale()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_locale != currentLocale()) {
            m_locale = currentLocale();
            auto* box = static_cast<QComboBox*>(watched);
            for (int i = 0; i < box->count() && i < m_english.size(); ++i)
                box->setItemText(i, tr_(m_english.at(i)));
        }
        return false;
    }

private:
    QStringList m_english;
    QString m_locale;
};

} // namespace

QComboBox* filterBar(QWidget* panel, const QString& sheet, const QStringList& items, int comboWidth) {
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(panel);
    bar->setFixedHeight(28);
    bar->setStyleSheet(sheet);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("FILTER"), bar));
    auto* box = new QComboBox(bar);
    for (const QString& item : items)
        box->addItem(tr_(item));
    box->installEventFilter(new ChoicesInTheDesksLanguage(box, items));
    if (comboWidth > 0)
        box->setFixedWidth(comboWidth);
    else
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents); // the choices' width in each language
    row->addWidget(box);
    row->addStretch(1);
    column->addWidget(bar);
    auto* rest = new QWidget(panel);
    rest->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(rest, 1);
    return box;
}

} // namespace quorvane::wire
