// Translation of user-visible texts: every text is written in English and passed through
// tr_ when shown; the tables are compiled in and looked up by the English text itself.
#pragma once

#include <QString>

namespace quorvane {

QString tr_(const QString& english);
QString tr_(const char* english);

} // namespace quorvane
