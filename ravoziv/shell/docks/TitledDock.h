// A dock titled from an English text: it shows the title in the language of the moment and keeps
// the English, from which every later language switch looks the title up again.
#pragma once

#include <QString>

namespace ads {
class CDockWidget;
} // namespace ads

namespace quorvane {

// A new dock showing tr_(englishTitle), the English kept as its source ("i18nEnglish").
ads::CDockWidget* newTitledDock(const QString& englishTitle);

} // namespace quorvane
