// Five role-based workspace templates, each beside a sketch of the layout it produced when it
// was last applied on this machine. The dialog opens no panels: the caller's callback does.
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;

namespace quorvane {

class WorkspaceTemplatesDialog : public QDialog {
    Q_OBJECT
public:
    enum Template { Scalper = 0, SwingTrader = 1, OptionsTrader = 2, MacroResearch = 3, Quant = 4 };

    explicit WorkspaceTemplatesDialog(std::function<void(Template)> callback, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose();

    QListWidget* m_list = nullptr;
    std::function<void(Template)> m_callback;
    bool m_heightFitted = false;
};

} // namespace quorvane
