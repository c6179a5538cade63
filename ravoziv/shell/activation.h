// Usage reports to the service: one launch report per start and each usage milestone
// ("first_panel", "boot_done", ...) once per installation, tied to a random install id.
// Fire and forget: outcomes are only logged. GUI thread only.
#pragma once

#include <QString>

class QNetworkAccessManager;

namespace quorvane::activation {

// Marks a milestone once per installation and sends it when a user is signed in.
void mark(const QString& event, const QString& detail = QString());
QString installId();
// Stores how far start-up got ("start", "shell", "live"); null stores an empty text. On disk at
// once unless the caller's next step writes the store to disk itself.
void markBootPhase(const char* phase, bool flushNow = true);
void launchPing();

QString backendBaseUrl();
QNetworkAccessManager* nam();

} // namespace quorvane::activation
