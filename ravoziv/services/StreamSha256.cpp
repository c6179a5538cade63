// OpenSSL's streaming SHA-256; see StreamSha256.h.
#include "services/StreamSha256.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace quorvane {

StreamSha256::StreamSha256() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr);
}

StreamSha256::~StreamSha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void StreamSha256::add(QByteArrayView bytes) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), size_t(bytes.size()));
}

QString StreamSha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace quorvane
