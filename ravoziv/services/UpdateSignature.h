// Proof that a download is a release: its SHA-256 (against the manifest) and a detached
// signature over the file by the release key, whose public half is built into the program.
// Both read the file in chunks, so a large download is never held in memory. Thread-safe:
// the download verifies on a worker thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane::update {

// Lower-case hexadecimal SHA-256 of the file, streamed from disk; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);

// True when the trimmed manifest digest names the same bytes as `fileHex`, letter case ignored.
bool digestMatches(const QString& manifestDigest, const QByteArray& fileHex);

// The public key the program trusts (PEM): the built-in release key, or the key a test set.
QByteArray trustedPublicKeyPem();
// The built-in release key.
QByteArray releasePublicKeyPem();
// Tests bring their own key pair; an empty key restores the built-in one.
void setTrustedPublicKeyForTesting(const QByteArray& pem);

// A detached signature (DER, as "openssl dgst -sha256 -sign" writes it) over the SHA-256 of
// the file's bytes, checked against `publicKeyPem` (EC or RSA). False with a reason when the
// key cannot be read, the file cannot be read or the signature does not match.
bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem,
                         QString* error = nullptr);

// The largest signature file read; an RSA-4096 signature is 512 bytes.
inline constexpr qint64 kMaxSignatureBytes = 16 * 1024;

} // namespace quorvane::update
