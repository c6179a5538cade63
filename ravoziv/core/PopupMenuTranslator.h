// Event filter that re-expresses menus and dialogs in the current locale as they are shown.
#pragma once

#include <QObject>

namespace quorvane {

class PopupMenuTranslator : public QObject {
public:
    explicit PopupMenuTranslator(QObject* watched);
    ~PopupMenuTranslator() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quorvane
