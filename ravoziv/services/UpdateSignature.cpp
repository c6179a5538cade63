// Digest and signature of update downloads over OpenSSL's EVP interface; see UpdateSignature.h.
#include "services/UpdateSignature.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace quorvane::update {

namespace {

// The release key. Its private half is held by whoever signs releases and is not in this
// repository; a release signed by any other key is refused.
constexpr char kUsReleasePublicKey[] = "-----BEGIN PUBLIC KEY-----\n"
                                     "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEtlM15i7++lIiCm4zbdmt73Ewhrbc\n"
                                     "9uy0bk/IIG5DBC//yiKJ5rOAcntE7bFfdVanbwaPEG2U5G2Z3bfEAHai8w==\n"
                                     "-----END PUBLIC KEY-----\n";

// 1,048,576 bytes per read, so memory use does not grow with the size of the download.
constexpr qint64 kUsChunk = 1 << 20;

// The mutex guards testKey. An empty testKey means that the built-in release key applies.
struct UsKey {
    QMutex mutex;
    QByteArray testKey;
};

// Built on first use; C++ makes the initialisation of a local static thread-safe, so the mutex
// exists before any thread can lock it.
UsKey& usKey() {
    static UsKey key;
    return key;
}

// These deleters let unique_ptr release the OpenSSL objects on each early return.
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Feeds the file to `update` in chunks; false when it cannot be opened or read.
template <typename Update>
bool usStream(const QString& path, Update update) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Left uninitialised because each read overwrites it, and only the n bytes just read are
    // passed on.
    QByteArray buffer(int(kUsChunk), Qt::Uninitialized);
    for (;;) {
        // A negative count is a read error and 0 is the end of the file. A file of 2.5 MiB read in
        // full chunks arrives as 1,048,576, 1,048,576 and 524,288 bytes; an empty file succeeds
        // without a call to update.
        const qint64 n = file.read(buffer.data(), kUsChunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!update(reinterpret_cast<const unsigned char*>(buffer.constData()), size_t(n)))
            return false;
    }
}

void usSet(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

// Gives the 32-byte digest as 64 lower-case hex characters, or an empty array on any failure,
// which digestMatches then refuses.
QByteArray sha256OfFile(const QString& path) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    const bool read = usStream(path, [&](const unsigned char* data, size_t n) {
        return EVP_DigestUpdate(ctx.get(), data, n) == 1;
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!read || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

// Both sides must be non-empty: a manifest without a digest and a file that could not be read
// would otherwise compare equal. Case is ignored because a manifest may write the hex in capitals.
bool digestMatches(const QString& manifestDigest, const QByteArray& fileHex) {
    const QString wanted = manifestDigest.trimmed();
    return !wanted.isEmpty() && !fileHex.isEmpty() &&
           wanted.compare(QString::fromLatin1(fileHex), Qt::CaseInsensitive) == 0;
}

QByteArray releasePublicKeyPem() { return QByteArray(kUsReleasePublicKey); }

// The value is returned as a copy taken under the lock, so a later change of the test key does not
// affect a check already using it.
QByteArray trustedPublicKeyPem() {
    UsKey& k = usKey();
    QMutexLocker lock(&k.mutex);
    return k.testKey.isEmpty() ? releasePublicKeyPem() : k.testKey;
}

// An empty pem brings the release key back.
void setTrustedPublicKeyForTesting(const QByteArray& pem) {
    UsKey& k = usKey();
    QMutexLocker lock(&k.mutex);
    k.testKey = pem;
}

// Checks a signature over the SHA-256 of the file's bytes. The signature's size and the key are
// checked first, so a large file is not read for a check that cannot pass. On each failure error
// gets a short reason, unless it is null.
bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem,
                         QString* error) {
    if (signature.isEmpty() || signature.size() > kMaxSignatureBytes) {
        usSet(error, QStringLiteral("no usable signature"));
        return false;
    }
    // The BIO reads the caller's bytes in place instead of copying them, so publicKeyPem has to
    // outlive it. If the BIO cannot be made, key stays null and the same error covers both cases.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        // OpenSSL keeps a per-thread queue of errors; clearing it stops later OpenSSL code on this
        // thread from taking these for its own.
        ERR_clear_error();
        usSet(error, QStringLiteral("the public key cannot be read"));
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        ERR_clear_error();
        usSet(error, QStringLiteral("the public key cannot verify SHA-256 signatures"));
        return false;
    }
    const bool read = usStream(path, [&](const unsigned char* data, size_t n) {
        return EVP_DigestVerifyUpdate(ctx.get(), data, n) == 1;
    });
    if (!read) {
        ERR_clear_error();
        usSet(error, QStringLiteral("the file cannot be read"));
        return false;
    }
    // The result is 1 for a match, 0 for a mismatch and may be negative for other errors, such as
    // a malformed signature. It has to be compared with 1, since a negative value would count as
    // true.
    const int verdict = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                              size_t(signature.size()));
    ERR_clear_error();
    if (verdict != 1) {
        usSet(error, QStringLiteral("the signature does not match the release key"));
        return false;
    }
    return true;
}

} // namespace quorvane::update
