// The global symbol of the main window: one canonical symbol text that panels follow and
// that link group 1 mirrors. Emits only on a real change, which ends publish loops.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class SymbolBus : public QObject {
    Q_OBJECT
public:
    explicit SymbolBus(QObject* parent = nullptr);

    QString symbol() const { return m_symbol; }

public slots:
    // Canonicalises the text; an empty result or an unchanged symbol emits nothing.
    void setSymbol(const QString& symbol);
    void clear();

signals:
    void symbolChanged(const QString& symbol);

private:
    QString m_symbol;
};

} // namespace quorvane
