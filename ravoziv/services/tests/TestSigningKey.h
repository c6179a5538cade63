// A key pair of the test's own, made when the test runs: the tests sign their downloads with it
// and make the program trust its public half, so no private key lives in the tree.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace quorvane::testkit {

class TestSigningKey {
public:
    TestSigningKey() : m_key(EVP_EC_gen("P-256")) {}
    ~TestSigningKey() { EVP_PKEY_free(m_key); }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    bool valid() const { return m_key != nullptr; }

    QByteArray publicKeyPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        QByteArray pem;
        if (bio && PEM_write_bio_PUBKEY(bio, m_key) == 1) {
            char* data = nullptr;
            const long n = BIO_get_mem_data(bio, &data);
            pem = QByteArray(data, int(n));
        }
        BIO_free(bio);
        return pem;
    }

    // The detached signature "openssl dgst -sha256 -sign" would write for these bytes.
    QByteArray sign(const QByteArray& bytes) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        QByteArray signature;
        size_t length = 0;
        if (ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_key) == 1 &&
            EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           size_t(bytes.size())) == 1) {
            signature.resize(qsizetype(length));
            if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                               reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) == 1)
                signature.resize(qsizetype(length));
            else
                signature.clear();
        }
        EVP_MD_CTX_free(ctx);
        return signature;
    }

private:
    EVP_PKEY* m_key;
};

inline QByteArray readWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace quorvane::testkit
