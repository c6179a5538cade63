// The two writers of "broker.json": the FIX session's settings as top-level keys, the Rithmic
// configuration as the "rithmic" object. Each leaves every key it does not own as it found it,
// sends the password to the keychain (the file records only "password_keychain") and replaces
// the file whole, so a crash or a full disk leaves the previous file readable.
#pragma once

#include "services/keychain.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvane {

// broker.json holds a handful of keys; anything far larger is not a broker settings file.
inline constexpr qint64 kBrokerJsonMaxBytes = 1 << 20;

// The root object of broker.json, read through the bounded stored-file reader: a path that is
// not a regular file (a pipe, a device, a folder, or a link to one) is never opened, and a file
// larger than kBrokerJsonMaxBytes is never read. Such a file, and one that is not a JSON object
// (damaged, or written by a build of another form), is set aside beside itself
// ("broker.json.rejected") so no save writes over it and no start reads it again, the log says
// so, and *problem holds the sentence for the trader. A missing or empty file, or one that cannot
// be read, gives none and no problem. *brief
// says the same in one line for the status bar: the name the file was set aside under and why.
std::optional<QJsonObject> readBrokerJson(const QString& path, QString* problem = nullptr, QString* brief = nullptr);

// True when the file was written completely. On false *error holds the reason (the keychain's
// own text when it kept the password nowhere) and the file is untouched. *where says where the
// password went, so the caller never calls a secret kept for this run only "stored"; when it
// is kept for this run only, *keychainReason holds the keychain's own words. No password is no
// keychain operation at all (a keychain that does not answer cannot stop the save), and
// "password_keychain" is true only when the keychain holds the password: the file never says
// the secret is somewhere it is not. Without a password the marker stays as the file had it
// (for FIX, as far as the configuration read it so): where a secret lives never changes without
// the secret.
bool writeFixConfigToBrokerJson(const FixSessionConfig& config, QString* error = nullptr,
                                keychain::Kept* where = nullptr, QString* keychainReason = nullptr);
bool writeRithmicConfigToBrokerJson(const RithmicSessionConfig& config, QString* error = nullptr,
                                    keychain::Kept* where = nullptr, QString* keychainReason = nullptr);

// The "rithmic" object the Rithmic writer puts into the file (without "password_keychain").
QJsonObject rithmicConfigToJson(const RithmicSessionConfig& config);

// "08:30" for 510, "24:00" for 1440.
QString brokerJsonTime(int minutes);

} // namespace quorvane
