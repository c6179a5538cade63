// Numbers on screen are ASCII digits in every language: a text made by the locale's own formats
// (a long date, a number written by QLocale) takes its digits of another script (Arabic-Indic,
// full-width) back to ASCII before it is shown.
#pragma once

#include <QString>

namespace quorvane {

QString asciiDigits(QString text);

} // namespace quorvane
