// The notes pad; see NotesWindow.h.
#include "desk/NotesWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/SymbolBus.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

// Keeps one plain-text note per symbol in the live settings store, under a key built from the
// symbol. setSymbol saves the outgoing note, changes m_symbol and loads the incoming one; edits in
// between go through onTextChanged to saveForSymbol, which writes and flushes at once. The flush
// result reaches showSaved, which shows or hides the warning line and starts or stops the retry
// timer.
QString noteKey(const QString& symbol) { return QStringLiteral("notes/%1").arg(symbol); }

} // namespace

NotesWindow::NotesWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent), m_bus(bus) {
    setWindowTitle(QStringLiteral("Notes"));
    setMinimumSize(320, 240);
    m_header = new QLabel(QStringLiteral("Notes for: \u2014"), this);
    m_header->setStyleSheet(QStringLiteral("QLabel { color: #e0e0e6; font-size: 12pt; font-weight: bold; }"));
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setMaximumWidth(80);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_header, 1);
    top->addWidget(m_clear);
    m_editor = new QTextEdit(this);
    m_editor->setPlaceholderText(tr_("Notes for this symbol auto-save as you type.") + QStringLiteral("\n\n") +
                                 tr_("Use this for trade plans, key levels narrative, post-trade review, anything "
                                     "you'll want to remember next session."));
    m_editor->setStyleSheet(QStringLiteral(
        "QTextEdit { background: #14141a; color: #e0e0e6; border: 1px solid #2a2a32; padding: 6px; "
        "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 11pt; }"));
    // Hidden while every save reaches the disk, so the pad is laid out as without it.
    m_refused = new QLabel(this);
    m_refused->setObjectName(QStringLiteral("noteNotSaved"));
    m_refused->setWordWrap(true);
    m_refused->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kWarning.name()));
    m_refused->hide();
    m_retry = new QTimer(this);
    m_retry->setInterval(2000);
    // If the refused note is still on show, the editor's text is saved again. After a switch the
    // editor holds another symbol's note, so the retry only flushes what the store already has.
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (!m_refusedSymbol.isEmpty() && m_refusedSymbol == m_symbol)
            saveForSymbol(m_symbol);
        else
            showSaved(livesettings::flushNow());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_refused);
    layout->addWidget(m_editor, 1);
    connect(m_editor, &QTextEdit::textChanged, this, &NotesWindow::onTextChanged);
    connect(m_clear, &QPushButton::clicked, this, &NotesWindow::onClearClicked);
    if (m_bus) {
        connect(m_bus, &SymbolBus::symbolChanged, this, &NotesWindow::setSymbol);
        // Comes after the widgets are built, since setSymbol fills the header and the editor.
        // m_symbol is still empty here, so the blank editor is not saved over a stored note.
        setSymbol(m_bus->symbol().isEmpty() ? QStringLiteral("ES") : m_bus->symbol());
    } else {
        setSymbol(QStringLiteral("ES"));
    }
}

NotesWindow::~NotesWindow() {
    // QWidget deletes its children after this body has run, so the editor can still be read here.
    if (!m_symbol.isEmpty())
        saveForSymbol(m_symbol);
}

void NotesWindow::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    // Must come before m_symbol changes and the new text is loaded, while the editor still holds
    // the old note. Going from ES to NQ, the text is written to notes/ES and then notes/NQ is
    // read.
    if (!m_symbol.isEmpty())
        saveForSymbol(m_symbol);
    m_symbol = symbol;
    showLocaleText(m_header, LocaleText([a0 = symbol] { return tr_("Notes for: %1").arg(a0); }));
    loadForSymbol(symbol);
}

void NotesWindow::onTextChanged() {
    if (!m_loading)
        saveForSymbol(m_symbol);
}

// A cleared note is written as empty text under its key; the key itself is not removed.
void NotesWindow::onClearClicked() {
    m_editor->clear();
    saveForSymbol(m_symbol);
}

void NotesWindow::saveForSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    // On disk at once, so a crash a moment after a keystroke loses nothing; a write the disk
    // refuses (a full disk) leaves the file as it was and the note in the editor and in the
    // process's copy of the store, which every later write of the terminal tries again.
    livesettings::write(noteKey(symbol), m_editor->toPlainText());
    const bool saved = livesettings::flushNow();
    m_refusedSymbol = saved ? QString() : symbol;
    showSaved(saved);
}

void NotesWindow::showSaved(bool saved) {
    // Equal values mean nothing changed: a good save with the line hidden passes on, but a refusal
    // with it showing or a success with it hidden is told apart by the explicit hide flag, not by
    // whether the window is on screen. The log therefore gets one entry per transition, not one
    // per keystroke on a full disk.
    if (saved == m_refused->isHidden())
        return;
    if (saved) {
        m_retry->stop();
        m_refused->hide();
        logFormatted(LogLevel::Info, "notes: saved again after a refused save");
        return;
    }
    logFormatted(LogLevel::Warn, "notes: the settings file could not be written; the note is kept in the pad and "
                                 "saved as soon as the disk takes it");
    showLocaleText(m_refused, LocaleText([] {
                       return tr_("Note not saved: the settings file could not be written (is the disk full?). "
                                  "The note stays here and is saved as soon as the disk takes it.");
                   }));
    m_refused->show();
    m_retry->start();
}

void NotesWindow::loadForSymbol(const QString& symbol) {
    // The process's copy: a note the disk refused reads back as typed.
    const QString text = livesettings::value(noteKey(symbol)).toString();
    // setPlainText emits textChanged before it returns, so the flag must be up around this call,
    // or every load would write the note straight back and flush the disk.
    m_loading = true;
    m_editor->setPlainText(text);
    m_loading = false;
}

} // namespace quorvane
