// Fuzzes the voice-pack index: for every pack language an entry is either refused or has a
// 64-character digest and an address, and an absolute address is only ever taken when it is
// https or plain http to this machine.
#include <QHostAddress>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/voicepacks.h"

using namespace quorvane;

namespace {

void vpiFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "voicepack_index: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString base = QStringLiteral("https://service.invalid");
    for (const QString& language : voicepacks::packLanguages()) {
        QString sha, url;
        if (!voicepacks::parseIndexEntry(bytes, language, &sha, &url))
            continue;
        vpiFuzzCheck(sha.size() == 64, "a digest that is not 64 characters");
        vpiFuzzCheck(!url.isEmpty(), "an empty address");
        const QString address = voicepacks::packDownloadAddress(url, base);
        if (!url.startsWith(QLatin1String("http"))) {
            vpiFuzzCheck(address == base + url, "a relative address not on the service");
            continue;
        }
        if (address.isEmpty())
            continue;
        const QUrl where(address);
        const QHostAddress host(where.host());
        const bool loopback = where.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                              (!host.isNull() && host.isLoopback());
        vpiFuzzCheck(where.scheme() == QLatin1String("https") || (where.scheme() == QLatin1String("http") && loopback),
                     "a pack taken in the clear from another machine");
    }
    return 0;
}
