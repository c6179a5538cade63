// Frame building, reading and re-stamping, and the checked reader of received bytes.
#include "trading/fix/FixFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Clang reports sanitizers through __has_feature and GCC through __SANITIZE_ macros, so both have
// to be asked before the heap watch is turned on.
#define QUORVANE_HEAP_SANITIZED 1
#endif
#endif
// A sanitizer owns the heap itself; the watch below runs only in the plain builds.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && \
    !defined(QUORVANE_HEAP_SANITIZED)
#include <malloc.h>
#define QUORVANE_FREED_BYTES_WATCH 1

// While a needle is set, every block handed back to the heap is searched for it first: a copy
// of a secret freed unwiped would stay readable in the heap (a core dump, a swap file).
namespace {
// These are atomics because free can be called from any thread. Relaxed order is enough: the frame
// is built on the thread that sets the needle, and the counter is read there too.
std::atomic<const QByteArray*> g_needle{nullptr};
std::atomic<int> g_freedWithNeedle{0};
} // namespace

extern "C" void __libc_free(void*);
// This definition replaces free for the whole test program, so it must not allocate or free memory
// itself. It searches the block's full usable size, which can be larger than what was asked for,
// and then hands it to glibc's own free.
extern "C" void free(void* block) {
    if (const QByteArray* needle = g_needle.load(std::memory_order_relaxed); needle && block) {
        if (memmem(block, malloc_usable_size(block), needle->constData(), size_t(needle->size())))
            g_freedWithNeedle.fetch_add(1, std::memory_order_relaxed);
    }
    __libc_free(block);
}
#endif

using namespace quorvane::fix;

namespace {

QByteArray soh(const char* barred) {
    QByteArray b(barred);
    b.replace('|', kSoh);
    return b;
}

QByteArray bars(QByteArray b) { return b.replace(kSoh, '|'); }

const char* kKnownGood = "8=FIX.4.2|9=65|35=A|49=SERVER|56=CLIENT|34=177|52=20090107-18:15:16|98=0|108=30|10=062|";

} // namespace

#ifdef QUORVANE_FREED_BYTES_WATCH
// The Logon's password reaches the frame and nowhere else: building it leaves no freed block
// behind that still holds the password.
TEST(FixFrame, BuildingAFrameLeavesNoFreedCopyOfItsFields) {
    const QByteArray needle("pw-Needle-5531");
    FieldList fields{{49, "QUORVANE"}, {56, "BROKER"}, {553, "trader"}, {554, needle}};
    // Copying a QByteArray shares its buffer. Detaching before the watch starts gives the field a
    // block separate from the needle's, so the pattern and the searched data are not the same
    // memory.
    fields.last().second.detach();
    g_freedWithNeedle = 0;
    g_needle = &needle;
    QByteArray frame = buildFixFrame("A", fields);
    // The watch ends before the checks, because "554=" + needle below makes a temporary that holds
    // the password and is freed. It must also end before needle goes out of scope, as free would
    // otherwise read a dangling pointer.
    g_needle = nullptr;
    EXPECT_TRUE(frame.contains("554=" + needle));
    EXPECT_EQ(g_freedWithNeedle.load(), 0) << "a freed block still held the password";
    // The test's own copies in the frame and the field list are overwritten before their blocks go
    // back to the heap.
    std::fill(frame.begin(), frame.end(), '\0');
    std::fill(fields.last().second.begin(), fields.last().second.end(), '\0');
}
#endif

TEST(FixFrame, BuildsHeaderBodyAndTrailer) {
    // Body length counts from "35=" up to the delimiter before "10=", so "35=0|" gives 5. The
    // bytes before the trailer add up to 931, and 931 mod 256 is the checksum 163.
    EXPECT_EQ(bars(buildFixFrame("0", {})), "8=FIX.4.4|9=5|35=0|10=163|");
    const QByteArray rr = buildFixFrame(
        "2", {{49, "QUORVANE"}, {56, "BROKER"}, {34, "42"}, {52, "20260807-12:00:00.000"}, {7, "17"}, {16, "0"}});
    // The last four characters are taken from the frame itself, so this comparison covers field
    // order and the length of 68 but not the checksum's value.
    EXPECT_EQ(bars(rr), "8=FIX.4.4|9=68|35=2|49=QUORVANE|56=BROKER|34=42|52=20260807-12:00:00.000|7=17|16=0|10=" +
                            bars(rr).right(4));
    // Every checksum is three digits, leading zeros kept.
    for (int i = 0; i < 300; ++i) {
        const QByteArray f = buildFixFrame("AF", {{584, "ms-" + QByteArray::number(i)}});
        // The literal is split because a hex escape takes every hex digit after it; written in one
        // piece, the 1 and 0 of "10=" would become part of the escape.
        const qsizetype at = f.lastIndexOf("\x01"
                                           "10=");
        // The delimiter, "10=", three digits and the closing delimiter make 8 bytes. A checksum
        // below 100 written without its zeros would give 7 or fewer.
        EXPECT_EQ(f.size() - at, 8) << bars(f).constData();
    }
}

TEST(FixFrame, ReframeTable) {
    const QByteArray k = soh(kKnownGood);
    // The known frame has a three-digit number and a body length of 65. Seven digits add four
    // bytes for 69, one digit takes two away for 63, and two digits give 64.
    struct Case {
        uint64_t seq;
        const char* wantBody;
    } cases[] = {{177, "65"}, {1234567, "69"}, {1, "63"}, {17, "64"}};
    for (const Case& c : cases) {
        const QByteArray r = reframeWithSeq(k, c.seq);
        const FieldTable f = parseFixFields(r);
        EXPECT_EQ(f.value(34), QByteArray::number(static_cast<qulonglong>(c.seq)));
        EXPECT_EQ(f.value(9), c.wantBody);
        EXPECT_EQ(f.value(49), "SERVER");
        EXPECT_EQ(f.value(108), "30");
        // Going back to 177 must give the original bytes, so the checksum is recomputed as well
        // and the frame's own version, FIX.4.2, is kept.
        EXPECT_EQ(reframeWithSeq(r, 177), k) << "round trip from " << c.seq;
    }
    EXPECT_EQ(reframeWithSeq(k, 177), k);
    // Without a tag 34 there is nothing to replace, so the frame comes back unchanged, even its
    // "000" checksum.
    const QByteArray noSeq = soh("8=FIX.4.2|9=5|35=0|10=000|");
    EXPECT_EQ(reframeWithSeq(noSeq, 5), noSeq);
    const QByteArray af = buildFixFrame("AF", {{49, "QUORVANE"}, {34, "7"}, {584, "ms-1"}, {585, "7"}});
    EXPECT_EQ(reframeWithSeq(af, 7), af);
}

TEST(FixFrame, FieldReaders) {
    // One string holds the awkward cases: a tag that is no number, a repeated tag, a number with
    // spaces around it, an empty value and a number with trailing text. The "x" field is dropped
    // instead of landing under tag 0.
    const FieldTable t = parseFixFields(soh("35=8|x=1|55=ES|55=NQ|34= 42 |44=4500.25|12=|31=1.5x|"));
    EXPECT_EQ(t.value(55), "NQ") << "a repeated tag keeps its last value";
    EXPECT_FALSE(t.contains(0));
    EXPECT_EQ(fieldAsSeq(t, 34), 42u);
    // Zero stands for both a malformed and an absent sequence number, so callers cannot tell the
    // two apart from the result alone.
    EXPECT_EQ(fieldAsSeq(parseFixFields(soh("34=4x2|")), 34), 0u);
    EXPECT_EQ(fieldAsSeq(t, 99), 0u);
    double v = -1;
    EXPECT_TRUE(fieldAsDouble(t, 44, &v));
    EXPECT_DOUBLE_EQ(v, 4500.25);
    v = -1;
    EXPECT_FALSE(fieldAsDouble(t, 12, &v));
    EXPECT_FALSE(fieldAsDouble(t, 31, &v));
    EXPECT_FALSE(fieldAsDouble(t, 99, &v));
    // A failed read leaves the output untouched, so a caller's preset value survives.
    EXPECT_EQ(v, -1);
    // The list form keeps order and repeats, which repeating groups need; the table form would
    // keep only the last 703.
    const FieldList group = parseFixFieldList(soh("702=2|703=SOD|704=3|703=TQ|705=1|"));
    ASSERT_EQ(group.size(), 5);
    EXPECT_EQ(group[3].second, "TQ");
}

TEST(FixFrame, RestampPutsTheSessionHeaderFirst) {
    const QByteArray engine =
        buildFixFrame("D", {{49, "DEFAULT"}, {56, "OTHER"}, {34, "1"}, {52, "old"}, {11, "X"}, {55, "ES"}});
    const QByteArray r = restampHeader(engine, "QUORVANE", "BROKER", 77, "20260807-12:00:00.000");
    // The old sender, target, number and time are replaced, not doubled, and the remaining fields
    // follow in their order. A frame without a message type cannot be restamped and gives an empty
    // result.
    EXPECT_EQ(bars(r).left(bars(r).indexOf("|10=")),
              QByteArray("8=FIX.4.4|9=69|35=D|49=QUORVANE|56=BROKER|34=77|52=20260807-12:00:00.000|11=X|55=ES"));
    EXPECT_TRUE(restampHeader(soh("8=FIX.4.4|9=5|11=X|10=000|"), "A", "B", 1, "t").isEmpty());
}

TEST(FixFrame, LogFormMasksThePassword) {
    const QByteArray f = buildFixFrame("A", {{553, "trader"}, {554, "hunter2"}});
    const QByteArray log = frameForLog(f);
    EXPECT_FALSE(log.contains("hunter2"));
    EXPECT_TRUE(log.contains("554=***"));
    EXPECT_TRUE(log.contains("553=trader"));
}

TEST(FixFrameReader, CutsWholeAndSplitBuffers) {
    const QByteArray a = buildFixFrame("0", {{34, "1"}});
    const QByteArray b = buildFixFrame("8", {{34, "2"}, {11, "X"}});
    const QByteArray stream = "noise" + a + b;
    // Each possible cut is tried, including before the first byte and after the last. The loops
    // stop at anything but Frame, so the leading noise has to be skipped without a Dropped result
    // or the frames behind it would not be collected.
    for (int split = 0; split <= stream.size(); ++split) {
        FixFrameReader r;
        QList<QByteArray> got;
        QByteArray f;
        r.append(stream.left(split));
        while (r.next(&f) == FixFrameReader::Status::Frame)
            got << f;
        r.append(stream.mid(split));
        while (r.next(&f) == FixFrameReader::Status::Frame)
            got << f;
        ASSERT_EQ(got.size(), 2) << "split at " << split;
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], b);
    }
}

TEST(FixFrameReader, DropsGarbledFramesAndResyncs) {
    const QByteArray good = buildFixFrame("0", {{34, "2"}});
    QByteArray badSum = buildFixFrame("0", {{34, "1"}});
    // The last byte is the delimiter, so the one before it is the checksum's final digit. Swapping
    // it to '1' when it is '0', and to '0' otherwise, makes sure it changes.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    QByteArray badLen = buildFixFrame("0", {{34, "1"}});
    // The body "35=0|34=1|" is 10 bytes long; claiming 12 makes the reader look for the trailer
    // two bytes too far on.
    badLen.replace("9=10", "9=12");
    const QByteArray badBegin = QByteArray(good).replace("FIX.4.4", "FIX.4.2");
    for (const QByteArray& bad : {badSum, badLen, badBegin}) {
        FixFrameReader r;
        r.append(bad + good);
        QByteArray f;
        QByteArray why;
        EXPECT_EQ(r.next(&f, &why), FixFrameReader::Status::Dropped) << bars(bad).constData();
        EXPECT_FALSE(why.isEmpty());
        FixFrameReader::Status s;
        // One bad frame may be reported as dropped in several pieces, so the loop passes over them
        // all. What matters is that the good frame behind it arrives intact.
        while ((s = r.next(&f)) == FixFrameReader::Status::Dropped) {
        }
        ASSERT_EQ(s, FixFrameReader::Status::Frame);
        EXPECT_EQ(f, good);
    }
}

TEST(FixFrameReader, RefusesAnOverLongFrame) {
    FixFrameReader r(256);
    r.append(QByteArray("8=FIX.4.4") + kSoh + "9=100000" + kSoh + "35=0");
    // The declared length alone is enough to refuse the frame; the reader does not wait for 100000
    // bytes to arrive. The second reader has the same limit and accepts a whole frame of 132
    // bytes.
    EXPECT_EQ(r.next(nullptr), FixFrameReader::Status::TooLong);
    FixFrameReader ok(256);
    ok.append(buildFixFrame("0", {{58, QByteArray(100, 'x')}}));
    QByteArray f;
    EXPECT_EQ(ok.next(&f), FixFrameReader::Status::Frame);
}
