// The bracket templates' list, form and stored records.
#include "trading/planning/BracketTemplateWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/WrapRowLayout.h"
#include "core/WidgetRetranslation.h"
#include "core/prompt.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr const char* kBracketsGroup = "brackets";
constexpr int kNameLength = 40;
const char* const kBracketButtonStyle =
    "QPushButton { background:#1e1e25; color:#ff6b35; padding:6px 12px; border:1px solid #2a2a33; }";

struct Starter {
    const char* name;
    int qty;
    double tpR;
    const char* notes;
};
constexpr Starter kStarters[] = {
    {"Breakout_3R", 100, 3.0, QT_TR_NOOP("3R target on confirmed breakout.")},
    {"Scalp_1R", 200, 1.0, QT_TR_NOOP("Tight 1R scalp at level.")},
};

QDoubleSpinBox* decimalBox(QWidget* parent, double lo, double hi, const char* suffix, double value) {
    auto* box = new FigureSpinBox(parent);
    box->setRange(lo, hi);
    box->setDecimals(2);
    box->setSuffix(QString::fromLatin1(suffix));
    box->setValue(value);
    return box;
}

} // namespace

QString BracketTemplateWindow::nameProblem(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return tr_("Name cannot be empty.");
    // The settings store reads either slash as a group separator: such a name would be stored
    // under another template's group or split into nested groups.
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')))
        return tr_("A template name cannot contain \"/\" or \"\\\".");
    // The name box holds no more: a longer name came back cut there, and its Save stored a second
    // template under the cut name while the first kept its old figures.
    if (n.size() > kNameLength)
        return tr_("A template name has at most %1 characters.").arg(kNameLength);
    return {};
}

namespace {

// The templates beside their details where the width holds both panes' minimums, one above the
// other otherwise. The choice is made each time the layout places the panes, from the minimums
// it has just worked out: made in a resize it read them before a translated or restyled caption
// had changed them, and kept both panes side by side, squeezed below what they need.
class PanesLayout final : public QBoxLayout {
public:
    explicit PanesLayout(QWidget* parent) : QBoxLayout(QBoxLayout::TopToBottom, parent) {}

    // The window asks only for the narrower way, so a narrow dock lays it out at its own width.
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, itemAt(i)->minimumSize().width());
        return {widest + m.left() + m.right(), QBoxLayout::minimumSize().height()};
    }

    void setGeometry(const QRect& rect) override {
        const QMargins m = contentsMargins();
        int beside = m.left() + m.right() + spacing() * std::max(0, count() - 1);
        for (int i = 0; i < count(); ++i)
            beside += itemAt(i)->minimumSize().width();
        const Direction wanted = rect.width() >= beside ? LeftToRight : TopToBottom;
        if (wanted != direction())
            setDirection(wanted);
        QBoxLayout::setGeometry(rect);
    }
};

} // namespace

BracketTemplateWindow::BracketTemplateWindow(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(480);
    m_prompts.newName = [](QWidget* w, bool* ok) {
        return prompt::getText(w, tr_("New template"), tr_("Name:"), QLineEdit::Normal, QString(), ok);
    };
    m_prompts.alert = [](QWidget* w, const QString& title, const QString& text) { prompt::alert(w, title, text); };
    m_prompts.confirmDelete = [](QWidget* w, const QString& name) {
        return prompt::confirm(w, tr_("Delete"), tr_("Delete template \"%1\"?").arg(name), tr_("DELETE"));
    };
    buildUi();
    refreshList();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void BracketTemplateWindow::buildUi() {
    auto* h = new PanesLayout(this);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    const QString heading = QStringLiteral("<b style='color:#FF6B35;font-size:11pt'>%1</b>");
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(heading.arg(tr_("Templates")), this));
    m_list = new QListWidget(this);
    left->addWidget(m_list, 1);
    auto* leftButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+ New"), this);
    auto* del = new QPushButton(QStringLiteral("Delete"), this);
    del->setStyleSheet(QStringLiteral("QPushButton { color:#EF4444; }"));
    leftButtons->addWidget(add);
    leftButtons->addWidget(del);
    left->addLayout(leftButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(heading.arg(tr_("Details")), this));
    auto* form = new QFormLayout;
    // A caption longer than its column has room for stands over its field.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(kNameLength);
    // A starter's name reads whole beside its caption or, where the caption leaves it less
    // (the Arabic desk's long entry-offset caption held it to 90 px, scrolled), under it: the
    // form decides from the width alone.
    m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * 20);
    m_qty = new CountSpinBox(this);
    m_qty->setRange(1, 1000000);
    m_qty->setValue(100);
    m_offset = decimalBox(this, -10, 10, " %", 0);
    m_target = decimalBox(this, 0.1, 20, " R", 3);
    m_stop = decimalBox(this, 0.1, 20, " R", 1);
    m_notes = new QPlainTextEdit(this);
    m_notes->setMaximumHeight(80);
    m_notes->setPlaceholderText(tr_("Free-form notes — entry setup, market context, etc."));
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Default qty"), m_qty);
    form->addRow(QStringLiteral("Entry offset (% off mid)"), m_offset);
    form->addRow(QStringLiteral("Target"), m_target);
    // The stop price of the plan: the order word, not a halt button's Stop.
    auto* stopLabel = new QLabel(this);
    setSensedText(stopLabel, QStringLiteral("Stop"), QStringLiteral("Stop order type"));
    form->addRow(stopLabel, m_stop);
    form->addRow(QStringLiteral("Notes"), m_notes);
    right->addLayout(form);
    auto* rightButtons = new WrapRowLayout(6, 6);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    auto* apply = new QPushButton(QStringLiteral("Apply to Order Entry →"), this);
    save->setStyleSheet(QString::fromLatin1(kBracketButtonStyle));
    apply->setStyleSheet(QString::fromLatin1(kBracketButtonStyle));
    rightButtons->addWidget(save);
    rightButtons->addWidget(apply);
    right->addLayout(rightButtons);
    right->addStretch();
    h->addLayout(left, 1);
    h->addLayout(right, 2);
    connect(m_list, &QListWidget::currentRowChanged, this, &BracketTemplateWindow::onSelected);
    connect(add, &QPushButton::clicked, this, &BracketTemplateWindow::onNew);
    connect(del, &QPushButton::clicked, this, &BracketTemplateWindow::onDelete);
    connect(save, &QPushButton::clicked, this, &BracketTemplateWindow::onSave);
    connect(apply, &QPushButton::clicked, this, &BracketTemplateWindow::onApply);
}

QStringList BracketTemplateWindow::allTemplateNames() const {
    QSettings s;
    s.beginGroup(QLatin1String(kBracketsGroup));
    QStringList names = s.childGroups();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return names;
}

void BracketTemplateWindow::refreshList() {
    const QSignalBlocker block(m_list);
    m_list->clear();
    QStringList names = allTemplateNames();
    if (names.isEmpty()) {
        QSettings s;
        for (const Starter& t : kStarters) {
            s.beginGroup(QStringLiteral("%1/%2").arg(QLatin1String(kBracketsGroup), QLatin1String(t.name)));
            s.setValue(QStringLiteral("qty"), t.qty);
            s.setValue(QStringLiteral("entry_off"), 0.0);
            s.setValue(QStringLiteral("tp_r"), t.tpR);
            s.setValue(QStringLiteral("sl_r"), 1.0);
            // The starters' notes are the trader's own text once written: seeded in their language.
            s.setValue(QStringLiteral("notes"), tr_(t.notes));
            s.endGroup();
        }
        s.sync();
        names = allTemplateNames();
    }
    m_list->addItems(names);
    m_list->setCurrentRow(-1);
}

void BracketTemplateWindow::selectName(const QString& name) {
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text() == name) {
            m_list->setCurrentRow(i);
            return;
        }
}

void BracketTemplateWindow::showName(const QString& name) {
    // A template an older build stored under a longer name is shown and saved under that name
    // whole: cut to the box's length, its Save would store a second template under the cut name.
    // A name typed here is held to the box's length.
    m_name->setMaxLength(std::max(kNameLength, int(name.size())));
    m_name->setText(name);
}

void BracketTemplateWindow::loadFromSettings(const QString& name) {
    showName(name);
    QSettings s;
    s.beginGroup(QStringLiteral("%1/%2").arg(QLatin1String(kBracketsGroup), name));
    m_qty->setValue(s.value(QStringLiteral("qty"), 100).toInt());
    m_offset->setValue(s.value(QStringLiteral("entry_off"), 0.0).toDouble());
    m_target->setValue(s.value(QStringLiteral("tp_r"), 3.0).toDouble());
    m_stop->setValue(s.value(QStringLiteral("sl_r"), 1.0).toDouble());
    m_notes->setPlainText(s.value(QStringLiteral("notes")).toString());
}

void BracketTemplateWindow::saveToSettings(const QString& name) {
    QSettings s;
    s.beginGroup(QStringLiteral("%1/%2").arg(QLatin1String(kBracketsGroup), name));
    s.setValue(QStringLiteral("qty"), m_qty->value());
    s.setValue(QStringLiteral("entry_off"), m_offset->value());
    s.setValue(QStringLiteral("tp_r"), m_target->value());
    s.setValue(QStringLiteral("sl_r"), m_stop->value());
    s.setValue(QStringLiteral("notes"), m_notes->toPlainText());
}

void BracketTemplateWindow::onSelected(int row) {
    if (row < 0 || row >= m_list->count()) {
        showName(QString());
        return;
    }
    loadFromSettings(m_list->item(row)->text());
}

void BracketTemplateWindow::onNew() {
    bool ok = false;
    const QString name = m_prompts.newName ? m_prompts.newName(this, &ok).trimmed() : QString();
    if (!ok || name.isEmpty())
        return;
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        m_prompts.alert(this, tr_("Bracket"), problem);
        return;
    }
    showName(name);
    saveToSettings(name);
    refreshList();
    selectName(name);
}

void BracketTemplateWindow::onSave() {
    const QString name = m_name->text().trimmed();
    // The template's own stored name, however long, is the template's.
    const bool storedLong = name.size() > kNameLength && allTemplateNames().contains(name);
    if (const QString problem = storedLong ? QString() : nameProblem(name); !problem.isEmpty()) {
        m_prompts.alert(this, tr_("Bracket"), problem);
        return;
    }
    saveToSettings(name);
    refreshList();
    selectName(name);
}

void BracketTemplateWindow::onDelete() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count())
        return;
    const QString name = m_list->item(row)->text();
    if (!m_prompts.confirmDelete(this, name))
        return;
    {
        QSettings s;
        s.beginGroup(QLatin1String(kBracketsGroup));
        s.remove(name);
    }
    refreshList();
    showName(QString());
}

void BracketTemplateWindow::onApply() {
    emit templateApplied(m_name->text().trimmed(), m_qty->value(), m_offset->value(), m_target->value(),
                         m_stop->value());
}

} // namespace quorvane
