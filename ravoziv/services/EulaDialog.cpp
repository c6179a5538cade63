// The agreement dialog: brand bar, the agreement rendered from its paragraphs, the two boxes
// and the decision. Only acceptance writes anything.
#include "services/EulaDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/workspace.h"

namespace quorvane {

namespace {

// Asks for the license agreement once per version and stores the answer. ensureAccepted returns
// early when the settings already hold a high enough version; otherwise build assembles a modal
// dialog whose text runs from agreementText through buildEulaBodyHtml into the text browser. The
// agree button follows the state of its check box, and agreeing leads to recordAcceptance, which
// stores the version and the crash-report choice together. Object names tie the parts together:
// the style sheet selects widgets by them, and ensureAccepted finds both check boxes by them after
// build has returned.
const char kFallbackText[] =
    "QUORVANE RAVOZIV - END USER LICENSE AGREEMENT\n\nMarket data is informational only - not investment advice. "
    "Trading involves substantial risk of loss.";
// Matched as a plain substring of a paragraph in buildEulaBodyHtml to pick out the contact line;
// it is not used as a link here.
const char kWebDomain[] = "quorvane.com";
// Holds a non-ASCII sign, so build decodes it with fromUtf8; fromLatin1 would turn the sign into
// two characters.
const char kOwnershipNotice[] = "© 2026 Quorvane Trading. All rights reserved.";

const char kTextFamily[] = "'Tahoma','Verdana','Segoe UI','Arial',sans-serif";

// The single arg call at the end puts the font list into every %1 at once. A new rule may reuse %1
// for the font, but any other percent sign followed by a digit would be taken as a place marker
// too. The # selectors match object names set in build, so renaming a widget there silently drops
// its styling.
QString eulaStyleSheet() {
    const QString f = QString::fromLatin1(kTextFamily);
    return QStringLiteral(
               "QDialog{background:#050508;}"
               "QLabel{color:#d4dfe8;background:transparent;}"
               "QFrame#brandBar{background:#0a0a0c;border-bottom:1px solid #1a1a1e;}"
               "QLabel#brandTitle{color:#eef2f6;font-size:17px;font-weight:700;letter-spacing:2px;}"
               "QLabel#brandSub{color:#6b7280;font-size:9.5px;font-weight:600;letter-spacing:3px;}"
               "QLabel#brandVer{color:#5a5f68;font-size:10px;letter-spacing:1px;}"
               "QLabel#docTitle{color:#f2f5f8;font-size:15px;font-weight:600;font-family:%1;}"
               "QLabel#docSub{color:#8b93a0;font-size:12px;font-family:%1;}"
               "QTextBrowser{background:#0a0a0c;color:#c3c9d2;border:1px solid #1e1e25;border-radius:0px;"
               "padding:16px 18px;font-size:12.5px;font-family:%1;selection-background-color:rgba(255,107,53,0.32);"
               "selection-color:#ffffff;}"
               "QScrollBar:vertical{background:transparent;width:11px;margin:6px 3px;}"
               "QScrollBar::handle:vertical{background:#2a2a33;border-radius:0px;min-height:36px;}"
               "QScrollBar::handle:vertical:hover{background:#3c3c48;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
               "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"
               "QLabel#riskStrip{background:rgba(255,170,0,0.07);border:1px solid rgba(255,170,0,0.34);"
               "border-radius:0px;color:#ffcd6b;font-size:11.5px;font-weight:500;padding:9px 13px;font-family:%1;}"
               "QCheckBox{color:#d4dfe8;font-size:12.5px;spacing:11px;font-family:%1;}"
               "QCheckBox::indicator{width:20px;height:20px;border:2px solid #2a2a32;background:#14141a;"
               "border-radius:0px;}"
               "QCheckBox::indicator:hover{border-color:#ff6b35;}"
               "QCheckBox::indicator:checked{background:#ff6b35;border-color:#ff6b35;image:url(:/ui/check.png);}"
               "QCheckBox#optBox{color:#8b93a0;font-size:11.5px;}"
               "QCheckBox#optBox::indicator{width:18px;height:18px;border:2px solid #34343f;background:#0e1014;}"
               "QCheckBox#optBox::indicator:hover{border-color:#6b7280;}"
               "QCheckBox#optBox::indicator:checked{background:#5a5f68;border-color:#5a5f68;"
               "image:url(:/ui/check.png);}"
               "QPushButton#agreeBtn{background:#ff6b35;color:#1a0d05;font-size:13px;font-weight:700;border:none;"
               "border-radius:0px;padding:11px 30px;font-family:%1;}"
               "QPushButton#agreeBtn:hover{background:#ff8a4d;}"
               "QPushButton#agreeBtn:pressed{background:#c75329;}"
               "QPushButton#agreeBtn:disabled{background:#241712;color:#6b5346;}"
               "QPushButton#declineBtn{background:transparent;color:#8b93a0;font-size:12.5px;"
               "border:1px solid #2a2a33;border-radius:0px;padding:11px 22px;font-family:%1;}"
               "QPushButton#declineBtn:hover{color:#d4dfe8;border-color:#3c3c48;background:#0e1014;}"
               "QPushButton#declineBtn:pressed{background:#0a0a0c;}"
               "QLabel#hint{color:#6b7280;font-size:11px;font-family:%1;}"
               "QLabel#footer{color:#51565f;font-size:10px;letter-spacing:0.5px;font-family:%1;}")
        .arg(f);
}

QString euEscape(const QString& text) { return text.toHtmlEscaped(); }

// Matches a numbered capital heading at the start of a paragraph, up to and including its closing
// period. For "2. RISK DISCLOSURE. Trading is" it captures "2. RISK DISCLOSURE."; "2. Risk
// disclosure." does not match, because lower-case letters are outside the class. The expression is
// compiled on first use and shared afterwards.
const QRegularExpression& euHeading() {
    static const QRegularExpression re(QStringLiteral("^(\\d+\\.\\s+[A-Z][A-Z0-9 \\-/]*\\.)"));
    return re;
}

QLabel* euLabel(const QString& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

} // namespace

// A missing or non-numeric value leaves ok false and counts as not accepted. With a current
// version of 5, a stored 4 asks again while 5 or 6 passes, so raising kCurrentVersion is what
// brings the dialog back for everyone who accepted an earlier text.
bool EulaDialog::isAccepted(const QSettings& settings) {
    bool ok = false;
    const int stored = settings.value(QStringLiteral("eula/acceptedVersion")).toInt(&ok);
    return ok && stored >= kCurrentVersion;
}

QString EulaDialog::agreementText() {
    QFile file(QStringLiteral(":/legal/EULA.txt"));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    // The fallback has the same shape as the full text, a title and a blank line before the body,
    // so buildEulaBodyHtml styles it by the same rules.
    return QString::fromUtf8(kFallbackText);
}

// Works in two passes: hard-wrapped lines are first joined into paragraphs, then each paragraph
// gets a style from its position or content. "A\nB\n\nC" becomes the paragraphs "A B" and "C".
// Empty text yields just the outer div.
QString EulaDialog::buildEulaBodyHtml(const QString& text) {
    QStringList paragraphs;
    QString current;
    // Ends the paragraph being gathered. Blank results are dropped, so several empty lines in a
    // row, or a blank line at the top, add no empty paragraph and cannot take the title's place at
    // index 0.
    const auto flush = [&] {
        const QString p = current.trimmed();
        if (!p.isEmpty())
            paragraphs << p;
        current.clear();
    };
    // Empty parts must survive the split, since a blank line is the only thing that separates
    // paragraphs. Trimming each line also removes the carriage return of a Windows line ending,
    // which would otherwise make a blank line look filled.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        const QString t = line.trimmed();
        if (t.isEmpty()) {
            flush();
            continue;
        }
        // A wrapped line break stands for a space; without this the last word of one line would
        // run into the first word of the next.
        if (!current.isEmpty())
            current += QLatin1Char(' ');
        current += t;
    }
    // The last paragraph usually has no blank line after it, so it has to be flushed here or it
    // would be lost.
    flush();

    QString html = QStringLiteral("<div style='color:#c3c9d2;'>");
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QString& raw = paragraphs[i];
        // Escaping comes before any markup is added, so "<" or "&" in the agreement shows as text
        // instead of being read as HTML. The content tests below use the raw text, while what goes
        // into the page is the escaped form.
        const QString escaped = euEscape(raw);
        if (i == 0) {
            html += QStringLiteral("<p style='color:#eaf0f6;font-size:13px;font-weight:700;letter-spacing:0.4px;"
                                   "margin:0 0 2px 0;'>%1</p>")
                        .arg(escaped);
        } else if (raw.startsWith(QLatin1String("Copyright"))) {
            html += QStringLiteral("<p style='color:#6b7280;font-size:11px;margin:0 0 13px 0;'>%1</p>").arg(escaped);
        } else if (raw.contains(QLatin1String(kWebDomain))) {
            html += QStringLiteral("<p style='color:#8b93a0;font-size:11px;margin-top:15px;'>%1</p>").arg(escaped);
        } else if (const QRegularExpressionMatch m = euHeading().match(escaped); m.hasMatch()) {
            // The match ran on the escaped string, so the captured length is a valid offset into
            // that same string; cutting raw there could go wrong. Both values go into one arg
            // call, which fills the markers in a single pass, so a "%2" inside the agreement text
            // is left alone.
            html += QStringLiteral("<p style='margin:0 0 10px 0;'><span style='color:#ff8a4d;font-weight:700;'>%1"
                                   "</span>%2</p>")
                        .arg(m.captured(1), escaped.mid(m.capturedLength(1)));
        } else {
            html += QStringLiteral("<p style='margin:0 0 10px 0;'>%1</p>").arg(escaped);
        }
    }
    html += QStringLiteral("</div>");
    return html;
}

// The caller owns the dialog through the returned pointer, and the widgets are its children, so
// they go with it. Nothing is shown or stored here.
std::unique_ptr<QDialog> EulaDialog::build() {
    auto dialog = std::make_unique<QDialog>();
    QDialog* d = dialog.get();
    d->setWindowTitle(tr_("Welcome to Quorvane Ravoziv"));
    d->setMinimumSize(700, 640);
    d->resize(760, 680);
    d->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    d->setStyleSheet(eulaStyleSheet());
    d->setModal(true);

    auto* root = new QVBoxLayout(d);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* brand = new QFrame(d);
    brand->setObjectName(QStringLiteral("brandBar"));
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(28, 18, 28, 18);
    brandRow->setSpacing(14);
    auto* logo = new QLabel(brand);
    logo->setObjectName(QStringLiteral("brandLogo"));
    const QPixmap pix(QStringLiteral(":/pro/logo.png"));
    // Without the image the label stays empty and the bar still lays out; scaling a null pixmap
    // would only produce a warning.
    if (!pix.isNull())
        logo->setPixmap(pix.scaled(44, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    brandRow->addWidget(logo);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(euLabel(QStringLiteral("QUORVANE RAVOZIV"), "brandTitle", brand));
    stack->addWidget(euLabel(QStringLiteral("PROFESSIONAL TRADING TERMINAL"), "brandSub", brand));
    brandRow->addLayout(stack);
    brandRow->addStretch();
    QLabel* version = euLabel(QStringLiteral("EULA v%1").arg(kCurrentVersion), "brandVer", brand);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brandRow->addWidget(version);
    root->addWidget(brand);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(28, 22, 28, 22);
    body->setSpacing(14);
    body->addWidget(euLabel(tr_("License Agreement & Risk Disclosure"), "docTitle", d));
    QLabel* sub =
        euLabel(tr_("Please review the agreement below. You must accept it to use Quorvane Ravoziv."), "docSub", d);
    sub->setWordWrap(true);
    body->addWidget(sub);
    auto* browser = new QTextBrowser(d);
    browser->setObjectName(QStringLiteral("eulaBody"));
    browser->setReadOnly(true);
    browser->setOpenExternalLinks(true);
    browser->setHtml(buildEulaBodyHtml(agreementText()));
    // The stretch factor gives the agreement all the spare height when the dialog is enlarged; the
    // rows around it keep theirs.
    body->addWidget(browser, 1);
    QLabel* risk = euLabel(
        tr_("⚠  Market data is informational only — not investment advice. Trading carries substantial risk of loss."),
        "riskStrip", d);
    risk->setWordWrap(true);
    body->addWidget(risk);
    auto* agreeBox = new QCheckBox(tr_("I have read and agree to the End User License Agreement above."), d);
    agreeBox->setObjectName(QStringLiteral("agreeBox"));
    body->addWidget(agreeBox);
    // Starts unticked and is not wired to the agree button, so leaving it alone never holds up
    // acceptance and is recorded as false.
    auto* optBox = new QCheckBox(tr_("Send crash reports without asking  (optional — off means I ask you first)"), d);
    optBox->setObjectName(QStringLiteral("optBox"));
    optBox->setToolTip(tr_("What a crash report carries: the error line, up to 14 stack frames, the app version and "
                           "the OS version. Never your log file, your positions or a memory dump. Change this anytime "
                           "in Settings."));
    body->addWidget(optBox);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QLabel* hint = euLabel(tr_("Check “I agree” above to continue."), "hint", d);
    // A language that says it at more length wraps it onto a second line beside the buttons
    // rather than losing its end.
    hint->setWordWrap(true);
    buttons->addWidget(hint, 1);
    // The doubled ampersand shows as one; a single one would turn the next character into a
    // keyboard shortcut.
    auto* decline = new QPushButton(tr_("Decline && Quit"), d);
    decline->setObjectName(QStringLiteral("declineBtn"));
    decline->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default, so Enter would press this one whenever it had the
    // focus. Switching that off leaves Enter to the agree button.
    decline->setAutoDefault(false);
    auto* agree = new QPushButton(tr_("Agree && Continue"), d);
    agree->setObjectName(QStringLiteral("agreeBtn"));
    agree->setCursor(Qt::PointingHandCursor);
    // Matches the unticked box, since toggled fires only on a change. As the default button is
    // disabled, Enter does nothing until the box is ticked.
    agree->setEnabled(false);
    agree->setDefault(true);
    buttons->addWidget(decline);
    buttons->addWidget(agree);
    body->addLayout(buttons);
    body->addWidget(euLabel(QString::fromUtf8(kOwnershipNotice), "footer", d));
    root->addLayout(body);

    // Unticking the box disables the button again and brings the hint back. The dialog is the
    // connection's context, so the lambda cannot run after the widgets it captured are gone.
    QObject::connect(agreeBox, &QCheckBox::toggled, d, [agree, hint](bool on) {
        agree->setEnabled(on);
        hint->setVisible(!on);
    });
    QObject::connect(agree, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(decline, &QPushButton::clicked, d, &QDialog::reject);
    return dialog;
}

// The stored acceptance is checked first, so the screenshot branch is reached only with settings
// that hold no current acceptance. The settings object is closed before the dialog opens;
// recordAcceptance opens its own.
bool EulaDialog::ensureAccepted() {
    {
        QSettings settings;
        if (isAccepted(settings))
            return true;
    }
    std::unique_ptr<QDialog> dialog = build();
    const QString shot = qEnvironmentVariable("QUORVANE_EULASHOT");
    if (!shot.isEmpty()) {
        if (qEnvironmentVariable("QUORVANE_EULASHOT_CHECKED") == QLatin1String("1"))
            dialog->findChild<QCheckBox*>(QStringLiteral("agreeBox"))->setChecked(true);
        // Must be set before show, so that the widget is laid out and styled without appearing on
        // the screen. Processing events then lets pending layout and paint work finish before grab
        // takes the picture. The result is false even with the box ticked, and nothing is stored.
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->show();
        QApplication::processEvents();
        dialog->grab().save(shot);
        return false;
    }
    logFormatted(LogLevel::Info, "EULA: the agreement (version {}) is shown for acceptance", kCurrentVersion);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The dialog is hidden once exec returns but still owned here, so its check box can be read.
    recordAcceptance(dialog->findChild<QCheckBox*>(QStringLiteral("optBox"))->isChecked());
    return true;
}

// Both keys are written on each acceptance, so declining crash uploads is stored as an explicit
// false. The sync flushes them to the settings storage before keepSafetyKeys is given the same
// object.
void EulaDialog::recordAcceptance(bool crashUploadEnabled) {
    QSettings settings;
    settings.setValue(QStringLiteral("eula/acceptedVersion"), kCurrentVersion);
    settings.setValue(QStringLiteral("telemetry/crashUploadEnabled"), crashUploadEnabled);
    settings.sync();
    // Beside the settings file at once: a damaged file must not bring the agreement back.
    workspace::keepSafetyKeys(settings);
}

} // namespace quorvane
