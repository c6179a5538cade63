// Per-run keys and certificates through OpenSSL's C API.
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quorvane::testkit {

namespace {

EVP_PKEY* pkiKey() { return EVP_EC_gen("P-256"); }

QByteArray pkiPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // The bytes still belong to the BIO here, so they are copied into the array before BIO_free
    // releases them.
    QByteArray out(data, static_cast<qsizetype>(len));
    BIO_free(bio);
    return out;
}

QByteArray pkiKeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the key is written as unencrypted PEM, which a server can load
    // without a prompt.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QByteArray out(data, static_cast<qsizetype>(len));
    BIO_free(bio);
    return out;
}

void pkiExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // "hash" reads the key of the subject (cert) and "keyid" reads the issuer, so both must be
    // filled in before an extension that uses them is built.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        // Position -1 appends. The certificate takes its own copy, so ext is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A null issuer makes a self-signed certificate: its own name becomes the issuer name and, with a
// null issuerKey, its own key signs.
X509* pkiCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long serial, bool ca) {
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from one hour ago until one day ahead, which tolerates a small clock difference.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    // This points into the certificate, so the entry added next changes its subject directly.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (ca) {
        pkiExt(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        pkiExt(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        pkiExt(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        pkiExt(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        pkiExt(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        pkiExt(cert, signer, NID_ext_key_usage, "serverAuth");
        // Copies the issuer's subject key identifier, so the CA must already carry one.
        pkiExt(cert, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

} // namespace

TestPki makeTestPki() {
    TestPki out;
    EVP_PKEY* caKey = pkiKey();
    EVP_PKEY* serverKey = pkiKey();
    EVP_PKEY* otherKey = pkiKey();
    if (!caKey || !serverKey || !otherKey)
        return out;
    X509* ca = pkiCert(caKey, "Quorvane Test CA", nullptr, nullptr, 1, true);
    // Needs the finished CA for its name and key identifier; serial 2 differs from the CA's own 1
    // under the same issuer name.
    X509* server = pkiCert(serverKey, "localhost", ca, caKey, 2, false);
    X509* other = pkiCert(otherKey, "Unrelated Test CA", nullptr, nullptr, 3, true);
    out.caCertPem = pkiPem(ca);
    out.serverCertPem = pkiPem(server);
    out.serverKeyPem = pkiKeyPem(serverKey);
    out.otherCaCertPem = pkiPem(other);
    X509_free(ca);
    X509_free(server);
    X509_free(other);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(otherKey);
    return out;
}

} // namespace quorvane::testkit
