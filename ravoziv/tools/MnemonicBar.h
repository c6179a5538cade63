// The main window's command line, left of the index marquee: a symbol ("ES"), a symbol and a
// panel verb ("ES CHART"), a panel code ("ACCT") or a command word ("TF 5m", "BUY 5 ES",
// "ALERT ES 5850", "THEME LIGHT", "LAYOUT Research", "HELP"); Return runs it. Symbol
// suggestions come from the service in a drop-down, and the rest of a panel verb shows as grey
// inline text that Tab or Right accepts. Lines that ran go into a history Up and Down browse.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QCompleter;
class QStringListModel;
class QTimer;

namespace quorvane {

class ShellHost;
class PanelDataFetcher;

class MnemonicBar : public QLineEdit {
    Q_OBJECT
public:
    MnemonicBar(ShellHost* window, QWidget* parent = nullptr);

    static constexpr int kHistoryMax = 50;
    static constexpr int kSuggestionDebounceMs = 150;

    // Runs one command line; true when it did something.
    bool tryExecute(const QString& line);
    // The part of a line that is a symbol query ("es ch" -> "es"); empty for a command line.
    QString symbolQueryPart(const QString& text) const;
    // The rest of the one panel verb the second word starts ("es ch" -> "ART").
    QString computeGhost(const QString& text) const;
    // A word that may name a symbol: letters and digits of any script, with single ".", "-" or
    // "/" marks between them.
    static bool isSymbolToken(const QString& word);
    // BUY, SELL, ALERT, LAYOUT, THEME, TF, HELP.
    static bool isCommandWord(const QString& upperWord);

    QString ghost() const { return m_ghost; }
    const QStringList& history() const { return m_history; }
    QCompleter* suggestionCompleter() const { return m_completer; }
    QStringListModel* suggestionModel() const { return m_model; }
    QTimer* suggestionTimer() const { return m_suggestionTimer; }
    // The list of suggestions, made and coloured the first time it is needed.
    QAbstractItemView* suggestionPopup();

public slots:
    void onReturn();
    void onSuggestionPicked(const QString& entry);
    void historyUp();
    void historyDown();
    void historyPush(const QString& line);
    void requestSuggestions(const QString& text);
    // A suggestion reply ("query", "rows" with "ticker" and "name").
    void onSuggestionReply(const QByteArray& bytes);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void sendSuggestionRequest();
    void flashRefused();
    void acceptGhost();
    bool runOrder(const QString& side, const QString& qtyWord, const QString& symbolWord);
    void status(const QString& text, int ms) const;
    void hideSuggestions();

    QCompleter* m_completer = nullptr;
    bool m_popupMade = false;
    QStringListModel* m_model = nullptr;
    QTimer* m_suggestionTimer = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QString m_pendingQuery;
    QPointer<ShellHost> m_window;
    QStringList m_history;
    int m_historyIndex = -1;
    QString m_ghost;
};

} // namespace quorvane
