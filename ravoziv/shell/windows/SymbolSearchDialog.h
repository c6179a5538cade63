// The small modal picker for one symbol: the known instruments filtered as the trader types,
// further matches asked of the service (listed companies and the like), starred favourites
// listed first, and a pick that switches the global symbol or, in pick-only mode, only hands
// the symbol back to the opener. A symbol nothing lists can still be taken as typed.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

// What a symbol field says when the text in it cannot be taken as typed (see `typedSymbol`).
QString typedSymbolRefusal(const QString& text);

class SymbolSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The bus is not owned and may be null.
    explicit SymbolSearchDialog(SymbolBus* bus, QWidget* parent = nullptr);

    static constexpr char kStarredKey[] = "symbols/starred";
    static constexpr int kDebounceMs = 140;
    static constexpr int kRemoteLimit = 25;

    // Set by the opener before exec: a pick leaves the bus alone.
    bool pickOnly = false;
    // The symbol picked, trimmed and upper case; empty until one was taken.
    QString chosenSymbol;

    void setPickOnly(bool on) { pickOnly = on; }
    bool isPickOnly() const { return pickOnly; }
    QString pickedSymbol() const { return chosenSymbol; }

    // The stored favourites, trimmed, upper case, without blanks or repeats, in starring order.
    static QStringList loadStarred();
    QStringList starred() const { return m_starred; }

    QLineEdit* inputField() const { return m_input; }
    QListWidget* list() const { return m_list; }
    QLabel* statusLabel() const { return m_status; }
    QTimer* debounceTimer() const { return m_debounce; }

signals:
    void picked(const QString& symbol);

public slots:
    // The symbol typed in full first, then the starred symbols among the items, then the rest;
    // row 0 current.
    void setItems(const QStringList& items);
    void onFilterTextChanged(const QString& text);
    // The list and status for the field's text, without asking the service again.
    void refilter();
    // Takes the current row and accepts; no current row keeps the dialog open.
    void onPickCurrent();
    void takeCurrent() { onPickCurrent(); }
    void onContextMenu(const QPoint& viewportPos);
    void toggleStarCurrent();
    void queryRemote(const QString& text);
    // A service reply ("query", "rows" of "ticker" and "name"); a reply to another query is dropped.
    void onRemoteReply(const QByteArray& bytes);
    // The service did not answer: said under the list, which keeps the built-in hits, until a
    // reply comes.
    void onRemoteFailed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void sendRemoteQuery();
    QString currentSymbol() const;

    SymbolBus* m_bus = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_debounce = nullptr;
    QString m_pendingQuery;
    // The last failure's few words while the service is not answering; empty once it answers.
    QString m_remoteFailure;
    QStringList m_starred;
    QLineEdit* m_input = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace quorvane
