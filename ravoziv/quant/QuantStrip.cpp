// The quant windows' shared frame; see QuantStrip.h.
#include "quant/QuantStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QPalette>
#include <QVBoxLayout>

#include "core/Theme.h"
#include "core/WrapRowLayout.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane::quantstrip {

// Builds the frame around a quant window's painting and passes the shared symbol into it. A strip
// function installs the window's layout and returns the strip's row, which the label, field and
// button helpers then fill, so it has to run before them. Typed symbols come in through takeSymbol
// and announced ones through followSymbol.
void beginPaint(QPainter& p, const QRect& rect, const QColor& fill) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect, fill);
}

void fillBackground(QWidget* window) {
    // Without this flag Qt does not fill a child widget from its palette, and the colour set below
    // would not show.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kBg);
    window->setPalette(pal);
}

// The new layout becomes the window's own, so call this once, on a window that has no layout yet.
QHBoxLayout* addStrip(QWidget* window, const QString& styleSheet, int bodyMinHeight) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(window);
    strip->setFixedHeight(kStripHeight);
    if (styleSheet.isEmpty())
        dense::applyParamStrip(strip);
    else
        strip->setStyleSheet(styleSheet);
    // Giving the row its strip makes parentWidget() return the strip, which addLabel,
    // addStyledLabel and addSymbolField use as the parent of what they create.
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    layout->addWidget(strip);
    auto* body = new QWidget(window);
    body->setMinimumHeight(bodyMinHeight);
    // The strip's height is fixed and the body alone stretches, so a 360-pixel window leaves the
    // body 332.
    layout->addWidget(body, 1);
    return row;
}

namespace {

QString simulatorSheet() {
    return QStringLiteral(
        "QLabel{color:#a0a5aa;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
        "QDoubleSpinBox,QSpinBox{background:#0a0a0c;color:#f0f0f0;border:1px solid "
        "#1a1a1e;border-radius:0;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;"
        "padding:1px 3px;}QPushButton{background:#0a0a0c;color:#a0a5aa;border:1px solid "
        "#1a1a1e;border-radius:0;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;"
        "padding:1px 10px;}QPushButton:hover{color:#f0f0f0;border-color:#ff6b35;}");
}

} // namespace

QHBoxLayout* addSimulatorStrip(QWidget* window) { return addStrip(window, simulatorSheet()); }

WrapRowLayout* addWrappingSimulatorStrip(QWidget* window) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No fixed height is set on this strip, so it can grow when the controls wrap.
    auto* strip = new QWidget(window);
    strip->setStyleSheet(simulatorSheet());
    auto* row = new WrapRowLayout(10, 3);
    row->setContentsMargins(8, 4, 8, 4);
    strip->setLayout(row);
    layout->addWidget(strip);
    layout->addStretch(1);
    return row;
}

void addLabel(QHBoxLayout* row, const QString& text) { row->addWidget(new QLabel(text, row->parentWidget())); }

void addStyledLabel(QHBoxLayout* row, const QString& text, const QString& style) {
    auto* label = new QLabel(text, row->parentWidget());
    label->setStyleSheet(style);
    row->addWidget(label);
}

QPushButton* addRunButton(QHBoxLayout* row, QWidget* strip) {
    auto* run = new QPushButton(QStringLiteral("RUN"), strip);
    run->setFixedHeight(20);
    run->setStyleSheet(QStringLiteral(
        "QPushButton{background:#0a0a0c;color:#a0a5aa;border:1px solid #1a1a1e;border-radius:0;font-family:'Tahoma',"
        "'Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px "
        "12px;}QPushButton:hover{color:#f0f0f0;border-color:#ff6b35;}"));
    row->addWidget(run);
    return run;
}

QLineEdit* addSymbolField(QHBoxLayout* row, const QString& text, int width) {
    auto* field = new QLineEdit(text, row->parentWidget());
    field->setMaxLength(8);
    field->setFixedWidth(width);
    row->addWidget(field);
    return field;
}

void followSymbol(QObject* context, SymbolBus* bus, std::function<void(const QString&)> apply) {
    if (!bus)
        return;
    // With context as the receiver, Qt drops the connection when either object is destroyed, so
    // apply is not called for a window that is gone.
    QObject::connect(bus, &SymbolBus::symbolChanged, context, [apply = std::move(apply)](const QString& symbol) {
        if (!symbol.isEmpty())
            apply(symbol);
    });
}

QString takeSymbol(QLineEdit* field, const QString& fallback) {
    QString symbol = field->text().trimmed().toUpper();
    if (symbol.isEmpty())
        symbol = fallback;
    // setText does not emit editingFinished, so a handler of that signal can call this without
    // setting itself off again.
    field->setText(symbol);
    return symbol;
}

// The lambda keeps the bare symbol and field pointers, so both must live as long as context. The
// symbol is stored before then runs, because then gets no argument and has to read it from there.
void followSymbolInto(QObject* context, SymbolBus* bus, QString* symbol, QLineEdit* field, std::function<void()> then) {
    followSymbol(context, bus, [symbol, field, then = std::move(then)](const QString& s) {
        *symbol = s;
        field->setText(s);
        then();
    });
}

} // namespace quorvane::quantstrip
