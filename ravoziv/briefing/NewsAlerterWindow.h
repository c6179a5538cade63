// The news keyword alerter: polls the service's headlines while shown, lists them newest at
// the top (at most 50), highlights those containing one of the trader's keywords, and toasts a
// new matching headline that arrives after the first batch. The keywords are kept in the
// settings ("news_alerter/keywords").
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;

namespace quorvane {

class PanelDataFetcher;

class NewsAlerterWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/news";
    static constexpr const char* kKeywordsKey = "news_alerter/keywords";
    static constexpr int kPollMs = 30000;
    static constexpr int kMaxRows = 50;
    // Headline ids remembered; past this the oldest are forgotten first, so a headline the
    // service still lists is never taken for news again.
    static constexpr int kMaxSeenIds = 4000;

    explicit NewsAlerterWindow(QWidget* parent = nullptr);

    QStringList keywords() const;
    bool matches(const QString& headline) const;
    int matchCount() const { return m_matches; }
    int totalCount() const { return m_total; }
    bool primed() const { return m_primed; }
    int seenCount() const { return int(m_seen.size()); }
    bool remembers(const QString& id) const { return m_seen.contains(id); }
    QTableWidget* table() const { return m_table; }
    QListWidget* keywordList() const { return m_keywords; }
    QLineEdit* keywordEdit() const { return m_edit; }
    QLabel* counter() const { return m_counter; }

public slots:
    // Asks for the headlines now (a show and the poll timer do).
    void refresh();
    void onAddKeyword();
    void onRemoveKeyword();
    void onNewsFetched(const QByteArray& payload);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildUi();
    void seedKeywords();
    QStringList loadKeywords() const;
    void persistKeywords();
    void showEmptyState();
    void pushHeadlineInternal(const QString& headline, bool live);
    void remember(const QString& id);

    QListWidget* m_keywords = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_del = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_counter = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_pollTimer = nullptr;
    QSet<QString> m_seen;
    std::deque<QString> m_seenOrder; // oldest first
    bool m_primed = false;
    int m_matches = 0;
    int m_total = 0;
    bool m_emptyShown = true;
};

} // namespace quorvane
