// Escape and the window's close button never let the user past the gate: Escape is swallowed
// and a close means quitting the application.
#include "shell/windows/LoginGate.h"

#include <algorithm>

#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/Translation.h"

namespace quorvane {

namespace {

constexpr char kLoginGateIdleText[] = QT_TR_NOOP("Sign in with your Quorvane account");

constexpr char kFieldSheet[] =
    "QLineEdit{background:#14141a; color:#f0f0f0; border:1px solid #1a1a1e;border-radius:0; padding:6px 8px; "
    "font-size:12px;selection-background-color:#ff6b35; selection-color:#020202;}QLineEdit:focus{border:1px "
    "solid #ff6b35;}";

constexpr char kSideButtonSheet[] =
    "QPushButton{background:#14141a; color:#f0f0f0;border:1px solid #1a1a1e; border-radius:0; font-size:12px;"
    "font-weight:600; letter-spacing:0.04em; padding:0 14px;}QPushButton:hover{border:1px solid #ff6b35; color:#"
    "ff6b35;}QPushButton:disabled{background:#26262e; color:#707780;}";

QLabel* loginGateLabel(QWidget* parent, const QString& text, const char* sheet) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QString::fromLatin1(sheet));
    return label;
}

QPushButton* loginGateButton(QWidget* parent, const QString& text, const char* sheet, bool flat) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(flat);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setStyleSheet(QString::fromLatin1(sheet));
    return button;
}

} // namespace

LoginGate::LoginGate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Sign in to Quorvane"));
    setObjectName(QStringLiteral("loginGate"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags((windowFlags() | Qt::Dialog) & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    setMinimumWidth(440);
    setStyleSheet(QStringLiteral("QDialog#loginGate{background:#0a0a0c;}"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(40, 34, 40, 26);
    root->setSpacing(13);

    auto* kicker = loginGateLabel(this, tr_("WELCOME TO THE TERMINAL"),
                                  "background:transparent; font-size:10px; font-weight:700;letter-spacing:3px; "
                                  "color:#ff6b35;");
    auto* wordmark = loginGateLabel(this, QStringLiteral("QUORVANE"),
                                    "background:transparent; font-size:24px; font-weight:800;letter-spacing:4px; "
                                    "color:#f0f0f0;");
    auto* heading =
        loginGateLabel(this, tr_("Sign in to continue"), "background:transparent; font-size:15px; color:#d0d0d0;");

    m_signIn = loginGateButton(this, tr_(kLoginGateIdleText),
                               "QPushButton{background:#ff6b35; color:#100c00; border:none;border-radius:0; "
                               "font-size:13px; font-weight:800;letter-spacing:0.04em;}QPushButton:hover{background:#"
                               "ffbb33;}QPushButton:disabled{background:#26262e; color:#707780;}",
                               false);
    m_signIn->setMinimumHeight(40);

    m_status = loginGateLabel(this, QString(), "background:transparent; font-size:12px; color:#ff6b35;");
    m_status->setWordWrap(true);

    m_quit = loginGateButton(this, tr_("Quit"),
                             "QPushButton{color:#707780; border:none; font-size:11px;}QPushButton:hover{color:#"
                             "a0a5aa;}",
                             true);
    m_codeToggle = loginGateButton(this, tr_("Having trouble? Enter a sign-in code"),
                                   "QPushButton{color:#707780; border:none; "
                                   "font-size:11px;background:transparent;}QPushButton:hover{color:#a0a5aa;}",
                                   true);

    m_codePanel = new QWidget(this);
    m_codePanel->hide();
    auto* panel = new QVBoxLayout(m_codePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(8);
    auto* explain =
        new QLabel(tr_("If the browser can't hand back to the terminal, paste what it left you: the "
                       "http://127.0.0.1… address it ended on, or a sign-in code I've issued you. The field is masked "
                       "and the code is never logged."),
                   m_codePanel);
    explain->setWordWrap(true);
    explain->setStyleSheet(QStringLiteral("background:transparent; font-size:12px; color:#9aa0a6;"));
    panel->addWidget(explain);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_codeField = new QLineEdit(m_codePanel);
    m_codeField->setEchoMode(QLineEdit::Password);
    m_codeField->setPlaceholderText(tr_("Paste your sign-in code"));
    m_codeField->setStyleSheet(QString::fromLatin1(kFieldSheet));
    m_useCode = loginGateButton(m_codePanel, tr_("Use code"), kSideButtonSheet, false);
    m_useCode->setMinimumHeight(30);
    row->addWidget(m_codeField, 1);
    row->addWidget(m_useCode, 0);
    panel->addLayout(row);

    // An address to visit by hand, whole and copyable: read-only, so nothing typed changes it.
    m_addressRow = new QWidget(this);
    m_addressRow->hide();
    auto* addressRow = new QHBoxLayout(m_addressRow);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(8);
    m_address = new QLineEdit(m_addressRow);
    m_address->setReadOnly(true);
    m_address->setStyleSheet(QString::fromLatin1(kFieldSheet));
    m_copyAddress = loginGateButton(m_addressRow, tr_("Copy address"), kSideButtonSheet, false);
    m_copyAddress->setMinimumHeight(30);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_copyAddress, 0);
    connect(m_copyAddress, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_address->text());
    });

    root->addWidget(kicker);
    root->addWidget(wordmark);
    root->addWidget(heading);
    root->addSpacing(6);
    root->addWidget(m_signIn);
    root->addWidget(m_status);
    root->addWidget(m_addressRow);
    root->addWidget(m_codeToggle, 0, Qt::AlignHCenter);
    root->addWidget(m_codePanel);
    root->addSpacing(2);
    root->addWidget(m_quit, 0, Qt::AlignHCenter);

    connect(m_signIn, &QPushButton::clicked, this, [this] {
        setWaiting(true);
        emit signInRequested();
    });
    connect(m_quit, &QPushButton::clicked, this, &LoginGate::quitRequested);
    connect(m_codeToggle, &QPushButton::clicked, this, &LoginGate::toggleCodePanel);
    connect(m_useCode, &QPushButton::clicked, this, &LoginGate::submitCode);
    connect(m_codeField, &QLineEdit::returnPressed, this, &LoginGate::submitCode);
}

void LoginGate::setWaiting(bool waiting) {
    if (m_signIn) {
        m_signIn->setEnabled(!waiting);
        m_signIn->setText(waiting ? tr_("Waiting for your browser…") : tr_(kLoginGateIdleText));
    }
    if (waiting && m_status) {
        m_addressRow->hide();
        m_status->setText(tr_("A browser window opened — finish signing in there."));
        fitToContent();
    }
}

void LoginGate::setError(const QString& text) {
    setWaiting(false);
    if (m_status)
        m_status->setText(showAddressOf(text));
    fitToContent();
}

QString LoginGate::showAddressOf(const QString& text) {
    // When the browser cannot be opened, the address the trader must visit comes inside the
    // sentence: one long word with nowhere to wrap, which ran off both sides of the centred line
    // and left the address unreadable. The field below holds it whole; the sentence keeps a
    // shortened form that fits one line, and the code panel opens for the address the browser
    // ends on.
    static const QRegularExpression kAddress(QStringLiteral(R"(https?://\S+)"));
    const QRegularExpressionMatch match = kAddress.match(text);
    if (!match.hasMatch()) {
        m_addressRow->hide();
        return text;
    }
    QString address = match.captured(0);
    while (!address.isEmpty() && QStringLiteral(".,;:)").contains(address.back()))
        address.chop(1);
    m_address->setText(address);
    m_address->setCursorPosition(0);
    m_addressRow->show();
    if (!m_codePanel->isVisible())
        toggleCodePanel();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int room = std::max(120, width() - margins.left() - margins.right() - 8);
    m_status->ensurePolished();
    const QString shortened = QFontMetrics(m_status->font()).elidedText(address, Qt::ElideMiddle, room);
    QString shown = text;
    shown.replace(match.capturedStart(0), address.size(), shortened);
    return shown;
}

void LoginGate::fitToContent() {
    // The wrapped texts ask for their height by width, which a window's own minimum does not
    // follow: without this a second status line or the code panel squeezes the rows into one
    // another instead of making the gate taller.
    if (!layout())
        return;
    layout()->activate();
    const int needed = heightForWidth(width());
    if (needed <= 0)
        return;
    setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

void LoginGate::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginGate::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit quitRequested();
}

void LoginGate::toggleCodePanel() {
    const bool wasVisible = m_codePanel->isVisible();
    m_codePanel->setVisible(!wasVisible);
    if (!wasVisible) {
        m_codeField->setFocus(Qt::OtherFocusReason);
        fitToContent();
    } else {
        setMinimumHeight(0);
        adjustSize();
        fitToContent();
    }
}

void LoginGate::submitCode() {
    const QString code = m_codeField->text().trimmed();
    // Cleared before anything else, so a pasted code never stays in the widget.
    m_codeField->clear();
    if (!code.isEmpty()) {
        emit manualCodeSubmitted(code);
        return;
    }
    setWaiting(false);
    m_status->setText(tr_("Paste the sign-in code first — the field was empty."));
    fitToContent();
}

} // namespace quorvane
