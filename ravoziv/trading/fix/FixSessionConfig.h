// Settings of the FIX 4.4 broker session, read from the top-level object of "broker.json".
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

#include "data/crypto/CryptoSecret.h"

namespace quorvane {

struct FixSessionConfig {
    FixSessionConfig() = default;

    QString host = QStringLiteral("127.0.0.1");
    uint16_t port = 9876;
    QByteArray senderCompId = "QUORVANE";
    QByteArray targetCompId = "BROKER";
    int heartBtIntSecs = 30;
    QString username;
    SecretText password; // held in memory only; stored in the keychain entry "fix"
    // The file says the keychain holds the password ("password_keychain"), read back or not: a
    // keychain that did not answer at the start still holds it, and a save that was not given
    // the password again must leave it there.
    bool passwordInKeychain = false;
    QString sequenceFile;
    int reconnectInitialBackoffSecs = 1;
    int reconnectMaxBackoffSecs = 60;
    int circuitFailures = 3;
    int circuitWindowSecs = 300;
    bool useTls = false;
    QString tlsCaFile;
    QString tlsPeerName;
    int orderAckTimeoutSecs = 10;
    // Read from the file; when it does not say, on exactly when it names a broker account.
    bool reconcileOnLogon = false;
    int reconcileTimeoutSecs = 20;
    QString brokerAccount;
    QString positionsClearingDate;
    // Not read from the file: whether each write of the sequence file is flushed to the disk
    // before the message goes out (off only for measurements).
    bool syncSequenceFile = true;

    // The first setting whose text would break a FIX message or its link, by its key in the file:
    // a control character (the field separator SOH, a line break, a tab) in a CompID, the user
    // name, the password, the broker account or the clearing date splits a field or forges one
    // in every message it goes into; in the host it names no machine, and every reconnect would
    // fail its lookup. Empty when every one is clean.
    QString fieldWithControlCharacter() const;

    // The label Broker Connections gives the setting under `key` in the file (English, shown
    // through tr_); empty for a setting the form has no field for (the broker account and the
    // clearing date are kept only in the file).
    static QString formLabelOf(const QString& key);

    // None when the file is missing or unreadable, not a JSON object, or names an empty host,
    // port 0, an empty CompID or a setting with a control character (the file is left as it is,
    // *problem and *brief say which). A path that is no regular file or a file far too large for a
    // broker.json is not read but set aside, with the sentence for the trader in *problem and its
    // one-line form for the status bar in *brief. A clear-text "password" is moved into the
    // keychain and the file rewritten without it. A file refused for a control character gives
    // what it holds in *refused, so the form can open on the trader's settings rather than blanks
    // a Save would write over them.
    static std::optional<FixSessionConfig> loadFromFile(const QString& path, QString* problem = nullptr,
                                                        QString* brief = nullptr, FixSessionConfig* refused = nullptr);

    // The per-user data folder (created when missing), else the temporary folder, plus
    // "/broker_seq.dat".
    static QString defaultSequenceFile();

    // The sequence file of one session identity (CompIDs, host, port) in the same folder, so
    // two brokers or two accounts never share a numbering.
    static QString defaultSequenceFileFor(const FixSessionConfig& config);
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::FixSessionConfig)
