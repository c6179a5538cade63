// The frameless popup in which the trader types a few letters and runs any command, opens a
// panel ("#") or switches the active symbol ("@"). One per main window, reused per opening.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "shell/SymbolBus.h"

class QLineEdit;
class QListWidget;

namespace quorvane {

struct Command;

class CommandPalette : public QDialog {
    Q_OBJECT
public:
    // Item data roles of the list rows.
    enum Role {
        CommandIdRole = Qt::UserRole + 1,
        RowKindRole = Qt::UserRole + 2, // 0 command, 1 symbol
        SymbolRole = Qt::UserRole + 3,
        SpansRole = Qt::UserRole + 4,
    };
    static constexpr int kRecentLimit = 8;
    static constexpr int kSymbolLimit = 40;

    explicit CommandPalette(QWidget* parent = nullptr);

    void setSymbolBus(SymbolBus* bus) { m_symbolBus = bus; }
    void showAndFocus();
    void refreshList(const QString& text);
    void executeSelected();

    QLineEdit* queryEdit() const { return m_edit; }
    QListWidget* listWidget() const { return m_list; }
    // Whether the last opening painted an opaque background because nothing composites.
    bool drawnOpaque() const { return m_drawnOpaque; }

    static void addHeader(QListWidget* list, const QString& text);
    static void addCommandRow(QListWidget* list, const Command& command, const QList<int>& spans,
                              const QHash<QString, QString>& overrides);
    // The title as shown: translated whole, or area and action translated separately.
    static QString displayTitle(const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onQueryChanged(const QString& text);
    void onItemActivated();

private:
    void moveSelection(int step);

    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    bool m_drawnOpaque = false;
    QPointer<SymbolBus> m_symbolBus;
    QHash<QString, QString> m_overrides;
};

} // namespace quorvane
