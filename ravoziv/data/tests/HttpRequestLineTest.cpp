// The request line's target and the Host header a hand-rolled request writes for each kind of URL.
#include "data/HttpRequestLine.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each row feeds one URL to both functions, so target and host are pinned from the same input. The
// target keeps its query as written, %20 included, and an empty path becomes "/".
TEST(HttpRequestLine, TargetAndHostAreWhatThePeerExpectsForEachUrl) {
    struct Case {
        const char* url;
        int impliedPort;
        const char* target;
        const char* host;
    };
    // A written port equal to impliedPort is dropped: ":80" goes when 80 is implied, while ":443"
    // stays with -1, which equals no port. IPv6 hosts keep their brackets.
    const Case cases[] = {
        {"ws://127.0.0.1:8765/stream?token=a%20b", 80, "/stream?token=a%20b", "127.0.0.1:8765"},
        {"ws://gateway.example", 80, "/", "gateway.example"},
        {"ws://gateway.example:80/", 80, "/", "gateway.example"},
        {"ws://[::1]:9001/feed", 80, "/feed", "[::1]:9001"},
        {"https://api.example/v1/orders?id=7", -1, "/v1/orders?id=7", "api.example"},
        {"https://api.example:443/v1", -1, "/v1", "api.example:443"},
        {"http://[fe80::1]/", -1, "/", "[fe80::1]"},
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(http::requestTarget(url), QByteArray(c.target)) << c.url;
        EXPECT_EQ(http::hostHeader(url, c.impliedPort), QByteArray(c.host)) << c.url;
    }
}

} // namespace
} // namespace quorvane
