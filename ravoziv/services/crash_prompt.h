// The consent dialog of the crash upload: the whole text that would be sent, and the three
// answers a trader can give.
#pragma once

#include <QList>

#include "services/CrashUploader.h"

class QWidget;

namespace quorvane::crash_prompt {

// 0: don't send, 1: send these, 2: always send. An empty list answers 0 without a dialog;
// closing the dialog in any other way (Escape, the window's close) answers 0.
int ask(const QList<CrashUploader::Pending>& entries, const QString& appVersion, QWidget* parent);

} // namespace quorvane::crash_prompt
