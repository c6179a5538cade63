// See TraderChoices.h.
#include "TraderChoices.h"

#include <QComboBox>

#include "preferences/SettingsDialog.h"

namespace quorvane::testkit {

void chooseRestoreLastLayout(QWidget* window) {
    SettingsDialog dialog(window);
    dialog.showTab(QStringLiteral("General"));
    auto* layout = dialog.findChild<QComboBox*>(QStringLiteral("prefOpeningLayout"));
    if (!layout)
        return;
    const int restoreLast = layout->findData(QString());
    layout->setCurrentIndex(restoreLast >= 0 ? restoreLast : 0);
    dialog.onAccept();
}

} // namespace quorvane::testkit
