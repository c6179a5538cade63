// The notes pad; see NotesWindow.h.
#include "desk/NotesWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "shell/SymbolBus.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_editor, 1);
    connect(m_editor, &QTextEdit::textChanged, this, &NotesWindow::onTextChanged);
    connect(m_clear, &QPushButton::clicked, this, &NotesWindow::onClearClicked);
    if (m_bus) {
        connect(m_bus, &SymbolBus::symbolChanged, this, &NotesWindow::setSymbol);
        setSymbol(m_bus->symbol().isEmpty() ? QStringLiteral("ES") : m_bus->symbol());
    } else {
        setSymbol(QStringLiteral("ES"));
    }
}

NotesWindow::~NotesWindow() {
    if (!m_symbol.isEmpty())
        saveForSymbol(m_symbol);
}

void NotesWindow::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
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

void NotesWindow::onClearClicked() {
    m_editor->clear();
    saveForSymbol(m_symbol);
}

void NotesWindow::saveForSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    QSettings().setValue(noteKey(symbol), m_editor->toPlainText());
}

void NotesWindow::loadForSymbol(const QString& symbol) {
    const QString text = QSettings().value(noteKey(symbol)).toString();
    m_loading = true;
    m_editor->setPlainText(text);
    m_loading = false;
}

} // namespace quorvane
