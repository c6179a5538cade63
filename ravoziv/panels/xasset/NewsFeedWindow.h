// The docked headline list: the service's news feed in a three-column table under a filter
// and a status line. The workspace symbol only filters and highlights (a symbol change never
// asks the service again); headlines stay unread until marked, and the marks outlive replies
// for the window's life.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

struct NewsEntry {
    QString id;
    QString time; // "HH:mm:ss" on the display clock, or "--:--:--"
    QString title;
    bool unread = true;
};

// The names a headline calls the workspace instrument by: the symbol as the desk writes it, a
// crypto symbol's base asset (BTC for BTC-PERP, the form the desk gives every coin), a dated
// futures contract's root (ES for ESH6), and a currency pair run together and with its slash
// (EURUSD and EUR/USD for EURUSD=X). The wire writes "BTC jumps", never "BTC-PERP jumps".
QStringList headlineNames(const QString& symbol);
// Whether a headline names the symbol by one of those names, without regard to case and as a
// word of its own: "ES" is found in "ES futures slip", never inside "shares".
bool headlineMentions(const QString& title, const QString& symbol);
bool headlineMentions(const QString& title, const QStringList& names);

// A headline as the one-line cell shows it: every run of blanks, tabs and line breaks one space,
// none at either end, and past kMaxHeadlineChars cut with an ellipsis. A wire story's line break
// would otherwise set the title as two lines in a row one line high, the first one cut away, and
// a story body sent as the title would be laid out whole on every repaint. Empty when nothing is
// left to read.
inline constexpr int kMaxHeadlineChars = 400;
QString shownHeadline(const QString& title);

class NewsFeedWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/news";
    static constexpr int kMaxEntries = 200;

    explicit NewsFeedWindow(SymbolBus* bus, QWidget* parent = nullptr);

    const std::deque<NewsEntry>& entries() const { return m_entries; }
    QString statusText() const { return m_status; }
    QString workspaceSymbol() const { return m_workspaceSymbol; }
    QTableWidget* table() const { return m_table; }
    QComboBox* filterBox() const { return m_filter; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* markReadButton() const { return m_markRead; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);
    void onSymbolChanged(const QString& symbol);
    void onFilterChanged();
    void onMarkRead();

protected:
    void showEvent(QShowEvent* event) override;
    // A theme switch recolours the sheet from its authored text and the rows from the palette.
    void changeEvent(QEvent* event) override;

private:
    void buildUi();
    void refreshTable();

    SymbolBus* m_bus;
    PanelDataFetcher* m_fetcher = nullptr;
    QString m_workspaceSymbol;
    QTimer* m_refreshTimer = nullptr;
    QTableWidget* m_table = nullptr;
    QComboBox* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_markRead = nullptr;
    QString m_status;
    std::deque<NewsEntry> m_entries;
    QSet<QString> m_readIds;
    bool m_retinting = false;
};

} // namespace quorvane
