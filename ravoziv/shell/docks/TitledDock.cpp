// Docks titled from their English source; see TitledDock.h.
#include "shell/docks/TitledDock.h"

#include <DockWidget.h>

#include "core/Translation.h"

namespace quorvane {

ads::CDockWidget* newTitledDock(const QString& englishTitle) {
    auto* dock = new ads::CDockWidget(tr_(englishTitle));
    // The language switch reads the source, never the shown title: a title traced back from
    // its translation can land on another English text that shares the word.
    dock->setProperty("i18nEnglish", englishTitle);
    return dock;
}

} // namespace quorvane
