/*
 * Shows one receipt from the service as a card: a dated header, a quoted line, an optional chart
 * and a chip that plays the line. Construction starts the request; the reply is parsed into a
 * Receipt, and onReceiptReply stores it, sets the flags that painting and clicks depend on, and
 * starts the chart request and the one-time autoplay. Audio is fetched only when play() first
 * needs it, is saved in the cache folder and then played from that file. The paint code and the
 * mouse handlers share playChipRect, so the chip reacts where it is drawn.
 */
#include "voicedesk/VeylorYesterdayCard.h"
#include "services/SharedNetworkAccess.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

#include "core/Logging.h"
#include "core/MonoFont.h"
#include "core/StoredFile.h"
#include "core/Theme.h"
#include "core/AsciiDigits.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

// A field of the wrong JSON type reads as empty, the same as a missing one.
QString vyText(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// A service path becomes an address only when it is absolute on the service: "/..." and no
// scheme or host of its own, so the card never fetches from anywhere the service did not say.
QString vyAddress(const QString& base, const QString& path) {
    // A path starting with "//" would name a host of its own in a URL, so it is refused although
    // it begins with a slash. An empty result means there is no such resource, and the callers
    // skip the fetch.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return QString();
    return base + path;
}

} // namespace

VeylorYesterdayCard::VeylorYesterdayCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("veylorYesterdayCard"));
    setMinimumHeight(150);
    // Without tracking, move events arrive only while a button is held, and the chip would get no
    // hover state.
    setMouseTracking(true);
    net = new OutsideNetworkAccess(this);
    refresh();
}

QString VeylorYesterdayCard::baseUrl() { return serviceBaseUrl(); }

// Cuts the locale to its two-letter language, the key used for the receipt's "lines" and for the
// date format: "pt-BR" becomes "pt", and an empty locale becomes "en".
QString VeylorYesterdayCard::ravozivLanguage() {
    const QString code = currentLocale().trimmed().toLower();
    if (code.isEmpty())
        return QStringLiteral("en");
    return code.size() <= 2 ? code : code.left(2);
}

// The date comes from the service and becomes a file name, so it must have the right shape and be
// a real day: 2025-02-30 fits the pattern but is turned down by QDate. An empty result makes
// play() give up.
QString VeylorYesterdayCard::cachePathFor(const QString& date) {
    static const QRegularExpression kIso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!kIso.match(date).hasMatch() || !QDate::fromString(date, Qt::ISODate).isValid())
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/veylor-yesterday/") + date +
           QStringLiteral(".mp3");
}

// One request at a time: a call while one is running is dropped, not queued. onReceiptReply clears
// the flag for success and failure alike.
void VeylorYesterdayCard::refresh() {
    if (requestInFlight)
        return;
    requestInFlight = true;
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("/live/veylor/today")));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QuorvaneRavoziv/VeylorYesterday"));
    request.setTransferTimeout(8000);
    const QString language = ravozivLanguage();
    const QString base = baseUrl();
    // The parser captures copies of the language and the base and no card pointer, so it touches
    // no widget state; only the second callback changes the card.
    replyreader::readParsed(
        net->get(request), ReplyKind::ServiceDocument, this,
        [language, base](const QByteArray& body) { return parseReceipt(body, language, base); },
        [this](const ReplyEnd& end, const Receipt& parsed) { onReceiptReply(end, parsed); });
}

// Broken JSON or a missing "receipt" object falls through to an empty Receipt, which the card
// shows as no receipt.
VeylorYesterdayCard::Receipt VeylorYesterdayCard::parseReceipt(const QByteArray& body, const QString& language,
                                                               const QString& base) {
    Receipt r;
    const QJsonObject receipt = QJsonDocument::fromJson(body).object().value(QStringLiteral("receipt")).toObject();
    if (receipt.isEmpty())
        return r;
    r.date = vyText(receipt.value(QStringLiteral("date")));
    r.symbol = vyText(receipt.value(QStringLiteral("symbol")));
    r.wall = vyText(receipt.value(QStringLiteral("wall")));
    const QJsonValue price = receipt.value(QStringLiteral("price"));
    // A missing, non-numeric or non-finite price becomes 0, so the painter can format it without a
    // check.
    r.price = price.isDouble() && std::isfinite(price.toDouble()) ? price.toDouble() : 0.0;
    r.time = vyText(receipt.value(QStringLiteral("time_et")));
    r.held = receipt.value(QStringLiteral("held")).toBool(false);
    // The desk's language comes first, then the receipt's general "line", which may be in another
    // language.
    r.line = vyText(receipt.value(QStringLiteral("lines")).toObject().value(language));
    if (r.line.isEmpty())
        r.line = vyText(receipt.value(QStringLiteral("line")));
    r.audioUrl = vyAddress(base, vyText(receipt.value(QStringLiteral("audio"))));
    r.chartUrl = vyAddress(base, vyText(receipt.value(QStringLiteral("chart"))));
    return r;
}

// A failed request also replaces the receipt, so the card then says there is none instead of
// keeping an old one on show.
void VeylorYesterdayCard::onReceiptReply(const ReplyEnd& end, const Receipt& parsed) {
    requestInFlight = false;
    Receipt next;
    if (!end.ok())
        logFormatted(LogLevel::Info, "veylor-yesterday: receipt not fetched ({})", end.errorText.toStdString());
    else
        next = parsed;
    receipt = next;
    // Only the date and the line are required. A receipt without chart or audio still counts as
    // complete: the card is drawn without the picture, and play() returns at once.
    complete = !receipt.date.isEmpty() && !receipt.line.isEmpty();
    noReceipt = !complete;
    update();
    if (complete) {
        fetchChart();
        maybeAutoplayOnce();
    }
}

void VeylorYesterdayCard::fetchChart() {
    if (receipt.chartUrl.isEmpty())
        return;
    QNetworkRequest request{QUrl(receipt.chartUrl)};
    request.setTransferTimeout(8000);
    // The picture is decoded on the reader's pool.
    replyreader::readParsed(
        net->get(request), ReplyKind::Image, this,
        [](const QByteArray& body) {
            QImage image;
            image.loadFromData(body);
            return image;
        },
        [this](const ReplyEnd& end, const QImage& image) {
            // The card stands without its chart, so a failed fetch or an undecodable picture is
            // dropped without a log entry.
            if (!end.ok() || image.isNull())
                return;
            chart = image;
            update();
        });
}

// Plays the line unasked once per settings store, not once per day or per start.
void VeylorYesterdayCard::maybeAutoplayOnce() {
    QSettings settings;
    if (settings.value(QStringLiteral("veylor/yesterday_autoplayed"), false).toBool())
        return;
    // Set before the timer starts, so the one chance is spent even if the card is hidden or closed
    // when the twelve seconds are over.
    settings.setValue(QStringLiteral("veylor/yesterday_autoplayed"), true);
    QTimer::singleShot(12000, this, [this] {
        if (complete && isVisible())
            play();
    });
}

// Works in two passes: with no cached file it starts the download and returns, and the download's
// callback calls it again to play. A click during the download does nothing.
void VeylorYesterdayCard::play() {
    if (receipt.audioUrl.isEmpty() || audioInFlight)
        return;
    // The file is looked for on each play because a cache folder can be emptied while the program
    // runs.
    if (cachedAudio.isEmpty() || !QFileInfo::exists(cachedAudio)) {
        const QString path = cachePathFor(receipt.date);
        if (path.isEmpty())
            return;
        audioInFlight = true;
        QNetworkRequest request{QUrl(receipt.audioUrl)};
        request.setTransferTimeout(15000);
        replyreader::read(
            net->get(request), ReplyKind::Download, this,
            [this, path](const ReplyEnd& end) {
                // Cleared before any of the early returns, so a click after a failed download can
                // try again.
                audioInFlight = false;
                if (!end.ok()) {
                    logFormatted(LogLevel::Info, "veylor-yesterday: audio not fetched ({})",
                                 end.errorText.toStdString());
                    return;
                }
                QDir().mkpath(QFileInfo(path).absolutePath());
                // QSaveFile writes to a temporary file and puts it in place on commit, so a write
                // that breaks off leaves no partial clip under the final name.
                QSaveFile file(path);
                // A write this large goes straight to the disk: a full disk cuts it short with
                // no error set, and only the count tells.
                if (!file.open(QIODevice::WriteOnly) || file.write(end.body) != end.body.size() ||
                    !commitWhole(file))
                    return;
                cachedAudio = path;
                // The path is now set and the file exists, so this second call goes straight to
                // playback.
                play();
            },
            // A spoken line of a few seconds; anything near this is not one.
            ReplyBounds{qint64(16) << 20});
        return;
    }
    // The chip shows its playing label only if the engine accepted the file.
    playing = SoundEngine::instance().auditionFile(cachedAudio, 1.0f, QString());
    update();
    // The label returns after a fixed 25 seconds, not at a signal from the player.
    QTimer::singleShot(25000, this, [this] {
        playing = false;
        update();
    });
}

// Sized from the current label, so it changes with the playing state and the language. The extra
// 34 pixels hold the play mark and the padding: a label 50 wide gives a chip of 84, of which the
// painter leaves 52 for the text.
QRect VeylorYesterdayCard::playChipRect() const {
    const QFontMetrics metrics(uiFont(9, QFont::DemiBold));
    const int advance = metrics.horizontalAdvance(playing ? tr_("Playing") : tr_("Play her line"));
    // A right-to-left desk finds the chip where its reading starts, at the right.
    return dense::mirroredBox(QRect(14, height() - 40, advance + 34, 26), width(), isRightToLeft());
}

void VeylorYesterdayCard::mousePressEvent(QMouseEvent* event) {
    // Clicks outside the chip, with other buttons or without a complete receipt go on to QWidget's
    // own handling.
    if (event->button() == Qt::LeftButton && complete && playChipRect().contains(event->position().toPoint())) {
        play();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VeylorYesterdayCard::mouseMoveEvent(QMouseEvent* event) {
    const bool hover = complete && playChipRect().contains(event->position().toPoint());
    // Cursor and repaint are touched only when the hover state changes, not on every move.
    if (hover != chipHovered) {
        chipHovered = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

// No move event follows once the pointer has left the card, so the hover state has to be cleared
// here.
void VeylorYesterdayCard::leaveEvent(QEvent* event) {
    if (chipHovered) {
        chipHovered = false;
        setCursor(Qt::ArrowCursor);
        update();
    }
    QWidget::leaveEvent(event);
}

void VeylorYesterdayCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int W = width(), H = height();
    p.fillRect(rect(), kBgCard);
    // Laid out left to right once; a right-to-left desk reads the card from the right: the header
    // and her line from the right edge, the chart at the left, the chip at the right and its
    // detail beside it, each " · " piece of a line kept in its own order.
    const bool rtl = isRightToLeft();
    p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Boxes are written in left-to-right coordinates and pass through this on their way to the
    // painter; on a left-to-right desk they are meant to stay as they are.
    const auto placed = [&](const QRect& box) { return dense::mirroredBox(box, W, rtl); };
    // AlignAbsolute stops Qt from swapping left and right itself under a right-to-left layout
    // direction, which would undo the choice made here.
    const int fromStart = int(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    const auto line = [rtl](const QString& text) { return rtl ? dense::isolatedPieces(text) : text; };

    const QString language = ravozivLanguage();
    QString header = tr_("Yesterday, in her voice");
    if (complete) {
        const QDate date = QDate::fromString(receipt.date, Qt::ISODate);
        // The language's own date words, its figures in ASCII digits as every number on screen.
        const QString when =
            date.isValid() ? asciiDigits(QLocale(language).toString(date, QLocale::LongFormat)) : receipt.date;
        header = QStringLiteral("VEYLOR · %1 · %2 · %3 ET").arg(when, receipt.symbol, receipt.time);
    }
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // Drawing at a point cannot align to the right edge, so this branch uses a box. Its top is the
    // baseline 24 less the ascent, which puts the text on the same baseline as the other branch.
    if (rtl) {
        const QFontMetrics metrics(p.font());
        p.drawText(QRect(14, 24 - metrics.ascent(), W - 28, metrics.height()), fromStart | Qt::AlignTop,
                   line(header.toUpper()));
    } else {
        p.drawText(QPointF(14, 24), header.toUpper());
    }

    // Last pixel column open to text. Boxes built from two corner points include both corners, so
    // W - 15 leaves a margin of 14, the same as at the start.
    int right = W - 15;
    // Cards 520 wide or less drop the chart so the text keeps its room. At W = 600 a chart of 800
    // by 400 is drawn 200 by 100 if the height allows, and the text ends at 371, which leaves 14
    // pixels before the picture.
    if (!chart.isNull() && W > 520) {
        const int w = std::min(W / 3, 300);
        const int h = std::min(H - 28, int(std::lround(double(w) * chart.height() / chart.width())));
        const QRect thumb = placed(QRect(W - 14 - w, 14, w, h));
        p.drawImage(thumb, chart.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.setPen(QPen(kBgInput, 1));
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so it is shrunk to stay on the picture.
        p.drawRect(thumb.adjusted(0, 0, -1, -1));
        right = W - 14 - w - 15;
    }

    // Without a complete receipt the chip is not drawn, and the mouse handlers test the same flag,
    // so no hidden button answers a click.
    if (!complete) {
        p.setFont(uiFont(10));
        p.setPen(kTextMuted);
        p.drawText(placed(QRect(QPoint(14, 38), QPoint(right, 77))), fromStart | Qt::AlignTop | Qt::TextWordWrap,
                   requestInFlight ? tr_("Fetching yesterday's receipt…") : tr_("No receipt for yesterday."));
        return;
    }

    QFont lineFont = uiFont(12);
    QStringList families = lineFont.families();
    // Chinese and Japanese share code points whose shapes differ, so the language's own fonts go
    // ahead of the interface font instead of leaving the choice to font fallback.
    if (language == QLatin1String("zh"))
        families = QStringList{"Microsoft YaHei UI", "Microsoft YaHei", "SimSun"} + families;
    else if (language == QLatin1String("ja"))
        families = QStringList{"Yu Gothic UI", "Yu Gothic", "Meiryo UI", "MS UI Gothic"} + families;
    else if (language == QLatin1String("ko"))
        families = QStringList{"Malgun Gothic"} + families;
    else if (language == QLatin1String("ar"))
        families = QStringList{"Segoe UI"} + families;
    // These go at the end of the list and serve only for characters that the families before them
    // lack.
    if (language == QLatin1String("zh") || language == QLatin1String("ja") || language == QLatin1String("ko"))
        families << "Microsoft YaHei UI" << "Microsoft YaHei" << "Yu Gothic UI" << "Malgun Gothic" << "Microsoft JhengHei UI";
    lineFont.setFamilies(families);
    p.setFont(lineFont);
    p.setPen(kTextPrimary);
    // Her line reads in its own direction (it may be English on any desk), its quotes around it.
    const QString quoted = QStringLiteral("“%1”").arg(receipt.line);
    // The box ends at H - 51 and the chip starts at H - 40, which leaves ten pixels between the
    // line and the chip.
    p.drawText(placed(QRect(QPoint(14, 38), QPoint(right, H - 51))), fromStart | Qt::AlignTop | Qt::TextWordWrap,
               rtl ? QChar(0x2068) + quoted + QChar(0x2069) : quoted);

    // Already mirrored for a right-to-left desk, unlike the other boxes here, so it is painted as
    // it comes.
    const QRect chip = playChipRect();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(chip), 3, 3);
    p.fillPath(rounded, chipHovered ? kAccentLift : kSpark);
    // The play mark stands first in the chip as the desk reads it, pointing as a player's does.
    const int x = rtl ? chip.right() - 16 : chip.left(), m = (chip.top() + chip.bottom()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(2, 2, 2));
    const QPointF triangle[3] = {QPointF(x + 8, m - 5), QPointF(x + 16, m), QPointF(x + 8, m + 5)};
    p.drawPolygon(triangle, 3);
    p.setFont(uiFont(9, QFont::DemiBold));
    p.setPen(QColor(2, 2, 2));
    // Mirroring a second time brings the chip back to left-to-right coordinates, where the boxes
    // for its label and for the detail beside it are worked out before being placed like the rest.
    const QRect ltrChip = placed(chip);
    p.drawText(placed(QRect(QPoint(ltrChip.left() + 24, ltrChip.top()), QPoint(ltrChip.right() - 8, ltrChip.bottom()))),
               fromStart | Qt::AlignVCenter, playing ? tr_("Playing") : tr_("Play her line"));

    p.setFont(monoFont(8.5, false));
    // The colour repeats the last word of the detail: a wall that held is in the quieter text
    // colour, one that broke in the accent.
    p.setPen(receipt.held ? kTextSecondary : kAccent);
    // The symbol and the price keep their own order among the words: "ES", the wall, "6500.00".
    const QString detail = QStringLiteral("%1 %2 %3 · %4")
                               .arg(numtext::leftToRight(receipt.symbol),
                                    receipt.wall == QLatin1String("put") ? tr_("put wall") : tr_("call wall"),
                                    numtext::leftToRight(numtext::number(receipt.price, 'f', 2)),
                                    receipt.held ? tr_("held") : tr_("broke"));
    // Starts 12 pixels past the chip and stops at the same edge as the text above, so it stays
    // clear of the chart.
    p.drawText(placed(QRect(QPoint(ltrChip.right() + 12, ltrChip.top()), QPoint(right, ltrChip.bottom()))),
               fromStart | Qt::AlignVCenter, detail);
}

} // namespace quorvane
