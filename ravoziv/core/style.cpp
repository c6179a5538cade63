/*
 * Supplies the style sheets and small widgets that dialogs and panels are put together from. Apart
 * from the LED, which takes a parent, the widgets are returned without one, so the caller must
 * place them in a layout or delete them. Status and form rows are composed from the smaller makers
 * here and share one caption style, whose colour is filled in at each use. Most colours are
 * literals repeated between functions, so a change of palette has to reach each of them.
 */
#include "style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane::style {

namespace {

// A template: %1 is the text colour and must be filled before the string is used as a style sheet.
const char kCaptionStyle[] = "color:%1;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:10px;"
                             "letter-spacing:0.1em;";
const char kLedStyle[] = "background:%1;border:none;";

} // namespace

// Each arg() call fills the lowest marker left, so the order of the calls is what ties the colours
// to their places: background, text, field, border, accent, scroll handle under the mouse. A new
// colour needs a new highest number and a call at the end.
QString dialogStyle() {
    return QStringLiteral("QDialog{background:%1;color:%2;}QWidget{background:%1;color:%2;font-family:'Tahoma',"
                          "'Verdana','Segoe UI','Arial',sans-serif;font-size:11px;}QLineEdit,QComboBox,QSpinBox,"
                          "QTimeEdit{background:%3;color:%2;border:1px solid %4;border-radius:0;padding:2px 6px;"
                          "selection-background-color:%5;}QLineEdit:focus,QComboBox:focus,QSpinBox:focus,"
                          "QTimeEdit:focus{border:1px solid %5;}QComboBox::drop-down{border-left:1px solid %4;"
                          "width:14px;}QCheckBox{spacing:6px;}QCheckBox::indicator{width:11px;height:11px;"
                          "border:1px solid %4;background:%3;}QCheckBox::indicator:checked{background:%5;"
                          "border:1px solid %5;}QScrollArea{border:none;}QScrollBar:vertical{background:%1;"
                          "width:10px;border:none;}QScrollBar::handle:vertical{background:%4;min-height:24px;}"
                          "QScrollBar::handle:vertical:hover{background:%6;}")
        .arg(QStringLiteral("#020202"))
        .arg(QStringLiteral("#f0f0f0"))
        .arg(QStringLiteral("#14141a"))
        .arg(QStringLiteral("#1a1a1e"))
        .arg(QStringLiteral("#ff6b35"))
        .arg(QStringLiteral("#2a2a32"));
}

// Starts in the same grey that setLedState gives an unknown state, so a new LED looks undetermined
// until a state is set.
QFrame* makeLed(QWidget* parent) {
    auto* led = new QFrame(parent);
    led->setFixedSize(8, 8);
    led->setStyleSheet(QString::fromLatin1(kLedStyle).arg(QStringLiteral("#a0a5aa")));
    return led;
}

// States are compared exactly, case included: "LIVE" turns green but "Live" stays grey, as does
// any text not listed. The whole style sheet is replaced each time, so nothing of the previous
// state remains.
void setLedState(QFrame* led, const QString& state) {
    if (!led)
        return;
    QString colour = QStringLiteral("#a0a5aa");
    if (state == QLatin1String("LIVE") || state == QLatin1String("Connected"))
        colour = QStringLiteral("#22c55e");
    else if (state == QLatin1String("OFFLINE") || state == QLatin1String("Disconnected"))
        colour = QStringLiteral("#ef4444");
    else if (state == QLatin1String("Reconnecting") || state == QLatin1String("RECONNECTING"))
        colour = QStringLiteral("#f59e0b");
    led->setStyleSheet(QString::fromLatin1(kLedStyle).arg(colour));
}

// Either out pointer may be null when the caller has no use for that part. The LED and the value
// label handed out are children of the row and die with it, so they mustn't be used after it is
// deleted.
QWidget* makeStatusRow(const QString& caption, QFrame** ledOut, QLabel** valueOut) {
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 2, 0, 2);
    lay->setSpacing(8);
    QFrame* led = makeLed(row);
    auto* cap = new QLabel(caption.toUpper(), row);
    cap->setMinimumWidth(60);
    cap->setStyleSheet(QString::fromLatin1(kCaptionStyle).arg(QStringLiteral("#a0a5aa")));
    // A dash stands in until the caller writes a value through valueOut.
    auto* value = new QLabel(QStringLiteral("\u2014"), row);
    value->setStyleSheet(QString::fromLatin1(kCaptionStyle).arg(QStringLiteral("#f0f0f0")));
    lay->addWidget(led);
    lay->addWidget(cap);
    // The stretch gives spare width to the value, which keeps the LED and caption together at the
    // left.
    lay->addWidget(value, 1);
    if (ledOut)
        *ledOut = led;
    if (valueOut)
        *valueOut = value;
    return row;
}

QLabel* makeSectionHeader(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    label->setStyleSheet(QStringLiteral("color:%1;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;"
                                        "font-size:10px;font-weight:600;letter-spacing:0.15em;padding:8px 0 4px 0;"
                                        "border-bottom:1px solid %2;")
                             .arg(QStringLiteral("#ff6b35"), QStringLiteral("#1a1a1e")));
    return label;
}

QLabel* makeFormLabel(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    label->setStyleSheet(QString::fromLatin1(kCaptionStyle).arg(QStringLiteral("#a0a5aa")));
    label->setMinimumWidth(140);
    return label;
}

// The layout makes the editor a child of the row, so the row deletes it. With a null editor the
// row holds just its caption.
QWidget* makeFormRow(const QString& caption, QWidget* editor) {
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 1, 0, 1);
    lay->setSpacing(8);
    lay->addWidget(makeFormLabel(caption));
    if (editor) {
        editor->setMinimumHeight(22);
        editor->setMaximumHeight(24);
        lay->addWidget(editor, 1);
    }
    return row;
}

// Hover and pressed shades are derived from bg by scaling its brightness: #404040 gives #565656 on
// hover and #494949 when pressed. Pure black has no brightness to scale, so it stays black in all
// three states.
QString segmentButtonQss(const QColor& bg, const QColor& fg) {
    // One multi-argument arg() call, so a colour name can never be substituted again.
    return QStringLiteral("QPushButton { background:%1; color:%2; border:none;   border-radius:0; "
                          "padding:4px 12px; font-weight:600; }QPushButton:hover { background:%3; "
                          "}QPushButton:pressed { background:%4; }QPushButton:disabled { color:%5; "
                          "background:%6; }")
        .arg(bg.name(), fg.name(), bg.lighter(135).name(), bg.lighter(115).name(), kTextDimmed.name(), kBgCard.name());
}

// Hovering swaps the text and background colours, which is why %1 and %2 change places in that
// rule; `primary` picks the accent in place of grey.
QPushButton* makeBracketButton(const QString& text, bool primary) {
    auto* button = new QPushButton(QStringLiteral("[ %1 ]").arg(text.toUpper()));
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:0;padding:5px 11px;"
                       "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:10px;"
                       "font-weight:600;letter-spacing:0.1em;}QPushButton:hover{background:%2;color:%1;}"
                       "QPushButton:pressed{background:%3;color:%1;}")
            .arg(QStringLiteral("#020202"), primary ? QStringLiteral("#ff6b35") : QStringLiteral("#a0a5aa"),
                 QStringLiteral("#2a2a32")));
    button->setMinimumHeight(24);
    return button;
}

QPushButton* makeBracketButton(const char* english, bool primary) {
    QPushButton* button = makeBracketButton(tr_(english), primary);
    // The lambda looks the translation up again whenever it runs and repeats the brackets and
    // upper case, so its text matches what the other overload set. It captures the pointer, not
    // the characters, so `english` must outlive it, as a string literal does.
    showLocaleText(button, LocaleText([english] { return QStringLiteral("[ %1 ]").arg(tr_(english).toUpper()); }));
    return button;
}

} // namespace quorvane::style
