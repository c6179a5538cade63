// See StoredTextAside.h.
#include "shell/StoredTextAside.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "shell/ToastManager.h"

#include <QDir>

#include <string>

namespace quorvane {

bool keepUnreadableBeforeWritingOver(const QString& name, const QString& title, const QByteArray& stored,
                                     bool readable) {
    if (readable || stored.trimmed().isEmpty())
        return true;
    const QString kept = keepUnreadableStoredText(name, stored);
    logFormatted(LogLevel::Warn, "{}: the stored text could not be read — {}", name.toStdString(),
                 kept.isEmpty() ? std::string("it could not be kept aside, nothing saved over it")
                                : "kept unchanged as " + kept.toStdString());
    if (kept.isEmpty())
        ToastManager::instance().pushUntilRead(
            ToastManager::Error, title,
            tr_("What was stored here could not be read and could not be kept aside, so nothing was saved over it."));
    else
        ToastManager::instance().push(ToastManager::Warn, title,
                                      tr_("What was stored here could not be read. It was kept unchanged as %1.")
                                          .arg(QDir::toNativeSeparators(kept)));
    return !kept.isEmpty();
}

} // namespace quorvane
