// The end-user agreement asked for once per agreement version before anything else starts;
// also rendered off screen into a picture for the screenshot run (QUORVANE_EULASHOT).
#pragma once

#include <QString>

#include <memory>

class QDialog;
class QSettings;

namespace quorvane {

class EulaDialog {
public:
    static constexpr int kCurrentVersion = 5;

    // True when version 5 or later was accepted before, or the user accepts now; false when
    // the user declines or closes the dialog, and in the screenshot run.
    static bool ensureAccepted();
    // A stored "eula/acceptedVersion" of the current version or later.
    static bool isAccepted(const QSettings& settings);
    // Stores the current version as accepted, with the crash-upload choice, and keeps it beside
    // the settings file at once (what agreeing in the dialog writes).
    static void recordAcceptance(bool crashUploadEnabled);

    // The agreement as the dialog shows it, from its plain-text form.
    static QString buildEulaBodyHtml(const QString& text);
    // The compiled-in agreement, or the short fallback when the resource cannot be opened.
    static QString agreementText();

    // The dialog, unexecuted (object names as the style sheet and the tests name them).
    static std::unique_ptr<QDialog> build();
};

} // namespace quorvane
