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

namespace quorvane {

// True when the file was written completely. On false *error holds the reason (the keychain's
// own text when it kept the password nowhere) and the file is untouched. *where says where the
// password went, so the caller never calls a secret kept for this run only "stored".
bool writeFixConfigToBrokerJson(const FixSessionConfig& config, QString* error = nullptr,
                                keychain::Kept* where = nullptr);
bool writeRithmicConfigToBrokerJson(const RithmicSessionConfig& config, QString* error = nullptr,
                                    keychain::Kept* where = nullptr);

// The "rithmic" object the Rithmic writer puts into the file (without "password_keychain").
QJsonObject rithmicConfigToJson(const RithmicSessionConfig& config);

// "08:30" for 510, "24:00" for 1440.
QString brokerJsonTime(int minutes);

} // namespace quorvane
