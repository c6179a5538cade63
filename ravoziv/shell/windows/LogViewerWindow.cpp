// The viewer reads on the GUI thread once a second; the file is the only thing it shares with
// the logger, so a rotation shows up as a file shorter than what was already read.
#include "shell/windows/LogViewerWindow.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <deque>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

constexpr int kLogViewerMaxLines = 500;

QString logViewerLogsDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}

bool logViewerHasAny(const QString& line, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (line.contains(QLatin1String(w)))
            return true;
    return false;
}

bool logViewerPassesSeverity(const QString& line, int index) {
    switch (index) {
    case 1:
        return logViewerHasAny(line, {"INFO", "WARN", "ERR", "CRIT"});
    case 2:
        return logViewerHasAny(line, {"WARN", "ERR", "CRIT"});
    case 3:
        return logViewerHasAny(line, {"ERR", "CRIT"});
    default:
        return true;
    }
}

QString logViewerMarkup(const QString& line) {
    const char* colour = "#80868F";
    if (logViewerHasAny(line, {"ERR", "CRIT"}))
        colour = "#EF4444";
    else if (line.contains(QLatin1String("WARN")))
        colour = "#FF6B35";
    else if (line.contains(QLatin1String("INFO")))
        colour = "#C8CCD2";
    return QStringLiteral("<span style='color:%1;'>%2</span>").arg(QLatin1String(colour), line.toHtmlEscaped());
}

QString logViewerChomp(const QByteArray& raw) {
    QByteArray bytes = raw;
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

} // namespace

LogViewerWindow::LogViewerWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(740, 380);
    buildUi();
    loadTail();
}

QString LogViewerWindow::logFilePath() { return logViewerLogsDir() + QStringLiteral("/ravoziv.log"); }

void LogViewerWindow::buildUi() {
    setStyleSheet(QStringLiteral(
        "QWidget { background:#0E1014; color:#D8DCE2; }QLabel#title { color:#E8ECF2; font-size:13pt; "
        "font-weight:700; }QComboBox, QLineEdit { background:#1A1E25;   border:1px solid #2A2F36; padding:3px 6px; "
        "color:#D8DCE2; }QPushButton { background:#1A1E25; border:none;   padding:4px 10px; color:#D8DCE2; "
        "}QPushButton:hover { background:#2A2F36; }QPlainTextEdit { background:#0A0C10;   border:1px solid #1A1E25; "
        "color:#D8DCE2;   font-family:'Cascadia Mono','Consolas',monospace;   font-size:9.5pt; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Log Viewer"), this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    header->addSpacing(20);
    auto* severityLabel = new QLabel(QStringLiteral("Severity:"), this);
    severityLabel->setStyleSheet(QStringLiteral("color:#80868F; font-size:9.5pt;"));
    header->addWidget(severityLabel);
    m_severity = new QComboBox(this);
    addWordChoice(m_severity, "ALL");
    addWordChoice(m_severity, "INFO+");
    addWordChoice(m_severity, "WARN+");
    addWordChoice(m_severity, "ERR+");
    header->addWidget(m_severity);
    header->addSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr_("Search substring…"));
    m_search->setMaximumWidth(220);
    header->addWidget(m_search);
    header->addStretch();
    m_status = new QLabel(QStringLiteral("0 lines"), this);
    m_status->setStyleSheet(QStringLiteral("color:#80868F; font-size:9.5pt;"));
    header->addWidget(m_status);
    m_openButton = new QPushButton(QStringLiteral("Open in Explorer"), this);
    header->addWidget(m_openButton);
    m_clearButton = new QPushButton(QStringLiteral("Clear View"), this);
    header->addWidget(m_clearButton);
    root->addLayout(header);

    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setMaximumBlockCount(kLogViewerMaxLines);
    root->addWidget(m_view, 1);

    connect(m_severity, &QComboBox::currentIndexChanged, this, &LogViewerWindow::onFilterChanged);
    connect(m_search, &QLineEdit::textChanged, this, &LogViewerWindow::onFilterChanged);
    connect(m_clearButton, &QPushButton::clicked, this, &LogViewerWindow::onClearBuffer);
    connect(m_openButton, &QPushButton::clicked, this, &LogViewerWindow::onOpenInExplorer);

    m_timer = new QTimer(this);
}

void LogViewerWindow::loadTail() {
    QFile file(logFilePath());
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::deque<QString> kept;
        while (!file.atEnd()) {
            kept.push_back(logViewerChomp(file.readLine()));
            if (kept.size() > size_t(kLogViewerMaxLines))
                kept.pop_front();
        }
        m_readOffset = file.pos();
        m_shownLines = int(kept.size());
        QStringList lines(kept.begin(), kept.end());
        m_view->setPlainText(lines.join(QLatin1Char('\n')));
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    }
    connect(m_timer, &QTimer::timeout, this, &LogViewerWindow::onTick);
    m_timer->start(1000);
    showCount();
}

void LogViewerWindow::showCount() {
    m_status->setText(trCountArg("%1 line · tailing", "%1 lines · tailing", m_shownLines));
}

void LogViewerWindow::onTick() { appendNewLines(); }

void LogViewerWindow::appendNewLines() {
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const int severity = m_severity->currentIndex();
    const QString needle = m_search->text().trimmed();
    // The view keeps the newest lines only: a filter change over a full log matches a hundred
    // thousand lines, and handing the view every one of them held the window for seconds.
    std::deque<QString> collected;
    const auto collect = [&](QFile& from, qint64 offset) {
        if (!from.seek(offset))
            return offset;
        qint64 consumed = offset;
        while (!from.atEnd()) {
            const QByteArray raw = from.readLine();
            // A line the logger has not finished yet is read again whole on the next tick,
            // rather than shown as two broken halves.
            if (!raw.endsWith('\n'))
                break;
            consumed = from.pos();
            const QString line = logViewerChomp(raw);
            if (!logViewerPassesSeverity(line, severity))
                continue;
            if (!needle.isEmpty() && !line.contains(needle, Qt::CaseInsensitive))
                continue;
            collected.push_back(line);
            if (collected.size() > size_t(kLogViewerMaxLines))
                collected.pop_front();
        }
        return consumed;
    };
    if (file.size() < m_readOffset) {
        // Rotated since the last read: what the logger wrote before it rotated is now at the
        // end of the older generation, which is at least as long as what was read of it.
        QFile older(logFilePath() + QStringLiteral(".1"));
        if (older.open(QIODevice::ReadOnly | QIODevice::Text) && older.size() >= m_readOffset)
            collect(older, m_readOffset);
        m_readOffset = 0;
        m_view->clear();
        m_shownLines = 0;
    }
    m_readOffset = collect(file, m_readOffset);
    file.close();
    if (collected.empty())
        return;

    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    for (const QString& line : std::as_const(collected))
        m_view->appendHtml(logViewerMarkup(line));
    m_shownLines = int(std::min<qsizetype>(m_shownLines + qsizetype(collected.size()), kLogViewerMaxLines));
    if (atBottom)
        bar->setValue(bar->maximum());
    showCount();
}

void LogViewerWindow::onFilterChanged() {
    m_readOffset = 0;
    m_view->clear();
    m_shownLines = 0;
    appendNewLines();
    // A filter that matches nothing still says so, rather than keeping the old count.
    showCount();
}

void LogViewerWindow::onClearBuffer() {
    m_view->clear();
    m_shownLines = 0;
    m_status->setText(tr_("0 lines · tailing"));
}

void LogViewerWindow::onOpenInExplorer() {
    const QString dir = logViewerLogsDir();
    QDir().mkpath(dir);
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

} // namespace quorvane
