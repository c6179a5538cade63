// Bounded inflate of compressed venue frames; see CryptoInflate.h.
#include "data/crypto/CryptoInflate.h"

#include <zlib.h>

namespace quorvane::cryptodepth {

// Inflates one whole frame through a fixed stack buffer, appending each piece to the output until
// the stream ends, breaks or would pass the cap. Every exit after a successful init goes through
// inflateEnd, which frees zlib's state. An empty frame is Ok with empty output.
InflateResult inflateFrame(const QByteArray& in, QByteArray& out, qsizetype cap) {
    out.clear();
    if (in.isEmpty())
        return InflateResult::Ok;
    z_stream zs{};
    // 15 is the largest window, and adding 32 makes zlib detect the header type itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return InflateResult::Broken;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    constexpr qsizetype kChunk = 16384;
    char chunk[kChunk];
    InflateResult result = InflateResult::Broken;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = kChunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype produced = kChunk - qsizetype(zs.avail_out);
        // Tested before the append, so the output never grows past the cap; a frame of exactly the
        // cap still passes.
        if (out.size() + produced > cap) {
            result = InflateResult::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            result = InflateResult::Ok;
            break;
        }
        // Input that ends before the stream does, or any inflate error, breaks the frame.
        if (rc != Z_OK || (zs.avail_in == 0 && zs.avail_out != 0))
            break;
    }
    inflateEnd(&zs);
    if (result != InflateResult::Ok)
        out.clear();
    return result;
}

} // namespace quorvane::cryptodepth
