// Stands in for the market board in the desk tests: the board steps reach it through this slot.
// A header of its own, so the test that uses it compiles alone without a generated moc file.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvane::desktest {

class BoardStandIn : public QWidget {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void openOnPreset(const QString& id) { opened << id; }
};

} // namespace quorvane::desktest
