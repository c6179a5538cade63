// A token file is small: anything larger, or a device or pipe, is refused rather than read.
#include "selftest/HarnessToken.h"

#include <QFileInfo>

#include "core/StoredFile.h"

namespace quorvane {

namespace {

constexpr qint64 kMaxTokenBytes = 64 * 1024;

} // namespace

QString harnessTokenFromEnv(const char* variable) {
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty() || !QFileInfo::exists(value))
        return value;
    QByteArray bytes;
    QString error;
    if (readStoredFile(value, kMaxTokenBytes, &bytes, &error) != StoredFileRead::Ok)
        return {};
    return QString::fromUtf8(bytes).trimmed();
}

} // namespace quorvane
