// Failures are reported in the log only. The built library is trusted after it loaded, so a
// build that fails to load leaves the trust list as it was. What the trader types is kept as a
// draft (a second after the last keystroke, when the window hides and when the terminal quits),
// so a study being written outlives a quit, a crash or a build that never happened.
#include "app/StudyEditorWindow.h"
#include "app/StudyPluginWiring.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "studies/CodeEditor.h"
#include "studies/PluginLoader.h"
#include "studies/StudyCompiler.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

// Puts up a separate window where a C++ study is written, built and loaded into the running
// terminal. A compile request hands the text and the name to the compiler object, whose finished
// signal brings the result back; a build that loads is announced by a signal, and its type id is
// kept for the wind tunnel button. Beside that runs the draft: an edit raises a dirty flag and
// restarts a timer, and the timer, hiding, quitting and destruction lead to one save routine that
// acts on that flag. The saved draft must be restored before the edit signals are connected.
StudyEditorWindow::StudyEditorWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr_("Study Editor"));
    resize(860, 740);
    QFont mono;
    mono.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("Courier New")});
    mono.setPointSize(11);
    mono.setStyleHint(QFont::Monospace);

    m_compiler = new studies::StudyCompiler(this);
    connect(m_compiler, &studies::StudyCompiler::finished, this, &StudyEditorWindow::onCompileFinished);

    auto* layout = new QVBoxLayout(this);
    m_banner = new QWidget(this);
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(6, 4, 6, 4);
    auto* bannerText = new QLabel(
        QStringLiteral("\u26a0  ") + tr_("No C++ compiler was found. Install clang++ (or set QUORVANE_STUDY_TOOLCHAIN) "
                                         "to build studies."),
        m_banner);
    bannerText->setWordWrap(true);
    bannerRow->addWidget(bannerText, 1);
    auto* recheck = new QToolButton(m_banner);
    recheck->setText(tr_("Re-check"));
    bannerRow->addWidget(recheck);
    layout->addWidget(m_banner);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr_("STUDY FILE"), this));
    m_name = new QLineEdit(QStringLiteral("my_sma"), this);
    m_name->setMaximumWidth(220);
    top->addWidget(m_name);
    top->addStretch(1);
    m_compile = new QPushButton(tr_("Compile && Load"), this);
    top->addWidget(m_compile);
    m_tunnel = new QPushButton(tr_("Wind Tunnel \u25b8"), this);
    m_tunnel->setToolTip(tr_("Run the study you just loaded over months of recorded tape"));
    m_tunnel->setEnabled(false);
    top->addWidget(m_tunnel);
    layout->addLayout(top);

    m_findBar = new QWidget(this);
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(0, 0, 0, 0);
    m_find = new QLineEdit(m_findBar);
    m_find->setPlaceholderText(tr_("Find"));
    findRow->addWidget(m_find, 2);
    auto* prev = new QToolButton(m_findBar);
    prev->setText(QStringLiteral("\u25c0"));
    auto* next = new QToolButton(m_findBar);
    next->setText(QStringLiteral("\u25b6"));
    findRow->addWidget(prev);
    findRow->addWidget(next);
    m_replace = new QLineEdit(m_findBar);
    m_replace->setPlaceholderText(tr_("Replace"));
    findRow->addWidget(m_replace, 2);
    auto* replace = new QPushButton(tr_("Replace"), m_findBar);
    auto* all = new QPushButton(tr_("All"), m_findBar);
    auto* close = new QToolButton(m_findBar);
    close->setText(QStringLiteral("\u2715"));
    findRow->addWidget(replace);
    findRow->addWidget(all);
    findRow->addWidget(close);
    m_findBar->hide();
    layout->addWidget(m_findBar);

    m_editor = new studies::CodeEditor(this);
    new studies::CppHighlighter(m_editor->document());
    m_editor->setFont(mono);
    // The template is put in first and stays if there is no draft or the draft cannot be read;
    // restoreDraft() replaces it otherwise.
    m_editor->setPlainText(studies::StudyCompiler::templateSource());
    // The tab width is measured in the editor's own font, so one tab is as wide as four typed
    // spaces.
    m_editor->setTabStopDistance(4 * QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')));
    layout->addWidget(m_editor, 1);
    layout->addWidget(new QLabel(tr_("OUTPUT"), this));
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setFont(mono);
    m_log->setMaximumHeight(180);
    m_log->setPlaceholderText(tr_("Compiler output appears here."));
    layout->addWidget(m_log);

    connect(m_compile, &QPushButton::clicked, this, &StudyEditorWindow::onCompileClicked);
    connect(m_tunnel, &QPushButton::clicked, this, [this] {
        if (!m_lastTypeId.isEmpty())
            emit windTunnelRequested(m_lastTypeId);
    });
    connect(prev, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(false); });
    connect(replace, &QPushButton::clicked, this, &StudyEditorWindow::replaceOne);
    connect(all, &QPushButton::clicked, this, &StudyEditorWindow::replaceAll);
    // Shared by the close button and Escape. With the bar already hidden it does nothing, so
    // Escape pressed in the name field does not pull the focus into the editor.
    auto hideFind = [this] {
        if (!m_findBar->isVisible())
            return;
        m_findBar->hide();
        m_editor->setFocus();
    };
    connect(close, &QToolButton::clicked, this, hideFind);
    connect(recheck, &QToolButton::clicked, this, [this] {
        m_compiler->recheckToolchain();
        const bool ready = m_compiler->toolchainReady();
        m_banner->setVisible(!ready);
        appendLog(ready ? tr_("Compiler found.") : tr_("Compiler still not found."), !ready);
    });
    auto shortcut = [this](const QKeySequence& key, auto fn) {
        auto* s = new QShortcut(key, this);
        // The keys act while the focus is on this window or a widget inside it, so Ctrl+F pressed
        // in the parent window does not open this find bar.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    shortcut(QKeySequence(QStringLiteral("Ctrl+Return")), [this] { onCompileClicked(); });
    shortcut(QKeySequence::Find, [this] { showFind(false); });
    shortcut(QKeySequence::Replace, [this] { showFind(true); });
    shortcut(QKeySequence::FindNext, [this] { findNext(false); });
    shortcut(QKeySequence::FindPrevious, [this] { findNext(true); });
    shortcut(QKeySequence(Qt::Key_Escape), hideFind);

    m_banner->setVisible(!m_compiler->toolchainReady());

    // Needs the log, the name field and the editor in place, since it may write to all three. It
    // runs before textChanged is connected: setPlainText() emits that signal, and restoring would
    // otherwise count as an edit. A window opened and closed without typing therefore writes no
    // draft.
    restoreDraft();
    m_draftTimer = new QTimer(this);
    m_draftTimer->setSingleShot(true);
    // Each edit starts the single-shot timer anew: keystrokes at 0, 400 and 900 ms lead to one
    // save at about 1900 ms.
    m_draftTimer->setInterval(1000);
    connect(m_draftTimer, &QTimer::timeout, this, &StudyEditorWindow::saveDraft);
    auto edited = [this] {
        m_draftDirty = true;
        m_draftTimer->start();
    };
    connect(m_editor, &QPlainTextEdit::textChanged, this, edited);
    // textEdited reports typing but not setText(), while the editor's textChanged also reports
    // changes made by code, so a replacement from the find bar makes the draft due as well.
    connect(m_name, &QLineEdit::textEdited, this, edited);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StudyEditorWindow::saveDraft);
}

// The child widgets are destroyed later, by the base class, so the name and the text can still be
// read here. After a successful save at quit the dirty flag is down and this does nothing.
StudyEditorWindow::~StudyEditorWindow() { saveDraft(); }

// The path does not depend on the study's name: there is one draft, and renaming the study changes
// the name stored inside it, not the file.
QString StudyEditorWindow::draftPath() {
    return QDir(studies::defaultPluginDir()).filePath(QStringLiteral("src/editor-draft.json"));
}

void StudyEditorWindow::hideEvent(QHideEvent* event) {
    saveDraft();
    QWidget::hideEvent(event);
}

void StudyEditorWindow::restoreDraft() {
    const QString path = draftPath();
    QFile file(path);
    if (!file.exists())
        return;
    QJsonParseError parse{};
    const QJsonDocument doc =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parse) : QJsonDocument();
    // The source must be a string, but it may be empty: a trader who cleared the editor gets an
    // empty editor back, not the template. A missing name is no reason to refuse the draft; it
    // becomes my_sma.
    const QJsonValue source = doc.object().value(QStringLiteral("source"));
    if (file.isOpen() && parse.error == QJsonParseError::NoError && source.isString()) {
        m_name->setText(doc.object().value(QStringLiteral("name")).toString(QStringLiteral("my_sma")));
        m_editor->setPlainText(source.toString());
        return;
    }
    // A draft this build cannot read (torn, another version's shape) is kept as it is, so the
    // next save cannot write over what the trader typed, and the template stands in for it.
    const QString why = !file.isOpen()                           ? file.errorString()
                        : parse.error != QJsonParseError::NoError ? parse.errorString()
                                                                  : QStringLiteral("no source in it");
    // Closed after the reason was taken, because closing resets both the open state and the error
    // text read above, and before the rename, which Windows can refuse for an open file.
    file.close();
    // Beside any draft kept from an earlier start, never over it.
    QString kept = path + QStringLiteral(".unreadable");
    // With .unreadable and .unreadable-2 already there, n = 3 gives .unreadable-3 and the loop
    // stops. The last name tried is .unreadable-999.
    for (int n = 2; QFileInfo::exists(kept) && n < 1000; ++n)
        kept = path + QStringLiteral(".unreadable-%1").arg(n);
    // The name is tested again because the loop also ends when its last candidate is taken.
    if (QFileInfo::exists(kept) || !QFile::rename(path, kept)) {
        // It stays where it is, the only copy of what was typed: no save of this session goes
        // over it.
        m_draftBlocked = true;
        appendLog(tr_("\u2717 The saved draft couldn't be read (%1) nor kept aside; it stays as %2 and nothing is saved "
                      "over it this session.")
                      .arg(why, path),
                  true);
        return;
    }
    // The draft's own path is free again after the rename, so saving is not blocked and the next
    // edit starts a new draft there.
    appendLog(tr_("\u2717 The saved draft couldn't be read (%1); it is kept as %2.").arg(why, kept), true);
}

void StudyEditorWindow::saveDraft() {
    if (!m_draftDirty || m_draftBlocked)
        return;
    // This save covers what the pending timer was waiting to write.
    if (m_draftTimer)
        m_draftTimer->stop();
    const QString path = draftPath();
    // QSaveFile does not create folders, so the first draft needs its folder made beforehand.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject draft;
    draft.insert(QStringLiteral("name"), m_name->text());
    draft.insert(QStringLiteral("source"), m_editor->toPlainText());
    const QByteArray bytes = QJsonDocument(draft).toJson(QJsonDocument::Indented);
    // The bytes go to a temporary file that takes the draft's place at commit(); if any step
    // before that fails, the earlier draft is still there.
    QSaveFile file(path);
    // Only a write that reached the disk whole replaces the last draft; one that did not stays
    // due and is tried again at the next occasion.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        m_draftDirty = false;
}

// The text is escaped because the log takes HTML: vector<int> in a compiler message would
// otherwise lose its <int> as a tag. The pre style keeps runs of spaces, and both values go into
// one arg() call, so a %1 inside the message is left alone.
void StudyEditorWindow::appendLog(const QString& text, bool error) {
    m_log->appendHtml(QStringLiteral("<span style='color:%1; white-space:pre'>%2</span>")
                          .arg(error ? QStringLiteral("#ef4444") : QStringLiteral("#22c55e"), text.toHtmlEscaped()));
}

void StudyEditorWindow::onCompileClicked() {
    // Ctrl+Return comes here without passing through the button, so disabling the button is not
    // enough to hold off a second build.
    if (m_compiler->busy())
        return;
    m_log->clear();
    const QString name = m_name->text().trimmed();
    appendLog(tr_("Compiling %1 \u2026").arg(name), false);
    // Disabled before compile() is called: a result delivered during that call enables the button
    // again, and disabling it afterwards would leave it off.
    m_compile->setEnabled(false);
    m_compiler->compile(m_editor->toPlainText(), name);
}

// Either failure, in the build or in the load, returns before the last type id is touched, so the
// wind tunnel button goes on serving the study loaded before.
void StudyEditorWindow::onCompileFinished(const studies::CompileResult& result) {
    m_compile->setEnabled(true);
    if (!result.log.trimmed().isEmpty())
        appendLog(result.log.trimmed(), !result.ok);
    if (!result.ok) {
        // The first error of the study's own source is where the trader starts: the cursor goes
        // there and the line is marked, and the log says where in the editor's own counting.
        if (const int column = m_editor->showError(result.errorLine, result.errorColumn); column > 0)
            appendLog(tr_("\u2717 Line %1, column %2: %3").arg(result.errorLine).arg(column).arg(result.errorText),
                      true);
        appendLog(tr_("\u2717 Build failed."), true);
        return;
    }
    const studies::LoadedPlugin r = studies::admitStudyPluginFile(studies::StudyRegistry::instance(), result.dllPath);
    if (!r.loaded) {
        appendLog(tr_("\u2717 Built, but load failed: %1").arg(shownStudyPluginReason(r)), true);
        return;
    }
    appendLog(tr_("\u2713 Loaded study '%1' \u2014 added to Add Study.").arg(r.typeId), false);
    // An unsaved trust list does not undo the load: the study is announced below like any other.
    if (r.trustUnsaved)
        appendLog(tr_("\u2717 The trust list (%1) couldn't be written: this build will be blocked at the next start "
                      "until it is trusted again.")
                      .arg(studies::StudyTrust::instance().manifestPath()),
                  true);
    m_lastTypeId = r.typeId;
    m_tunnel->setEnabled(true);
    emit studyLoaded(r.typeId);
}

// The flag shows or hides the replacement field alone; the buttons stay, and the field keeps its
// text while hidden. A selection in the editor becomes the search text, otherwise the previous one
// is offered again, selected for overtyping.
void StudyEditorWindow::showFind(bool withReplace) {
    m_replace->setVisible(withReplace);
    m_findBar->show();
    const QTextCursor c = m_editor->textCursor();
    if (c.hasSelection())
        m_find->setText(c.selectedText());
    m_find->setFocus();
    m_find->selectAll();
}

void StudyEditorWindow::findNext(bool backward) {
    const QString needle = m_find->text();
    if (needle.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_editor->find(needle, flags))
        return;
    QTextCursor c = m_editor->textCursor();
    c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_editor->setTextCursor(c);
    m_editor->find(needle, flags);
}

// Replaces when the selection is the search text itself, then moves on to the next match. With
// anything else selected it just searches, so the first press shows the match and the second
// changes it.
void StudyEditorWindow::replaceOne() {
    QTextCursor c = m_editor->textCursor();
    if (c.hasSelection() && c.selectedText() == m_find->text())
        c.insertText(m_replace->text());
    findNext(false);
}

void StudyEditorWindow::replaceAll() {
    const QString needle = m_find->text();
    if (needle.isEmpty())
        return;
    QTextCursor edit(m_editor->document());
    // One edit block spans all the replacements, though another cursor makes them, so a single
    // undo takes them back together.
    edit.beginEditBlock();
    QTextCursor at(m_editor->document());
    int count = 0;
    for (;;) {
        const QTextCursor hit = m_editor->document()->find(needle, at);
        if (hit.isNull())
            break;
        // Inserting over the selected hit leaves the cursor behind the new text, where the next
        // search begins. Replacing len by length in "len + len" thus makes two replacements and
        // ends, although the new text contains the old. The search starts at the top of the
        // document, wherever the editor's cursor is, and does not wrap.
        at = hit;
        at.insertText(m_replace->text());
        ++count;
    }
    edit.endEditBlock();
    appendLog(trCountArg("Replaced %1 occurrence.", "Replaced %1 occurrences.", count), false);
}

} // namespace quorvane
