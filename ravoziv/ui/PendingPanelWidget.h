// Stands in the final dock of a panel whose window is not built yet: it shows the panel's
// title, its heading for catalog entries, and a line saying the panel is not available. It
// fetches nothing and runs no timer, so a layout can hold it at no cost until the real
// window replaces it in the same dock.
#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

class PendingPanelWidget : public QWidget {
    Q_OBJECT
public:
    // parent may be null (a panel built without a dock for an off-screen shot).
    PendingPanelWidget(const QString& title, const QString& heading, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString heading() const { return m_heading; }
    // The line shown under the title, in the current language.
    static QString unavailableLine();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_heading;
};

} // namespace quorvane
