// The codex; see CodexWindow.h.
#include "tools/CodexWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <rapidfuzz/fuzz.hpp>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "shell/KeptSplitter.h"

namespace quorvane {

namespace {

const QString kCodexSep = QStringLiteral(" · ");

QString codexBodyBlock(const QString& label, const QColor& labelColour, const QString& body, const QColor& bodyColour) {
    return QStringLiteral("<div style='color:%1;font-size:8pt;font-weight:600;margin-top:10px'>%2</div>"
                          "<div style='color:%3;font-size:9pt;margin-top:2px'>%4</div>")
        .arg(labelColour.name(), label, bodyColour.name(), body);
}

bool codexPrintable(const QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

const QStringList& CodexWindow::sectionOrder() {
    static const QStringList order{QStringLiteral("Panels"),  QStringLiteral("Concepts"), QStringLiteral("Glossary"),
                                   QStringLiteral("Symbols"), QStringLiteral("How-To"),   QStringLiteral("Market Lore"),
                                   QStringLiteral("The Ship")};
    return order;
}

QString CodexWindow::categoryForFact(const CodexFact& fact) {
    static const struct {
        const char* prefix;
        const char* section;
    } kPrefixes[] = {{"gloss_", "Glossary"},   {"concept_", "Concepts"}, {"how_", "How-To"},
                     {"op_", "How-To"},        {"hist_", "Market Lore"}, {"sym_", "Symbols"},
                     {"product_", "The Ship"}, {"panel_", "Panels"}};
    for (const auto& p : kPrefixes)
        if (fact.id.startsWith(QLatin1String(p.prefix)))
            return QLatin1String(p.section);
    return fact.panelKey.isEmpty() ? QStringLiteral("Concepts") : QStringLiteral("Panels");
}

int CodexWindow::bestScore(const QString& query, const QString& title, const QString& id) {
    const QString q = query.toLower();
    const QString t = title.toLower();
    const QString d = id.toLower();
    int s = t.startsWith(q) ? 96 : (t.contains(q) ? 82 : 0);
    if (!d.isEmpty()) {
        if (d.startsWith(q))
            s = std::max(s, 90);
        else if (d.contains(q))
            s = std::max(s, 78);
    }
    // The query's letters in order, however scattered: tighter runs score higher.
    if (!q.isEmpty()) {
        qsizetype matched = 0;
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < t.size() && matched < q.size(); ++i) {
            if (t.at(i) == q.at(matched)) {
                if (first < 0)
                    first = i;
                last = i;
                ++matched;
            }
        }
        if (matched == q.size()) {
            const qsizetype n = q.size();
            s = std::max(s, int(68 + 24 * n / std::max<qsizetype>(1, last - first + 1)));
        }
    }
    const QByteArray qa = query.toUtf8();
    const QByteArray ta = title.toUtf8();
    const double ratio = rapidfuzz::fuzz::WRatio(std::string_view(qa.constData(), size_t(qa.size())),
                                                 std::string_view(ta.constData(), size_t(ta.size())), 0.0);
    return std::max(s, int(ratio));
}

CodexWindow::CodexWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(420, 240);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr_("filter the databank…  (type to filter, arrows to move, Esc clears)"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFont(uiFont(9, QFont::Normal));
    connect(m_filter, &QLineEdit::textChanged, this, &CodexWindow::applyFilter);
    root->addWidget(m_filter);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_tree = new QTreeWidget(split);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_detail = new QTextBrowser(split);
    m_detail->setOpenLinks(false);
    m_detail->setOpenExternalLinks(false);
    split->addWidget(m_tree);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({230, 430});
    split->setObjectName(QStringLiteral("codexSplit"));
    keepSplitterSizes(split, QStringLiteral("codex/split"));
    root->addWidget(split, 1);

    m_footer = new QLabel(this);
    m_footer->setFont(uiFont(8, QFont::Normal));
    // In a side column of the desk the footer's line is longer than the column in German or
    // French: it wraps rather than cut.
    m_footer->setWordWrap(true);
    QPalette pal = m_footer->palette();
    pal.setColor(QPalette::WindowText, kTextDimmed);
    m_footer->setPalette(pal);
    root->addWidget(m_footer);

    setFocusProxy(m_filter);
    m_filter->installEventFilter(this);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentChanged(current); });

    m_facts = codexFacts();
    populateTree();
    renderOverview();
    updateFooter(factRowCount());
}

int CodexWindow::factRowCount() const {
    int n = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        n += m_tree->topLevelItem(i)->childCount();
    return n;
}

void CodexWindow::populateTree() {
    QHash<QString, QList<int>> bySection;
    for (int i = 0; i < int(m_facts.size()); ++i)
        bySection[categoryForFact(m_facts[i])].append(i);
    m_tree->clear();
    for (const QString& section : sectionOrder()) {
        QList<int> indices = bySection.value(section);
        if (indices.isEmpty())
            continue;
        std::stable_sort(indices.begin(), indices.end(), [this](int a, int b) {
            return m_facts[a].title.compare(m_facts[b].title, Qt::CaseInsensitive) < 0;
        });
        auto* head = new QTreeWidgetItem(m_tree);
        head->setText(0, tr_(section).toUpper() + QStringLiteral("  —  %1").arg(indices.size()));
        head->setData(0, Qt::UserRole, -1);
        QFont f = head->font(0);
        f.setWeight(QFont::Bold);
        head->setFont(0, f);
        head->setForeground(0, kTextMuted);
        for (int index : indices) {
            auto* row = new QTreeWidgetItem(head);
            row->setText(0, m_facts[index].title);
            row->setData(0, Qt::UserRole, index);
        }
        head->setExpanded(false);
    }
}

void CodexWindow::applyFilter(const QString& text) {
    const QString q = text.trimmed();
    if (q.isEmpty()) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* head = m_tree->topLevelItem(i);
            head->setHidden(false);
            head->setExpanded(false);
            for (int j = 0; j < head->childCount(); ++j)
                head->child(j)->setHidden(false);
        }
        m_tree->setCurrentItem(nullptr);
        renderOverview();
        updateFooter(int(m_facts.size()));
        return;
    }
    QTreeWidgetItem* best = nullptr;
    int bestValue = -1;
    int shown = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* head = m_tree->topLevelItem(i);
        int shownHere = 0;
        for (int j = 0; j < head->childCount(); ++j) {
            QTreeWidgetItem* row = head->child(j);
            const int index = row->data(0, Qt::UserRole).toInt();
            int score = -1;
            if (index >= 0 && index < int(m_facts.size())) {
                const CodexFact& f = m_facts[index];
                score = bestScore(q, f.title, f.id);
                for (const QString& alias : f.aliases) {
                    if (score >= 96)
                        break;
                    score = std::max(score, bestScore(q, alias, QString()));
                }
            }
            const bool show = score >= kShowThreshold;
            row->setHidden(!show);
            if (!show)
                continue;
            ++shown;
            ++shownHere;
            if (score > bestValue) {
                bestValue = score;
                best = row;
            }
        }
        head->setHidden(shownHere == 0);
        head->setExpanded(shownHere > 0);
    }
    if (best) {
        m_tree->setCurrentItem(best);
        m_tree->scrollToItem(best);
    } else {
        m_tree->setCurrentItem(nullptr);
        m_detail->setHtml(QStringLiteral("<div style='color:%1;font-size:9pt'>No entry matches \"%2\".</div>"
                                         "<div style='color:%3;font-size:8pt;margin-top:6px'>The databank doesn't "
                                         "cover it yet.</div>")
                              .arg(kTextMuted.name(), q.toHtmlEscaped(), kTextDimmed.name()));
    }
    updateFooter(shown);
}

void CodexWindow::focusFilter(const QString& text) {
    if (!text.isEmpty()) {
        m_filter->setText(text);
        m_filter->selectAll();
    }
    m_filter->setFocus(Qt::ShortcutFocusReason);
}

void CodexWindow::renderOverview() {
    if (m_facts.isEmpty()) {
        m_detail->setHtml(
            QStringLiteral("<div style='color:%1;font-size:9pt'>%2</div>")
                .arg(kTextMuted.name(),
                     tr_("Databank empty — databank.json is missing beside the executable.").toHtmlEscaped()));
        return;
    }
    QStringList sections;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        sections.append(m_tree->topLevelItem(i)->text(0).toHtmlEscaped());
    m_detail->setHtml(
        QStringLiteral("<div style='color:%1;font-size:12pt;font-weight:600'>%2</div>")
            .arg(kAccent.name(), tr_("SHIP'S CODEX").toHtmlEscaped()) +
        QStringLiteral("<div style='color:%1;font-size:9pt;margin-top:4px'>%2</div>")
            .arg(kTextPrimary.name(), tr_("Every fact the ship answers from, in one place. Pick a section on the left, "
                                          "or just type to filter.")
                                          .toHtmlEscaped()) +
        QStringLiteral("<div style='color:%1;font-size:9pt;margin-top:10px'>%2</div>")
            .arg(kTextSecondary.name(), sections.join(kCodexSep)) +
        QStringLiteral("<div style='color:%1;font-size:8pt;margin-top:10px'>%2</div>")
            .arg(kTextDimmed.name(), tr_("Read-only: this pane renders the databank exactly — what you read here is "
                                         "what the ship says.")
                                         .toHtmlEscaped()));
}

void CodexWindow::renderCategory(QTreeWidgetItem* section) {
    QStringList titles;
    for (int j = 0; j < section->childCount(); ++j)
        if (!section->child(j)->isHidden())
            titles.append(section->child(j)->text(0).toHtmlEscaped());
    m_detail->setHtml(
        QStringLiteral("<div style='color:%1;font-size:8pt;font-weight:600'>%2</div>")
            .arg(kTextDimmed.name(), tr_("SECTION").toHtmlEscaped()) +
        QStringLiteral("<div style='color:%1;font-size:12pt;font-weight:600'>%2</div>")
            .arg(kAccent.name(), section->text(0).toHtmlEscaped()) +
        QStringLiteral("<div style='color:%1;font-size:8pt;margin-top:2px'>%2</div>")
            .arg(kTextDimmed.name(), trCountArg("%1 entry — arrows walk it, typing filters.",
                                                "%1 entries — arrows walk them, typing filters.", titles.size())
                                         .toHtmlEscaped()) +
        QStringLiteral("<div style='color:%1;font-size:9pt;margin-top:8px'>%2</div>")
            .arg(kTextSecondary.name(), titles.join(kCodexSep)));
}

void CodexWindow::renderFact(int index) {
    if (index < 0 || index >= int(m_facts.size()))
        return;
    const CodexFact& f = m_facts[index];
    QString html = QStringLiteral("<div style='color:%1;font-size:8pt'>%2%3%4</div>")
                       .arg(kTextDimmed.name(), tr_(categoryForFact(f)).toUpper(), kCodexSep, f.id.toHtmlEscaped()) +
                   QStringLiteral("<div style='color:%1;font-size:12pt;font-weight:600;margin-top:2px'>%2</div>")
                       .arg(kAccent.name(), f.title.toHtmlEscaped()) +
                   QStringLiteral("<div style='color:%1;font-size:9pt;margin-top:6px'>%2</div>")
                       .arg(kTextPrimary.name(), f.fact.toHtmlEscaped());
    if (!f.commonTrap.isEmpty())
        html += codexBodyBlock(tr_("COMMON MISREAD"), kAccentDim, f.commonTrap.toHtmlEscaped(), kTextSecondary);
    if (!f.spoken.isEmpty() && f.spoken != f.fact)
        html += codexBodyBlock(tr_("SPOKEN LINE"), kTextDimmed, f.spoken.toHtmlEscaped(), kTextMuted);
    if (!f.aliases.isEmpty()) {
        QStringList escaped;
        for (const QString& a : f.aliases)
            escaped.append(a.toHtmlEscaped());
        html += codexBodyBlock(tr_("ALSO ANSWERS TO"), kTextDimmed, escaped.join(kCodexSep), kTextMuted);
    }
    if (!f.panelKey.isEmpty())
        html += QStringLiteral("<div style='color:%1;font-size:8pt;margin-top:10px'>%2</div>")
                    .arg(kTextDimmed.name(), tr_("Describes the \"%1\" panel — open it from Add Panel or the Ctrl+P "
                                                 "palette.")
                                                 .arg(f.panelKey)
                                                 .toHtmlEscaped());
    m_detail->setHtml(html);
}

void CodexWindow::updateFooter(int matching) {
    const int total = int(m_facts.size());
    if (total == 0)
        m_footer->setText(tr_("databank empty — databank.json missing beside the executable"));
    else if (matching < total)
        // The facts and their verb agree with the ones that match ("1 / 9 fait correspond").
        m_footer->setText(trCount("%1 / %2 facts match", "%1 / %2 facts match", matching).arg(matching).arg(total));
    else
        m_footer->setText(trCountArg("%1 fact", "%1 facts", total) + kCodexSep +
                          trCountArg("%1 section", "%1 sections", m_tree->topLevelItemCount()) + kCodexSep +
                          tr_("read-only, straight from the ship's databank"));
}

void CodexWindow::onCurrentChanged(QTreeWidgetItem* current) {
    if (!current)
        return;
    const int index = current->data(0, Qt::UserRole).toInt();
    if (index < 0)
        renderCategory(current);
    else
        renderFact(index);
}

void CodexWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !m_filter->text().isEmpty()) {
        m_filter->clear();
        m_filter->setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    }
    if (codexPrintable(event)) {
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->insert(event->text());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CodexWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_filter) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(m_tree, &copy);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (QTreeWidgetItem* current = m_tree->currentItem(); current && current->data(0, Qt::UserRole).toInt() < 0)
                current->setExpanded(!current->isExpanded());
            return true;
        case Qt::Key_Escape:
            if (!m_filter->text().isEmpty()) {
                m_filter->clear();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    if (watched == m_tree) {
        if (codexPrintable(key)) {
            m_filter->setFocus(Qt::ShortcutFocusReason);
            m_filter->insert(key->text());
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            m_filter->setFocus(Qt::ShortcutFocusReason);
            m_filter->backspace();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
