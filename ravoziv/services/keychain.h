// The system keychain, the one place a secret (the FIX password) is kept. Reads and writes go
// to QtKeychain; when the platform keychain cannot be reached they fall back to a store that
// lives only in this process, so a secret never lands in a file or in settings.
#pragma once

#include <QString>

#include <optional>

namespace quorvane::keychain {

// Storage behind readPassword/writePassword; tests install one of their own.
class Store {
public:
    virtual ~Store() = default;
    virtual std::optional<QString> read(const QString& key, QString* error) = 0;
    virtual bool write(const QString& key, const QString& secret, QString* error) = 0;
};

// The secret under key, or none when there is none or the keychain fails; the failure text
// goes to *error unless the entry is simply missing.
std::optional<QString> readPassword(const QString& key, QString* error = nullptr);

// Stores the secret under key; false with *error when the system keychain did not keep it
// (it is then readable only for the rest of this run).
bool writePassword(const QString& key, const QString& secret, QString* error = nullptr);

// Replaces the store for the rest of the process (nullptr restores the system keychain).
void setStoreForTesting(Store* store);

} // namespace quorvane::keychain
