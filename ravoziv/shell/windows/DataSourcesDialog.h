// A static page saying where each family of the terminal's data comes from and how fresh it
// is. Fixed text only: it fetches nothing and keeps nothing.
#pragma once

#include <QDialog>

namespace quorvane {

class DataSourcesDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataSourcesDialog(QWidget* parent = nullptr);

private:
    QWidget* section(QWidget* parent, const QString& title, const QString& badge, bool live, const QString& body);
};

} // namespace quorvane
