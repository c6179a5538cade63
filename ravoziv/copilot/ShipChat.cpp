// The co-pilot chat's body and lines; see ShipChat.h.
#include "copilot/ShipChat.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QToolButton>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"

namespace quorvane::shipchat {

namespace {
// Builds the chat panel's widgets and the HTML lines that go into its transcript. The body builder
// creates the transcript, input row and status label under one parent widget and hands back
// pointers to the parts the caller has to drive. It connects no signals, so sending, link clicks
// and the voice switch do nothing until the caller wires them. Colours are read from the palette
// when a widget is styled or a line is made, so existing ones keep their old colours after a theme
// change until they are styled or written again. The font stack is shared by the transcript, the
// input and the status label.
constexpr char kFontStack[] = "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;";
}

QString chatLineHtml(const QString& text, bool fromShip) {
    // A nonzero fixed time, in milliseconds since 1970, replaces the real clock so that the stamps
    // come out the same on each run; 0 means use the current time.
    const qint64 fixed = fixedNowMsRef();
    const QDateTime at = fixed != 0 ? QDateTime::fromMSecsSinceEpoch(fixed) : QDateTime::currentDateTime();
    const QString stamp = displayDateTime(at).toString(QStringLiteral("HH:mm:ss"));
    // The text ends up inside HTML, so characters such as < and & must be escaped here or they
    // would be read as markup and vanish or break the line.
    const QString escaped = text.toHtmlEscaped();
    // The line colours are tuned for the dark card; on the light card the ship's pale grey would
    // all but vanish, so the light look takes the palette's own text colours instead.
    const bool light = currentThemeRef() == Theme::Light;
    const QString stampColour = light ? kTextMuted.name() : QStringLiteral("#3c4640");
    // All four values go into one arg call on purpose: chained calls would scan the text already
    // inserted, and a message containing "%1" would be altered. The same holds for the user's line
    // below, which differs by its leading > and its colour.
    if (fromShip)
        return QStringLiteral("<div style='margin:1px 0;'><span style='color:%1;'>%2</span><span "
                              "style='color:%3;'>  %4</span></div>")
            .arg(stampColour, stamp, light ? kTextPrimary.name() : QStringLiteral("#c8d2cc"), escaped);
    return QStringLiteral("<div style='margin:1px 0;'><span style='color:%1;'>%2</span><span "
                          "style='color:%3;'>  &gt; %4</span></div>")
        .arg(stampColour, stamp, light ? kTextSecondary.name() : QStringLiteral("#5f7a70"), escaped);
}

QString greetingLine() {
    return tr_("Ask me for a read on an instrument, about a panel, or to open something. Try: “how's ES "
               "looking”, “what is a footprint”, or “open the GEX panel”.");
}

// Derives both the label and the colours from the checked state and does not listen for changes,
// so it has to be called again after each toggle. A null button is ignored.
void styleVoiceToggle(QToolButton* toggle) {
    if (!toggle)
        return;
    const bool on = toggle->isChecked();
    toggle->setText(on ? tr_("Voice: on") : tr_("Voice: off"));
    toggle->setStyleSheet(
        on ? QStringLiteral("QToolButton { color:%1; border:1px solid %1; border-radius:0; padding:3px 8px; "
                            "background:%2; }")
                 .arg(kAccent.name(), kBgInput.name())
           : QStringLiteral("QToolButton { color:%1; border:1px solid %2; border-radius:0; padding:3px 8px; "
                            "background:%3; }")
                 .arg(kTextMuted.name(), kBorderStrong.name(), kBgInput.name()));
}

// Each output pointer may be null when the caller has no use for that part. The returned body owns
// all the widgets, so the pointers handed out are valid only while it lives; with a null parent
// the caller owns the body itself.
QWidget* buildShipChatBody(QTextBrowser** transcript, QLineEdit** input, QToolButton** voiceToggle,
                           QLabel** statusLabel, QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("ship-chat-body"));
    // The object name in the selector keeps this background on the body alone; a bare QWidget rule
    // would also reach the child widgets.
    body->setStyleSheet(QStringLiteral("QWidget#ship-chat-body { background:%1; }").arg(kBgCard.name()));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* log = new QTextBrowser(body);
    log->setObjectName(QStringLiteral("ship-chat-transcript"));
    log->setOpenExternalLinks(false);
    // With links left to open, a click would make the browser load the target in place of the
    // transcript. Turned off, a click only emits anchorClicked for the caller to handle.
    log->setOpenLinks(false);
    log->setReadOnly(true);
    log->setFrameShape(QFrame::NoFrame);
    log->setStyleSheet(QStringLiteral("QTextBrowser#ship-chat-transcript { background:%1; color:%2; border:1px solid "
                                      "%3; padding:4px 6px; %4 font-size:10pt; }")
                           .arg(kBgCard.name(), kTextSecondary.name(), kBorder.name(), QLatin1String(kFontStack)));
    // The transcript is the only stretched item in the column, so it takes the spare height while
    // the input row and status keep their own.
    layout->addWidget(log, 2);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* line = new QLineEdit(body);
    line->setPlaceholderText(tr_("Zev ode vaze — e.g. what is a footprint?"));
    line->setClearButtonEnabled(true);
    // Placeholders are filled by number and not by position, so %5, the font stack, may stand
    // before %4, the focus border's accent colour.
    line->setStyleSheet(QStringLiteral("QLineEdit { background:%1; color:%2; border:1px solid %3; border-radius:0; "
                                       "padding:3px 7px; %5 font-size:10pt; }QLineEdit:focus { border:1px solid %4; }")
                            .arg(kBgInput.name(), kTextPrimary.name(), kBorderStrong.name(), kAccent.name(),
                                 QLatin1String(kFontStack)));
    row->addWidget(line, 1);
    auto* send = new QPushButton(tr_("Send"), body);
    send->setObjectName(QStringLiteral("ship-chat-send"));
    send->setCursor(Qt::PointingHandCursor);
    send->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:%2; border:none; border-radius:0; "
                                       "padding:3px 12px; font-weight:bold; }QPushButton:hover { background:%3; }")
                            .arg(kBgInput.name(), kAccent.name(), kBorder.name()));
    row->addWidget(send);
    auto* toggle = new QToolButton(body);
    toggle->setObjectName(QStringLiteral("ship-chat-voice"));
    toggle->setCheckable(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setToolTip(tr_("Speak the ship's replies aloud (off = text only)"));
    toggle->setChecked(livesettings::flag(QStringLiteral("voice/chat_speak"), false));
    // Must follow setChecked, because the styling reads the checked state; the other way round a
    // saved "on" would open with the "off" look.
    styleVoiceToggle(toggle);
    row->addWidget(toggle);
    layout->addLayout(row);

    auto* status = new QLabel(body);
    status->setObjectName(QStringLiteral("ship-chat-status"));
    status->setStyleSheet(
        QStringLiteral("QLabel { color:%1; font-size:9pt; %2 }").arg(kTextMuted.name(), QLatin1String(kFontStack)));
    layout->addWidget(status);

    if (transcript)
        *transcript = log;
    if (input)
        *input = line;
    if (voiceToggle)
        *voiceToggle = toggle;
    if (statusLabel)
        *statusLabel = status;
    return body;
}

} // namespace quorvane::shipchat
