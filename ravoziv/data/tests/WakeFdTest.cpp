// The wake descriptor of the quiet queues, of each kind this system has: readable only after a
// ring, and one read takes every ring since the last, so the draining thread reads once a turn.
#include "data/WakeFd.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace quorvane {
namespace {

#ifdef Q_OS_UNIX
bool readable(const WakeFd& fd) {
    pollfd p{fd.readFd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(WakeFd, EachKindTurnsReadableOnARingAndOneReadTakesEveryRing) {
    struct Case {
        WakeFd::Kind kind;
        const char* name;
    } const cases[] = {{WakeFd::Kind::Pipe, "pipe"}, {WakeFd::Kind::EventFd, "eventfd"}};
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!WakeFd::available(c.kind))
            continue;
        const WakeFd fd(c.kind);
        ASSERT_TRUE(fd.isOpen());
        ++opened;
        EXPECT_FALSE(readable(fd)) << "nothing rang yet";
        EXPECT_FALSE(fd.drain()) << "a read of nothing does not block";
        for (int ring = 0; ring < 3; ++ring)
            fd.ring();
        EXPECT_TRUE(readable(fd));
        EXPECT_TRUE(fd.drain());
        EXPECT_FALSE(readable(fd)) << "one read took all three rings";
        EXPECT_FALSE(fd.drain());
        fd.ring();
        EXPECT_TRUE(readable(fd)) << "and it rings again";
        EXPECT_TRUE(fd.drain());
    }
    EXPECT_GE(opened, 1);
    EXPECT_TRUE(WakeFd::available(WakeFd::best()));
}
#endif

} // namespace
} // namespace quorvane
