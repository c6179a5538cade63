#include "Translation.h"

namespace quorvane {

QString tr_(const QString& english) { return english; }
QString tr_(const char* english) { return english ? QString::fromUtf8(english) : QString(); }

} // namespace quorvane
