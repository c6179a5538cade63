// Texts the shell shows for others (status messages, toasts): callers hand over English, an
// already translated text, or data, and the shell shows each as the current locale has it.
#pragma once

#include <QString>

namespace quorvane {

// The text in the current locale: the whole text's row, else its numbered pattern, else its
// "HEAD · tail" rows; the text as given when none applies. Records no miss: the text may be
// data (a symbol, an error from a server) or already translated.
QString shellShownText(const QString& text);

} // namespace quorvane
