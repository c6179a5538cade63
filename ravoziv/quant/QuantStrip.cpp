// The simulators' parameter strip; see QuantStrip.h.
#include "quant/QuantStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane::quantstrip {

QHBoxLayout* addSimulatorStrip(QWidget* window) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(window);
    strip->setFixedHeight(28);
    strip->setStyleSheet(QStringLiteral(
        "QLabel{color:#a0a5aa;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
        "QDoubleSpinBox,QSpinBox{background:#0a0a0c;color:#f0f0f0;border:1px solid "
        "#1a1a1e;border-radius:0;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;"
        "padding:1px 3px;}QPushButton{background:#0a0a0c;color:#a0a5aa;border:1px solid "
        "#1a1a1e;border-radius:0;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;"
        "padding:1px 10px;}QPushButton:hover{color:#f0f0f0;border-color:#ff6b35;}"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    layout->addWidget(strip);
    auto* body = new QWidget(window);
    layout->addWidget(body, 1);
    return row;
}

void addLabel(QHBoxLayout* row, QWidget* strip, const char* text) {
    row->addWidget(new QLabel(QString::fromLatin1(text), strip));
}

} // namespace quorvane::quantstrip
