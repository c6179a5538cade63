// Fuzzes the bounded inflate of compressed venue frames and the HTX reader behind it: output
// never passes the cap, a refused frame leaves nothing behind, and what inflates is read safely.
#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

#include "data/crypto/CryptoDepthFeed.h"
#include "data/crypto/CryptoInflate.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qsizetype kCap = 1 << 20;
    QByteArray out;
    const cryptodepth::InflateResult r = cryptodepth::inflateFrame(in, out, kCap);
    if (out.size() > kCap || (r != cryptodepth::InflateResult::Ok && !out.isEmpty()))
        std::abort();
    if (r == cryptodepth::InflateResult::Ok) {
        CryptoDepthFeed feed(CryptoDepthVenues::Htx);
        feed.setSink({});
        feed.onObject(QJsonDocument::fromJson(out).object());
    }
    return 0;
}
