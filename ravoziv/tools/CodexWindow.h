// The ship's codex: a read-only browser of every fact the co-pilot and the help answer from,
// grouped into sections in a tree, with a fuzzy filter and a pane that shows the selected
// section or fact exactly as stored. Keyboard first: typing anywhere filters, the arrows walk
// the matches, Escape clears.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "tools/CodexFacts.h"

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

class CodexWindow : public QWidget {
    Q_OBJECT
public:
    explicit CodexWindow(QWidget* parent = nullptr);

    // The section of a fact, from its id's prefix, else its panel key.
    static QString categoryForFact(const CodexFact& fact);
    // 0..100: title prefix 96, title substring 82, id prefix 90, id substring 78, the query's
    // letters in order in the title at least 68, and never below the weighted ratio.
    static int bestScore(const QString& query, const QString& title, const QString& id);
    // Rows below this score are hidden.
    static constexpr int kShowThreshold = 58;
    // The sections in tree order.
    static const QStringList& sectionOrder();

    int factRowCount() const;
    int factCount() const { return int(m_facts.size()); }
    QLineEdit* filterEdit() const { return m_filter; }
    QTreeWidget* tree() const { return m_tree; }
    QTextBrowser* detail() const { return m_detail; }
    QLabel* footer() const { return m_footer; }

public slots:
    void applyFilter(const QString& text);
    // Puts a non-empty text into the filter (which filters at once, all selected); always
    // gives the filter the keyboard.
    void focusFilter(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void populateTree();
    void renderOverview();
    void renderCategory(QTreeWidgetItem* section);
    void renderFact(int index);
    void updateFooter(int matching);
    void onCurrentChanged(QTreeWidgetItem* current);

    // One read of the databank; it does not change while the window lives.
    QList<CodexFact> m_facts;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTextBrowser* m_detail = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace quorvane
