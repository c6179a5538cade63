/*
 * Builds modal dialogs on the heap, runs each in its own event loop and deletes it before
 * returning the answer. The input functions create a parentless editor, set it up and pass it to
 * runEditor, which frames it, adds the buttons and calls back to read the value while the editor
 * still exists. Confirm and alert use the same frame and buttons directly, without an editor. A
 * message too large for the screen is put in a scroll area while the frame is built.
 */
#include "prompt.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/FigureSpinBox.h"
#include "core/style.h"

namespace quorvane::prompt {

namespace {

// Plain pointers that own nothing: the layout and label belong to the dialog, so all three are
// valid until the caller deletes it.
struct Frame {
    QDialog* dialog;
    QVBoxLayout* layout;
    QLabel* label;
};

// A message longer than the screen (a broker's list of rejections, a pasted address) grew the
// dialog past the screen's edges, and its OK button with it. Such a message scrolls inside a
// dialog that stays on the screen; a short one is laid out as it always was.
void placeMessage(QDialog* dlg, QVBoxLayout* lay, QLabel* label) {
    const QScreen* screen = dlg->screen() ? dlg->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        lay->addWidget(label);
        return;
    }
    const QRect avail = screen->availableGeometry();
    // On a 1920x1080 available area the limits are 1440 wide and 540 high. The floors of 340 and
    // 120 take over on very small screens, where the fractions would leave too little to read.
    const int maxWidth = std::max(avail.width() * 3 / 4, 340);
    const int maxHeight = std::max(avail.height() / 2, 120);
    const QSize hint = label->sizeHint();
    const int width = std::min(hint.width(), maxWidth);
    // Wrapped text grows taller as it narrows, so the height is taken at the width the label will
    // really get, not from its hint.
    const int height = label->heightForWidth(width);
    if (hint.width() <= maxWidth && height <= maxHeight) {
        lay->addWidget(label);
        return;
    }
    auto* scroll = new QScrollArea(dlg);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the label follow the viewport's width and wrap there, so that a long message scrolls
    // down rather than sideways.
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar's extent is added so that a vertical scroll bar doesn't take width from the text. A
    // message 1000 wide and 900 high, under limits of 1440x540, gets a minimum of 1000 plus the
    // bar by 540.
    scroll->setMinimumSize(std::min(width + bar, maxWidth), std::min(height, maxHeight));
    scroll->setMaximumSize(maxWidth, maxHeight);
    lay->addWidget(scroll, 1);
}

// The style sheet and word wrap are set before placeMessage, which measures the label and would
// otherwise size it for another font or for unwrapped text.
Frame makeFrame(QWidget* parent, const QString& title, const QString& text, Qt::WindowFlags flags) {
    auto* dlg = new QDialog(parent, flags);
    dlg->setWindowTitle(title);
    dlg->setModal(true);
    dlg->setStyleSheet(style::dialogStyle());
    dlg->setMinimumWidth(340);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(16, 14, 16, 12);
    lay->setSpacing(8);
    auto* label = new QLabel(text, dlg);
    label->setWordWrap(true);
    placeMessage(dlg, lay, label);
    return {dlg, lay, label};
}

// The box goes in at the end of the layout, so it has to be called after the editor is added for
// the buttons to stand below it.
QDialogButtonBox* addButtons(const Frame& f, QDialogButtonBox::StandardButtons buttons) {
    auto* box = new QDialogButtonBox(buttons, f.dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, f.dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, f.dialog, &QDialog::reject);
    f.layout->addWidget(box);
    return box;
}

// Runs the shared frame around an editor; onAccept reads the editor before it is destroyed.
bool runEditor(QWidget* parent, const QString& title, const QString& label, QWidget* editor, Qt::WindowFlags flags,
               const std::function<void()>& onAccept) {
    const Frame f = makeFrame(parent, title, label, flags);
    editor->setParent(f.dialog);
    f.layout->addWidget(editor);
    addButtons(f, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    editor->setFocus(Qt::OtherFocusReason);
    const bool accepted = f.dialog->exec() == QDialog::Accepted;
    if (accepted)
        onAccept();
    // Takes the editor with it, since the editor became its child above; nothing may read the
    // editor after this.
    delete f.dialog;
    return accepted;
}

} // namespace

// Cancelling returns an empty string, not the starting text. Accepting an empty field returns the
// same, so only `ok` tells the two apart.
QString getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                const QString& text, bool* ok, Qt::WindowFlags flags) {
    auto* edit = new QLineEdit;
    edit->setEchoMode(mode);
    edit->setText(text);
    edit->selectAll();
    QString result;
    const bool accepted = runEditor(parent, title, label, edit, flags, [&] { result = edit->text(); });
    if (ok)
        *ok = accepted;
    return result;
}

double getDouble(QWidget* parent, const QString& title, const QString& label, double value, double min, double max,
                 int decimals, bool* ok, Qt::WindowFlags flags, double step) {
    auto* box = new FigureSpinBox;
    // Range and decimals come before the value, because a spin box fits a new value to the limits
    // it holds at that moment.
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setValue(value);
    box->selectAll();
    // A cancelled dialog returns the caller's value as passed, not the one the box fitted to its
    // range: 12 with a maximum of 10 shows 10 but comes back as 12.
    double result = value;
    const bool accepted = runEditor(parent, title, label, box, flags, [&] { result = box->value(); });
    if (ok)
        *ok = accepted;
    return result;
}

int getInt(QWidget* parent, const QString& title, const QString& label, int value, int min, int max, int step, bool* ok,
           Qt::WindowFlags flags) {
    auto* box = new CountSpinBox;
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    box->selectAll();
    int result = value;
    const bool accepted = runEditor(parent, title, label, box, flags, [&] { result = box->value(); });
    if (ok)
        *ok = accepted;
    return result;
}

QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
                bool editable, bool* ok, Qt::WindowFlags flags) {
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setEditable(editable);
    QString result;
    if (current >= 0 && current < items.size()) {
        combo->setCurrentIndex(current);
        result = items.at(current);
    } else {
        // Filling an empty combo box selects its first item, so an index outside the list has to
        // clear that choice; cancelling then returns an empty string.
        combo->setCurrentIndex(-1);
    }
    const bool accepted = runEditor(parent, title, label, combo, flags, [&] { result = combo->currentText(); });
    if (ok)
        *ok = accepted;
    return result;
}

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& okText,
             const QString& cancelText, Qt::WindowFlags flags) {
    const Frame f = makeFrame(parent, title, text, flags);
    QDialogButtonBox* box = addButtons(f, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* okButton = box->button(QDialogButtonBox::Ok);
    QPushButton* cancelButton = box->button(QDialogButtonBox::Cancel);
    if (!okText.isEmpty())
        okButton->setText(okText);
    if (!cancelText.isEmpty())
        cancelButton->setText(cancelText);
    // A stray Return must never confirm: Cancel is the default and holds the focus.
    okButton->setDefault(false);
    // An auto-default button becomes the default once it has the focus, so Return after tabbing to
    // OK would confirm. With this off it takes Space or a click.
    okButton->setAutoDefault(false);
    cancelButton->setDefault(true);
    cancelButton->setFocus(Qt::OtherFocusReason);
    const bool accepted = f.dialog->exec() == QDialog::Accepted;
    delete f.dialog;
    return accepted;
}

void alert(QWidget* parent, const QString& title, const QString& text, Qt::WindowFlags flags) {
    const Frame f = makeFrame(parent, title, text, flags);
    // Lets the user copy the message; the label pointer holds whether the label sits in the layout
    // or in a scroll area.
    f.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QDialogButtonBox* box = addButtons(f, QDialogButtonBox::Ok);
    box->button(QDialogButtonBox::Ok)->setFocus(Qt::OtherFocusReason);
    f.dialog->exec();
    delete f.dialog;
}

} // namespace quorvane::prompt
