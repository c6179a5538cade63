// OpenSSL's streaming SHA-256; see StreamSha256.h.
#include "services/StreamSha256.h"

#include <QByteArray>

// The digest's own calls, not the EVP layer: the first EVP digest of a process makes OpenSSL 3
// read its configuration and start its default provider, about 2 MB of the library and its heap
// for the rest of the run (the journal's first backup did so on every desk). These run the same
// block code, the processor's SHA instructions included.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace quorvane {

StreamSha256::StreamSha256() : context_(new SHA256_CTX) { SHA256_Init(static_cast<SHA256_CTX*>(context_)); }

StreamSha256::~StreamSha256() { delete static_cast<SHA256_CTX*>(context_); }

void StreamSha256::add(QByteArrayView bytes) {
    SHA256_Update(static_cast<SHA256_CTX*>(context_), bytes.data(), size_t(bytes.size()));
}

QString StreamSha256::hex() {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, static_cast<SHA256_CTX*>(context_));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(sizeof digest)).toHex());
}

} // namespace quorvane
