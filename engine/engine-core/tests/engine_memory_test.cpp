// The engine heap, which is the whole process's heap once linked: once the start has come to
// rest, what a thread frees goes back to the system even when that thread then waits, as a reply
// reader or a history parser does between jobs, so an idle desk does not keep the pages of its
// last burst resident.
#include "quorvane/engine/engine_memory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace mem = quorvane_engine_core::mem;

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(EngineMemory, PagesFreedByAThreadThatThenWaitsGoBackToTheSystem) {
    if (std::string(mem::backend_name()) != "mimalloc")
        GTEST_SKIP() << "the system heap keeps its own policy";
    // As a terminal whose start has come to rest.
    mem::settle_after_start();
    constexpr size_t kBlock = 16 * 1024, kBlocks = 4096; // 64 MB in blocks a parse would make
    std::mutex lock;
    std::condition_variable changed;
    bool freed = false, done = false;
    long before = 0, peak = 0;
    std::thread worker([&] {
        before = residentKb();
        std::vector<void*> blocks;
        blocks.reserve(kBlocks);
        for (size_t i = 0; i < kBlocks; ++i) {
            void* p = mem::allocate(kBlock);
            ASSERT_NE(p, nullptr);
            std::memset(p, int(i), kBlock);
            blocks.push_back(p);
        }
        peak = residentKb();
        for (void* p : blocks)
            mem::deallocate(p);
        {
            std::lock_guard<std::mutex> g(lock);
            freed = true;
        }
        changed.notify_all();
        // Waits without touching the heap again, as an idle worker does.
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [&] { return freed; });
    }
    const long after = residentKb();
    {
        std::lock_guard<std::mutex> g(lock);
        done = true;
    }
    changed.notify_all();
    worker.join();
    ASSERT_GT(peak - before, 48 * 1024) << "the blocks were resident while held";
    EXPECT_LT(after - before, 16 * 1024) << "64 MB freed; resident after: " << (after - before) << " kB more";
}

// The start holds freed pages a moment; settled, the heap holds them no longer, whatever the
// start set.
TEST(EngineMemory, TheSettledHeapHoldsFreedPagesNoLonger) {
    if (std::string(mem::backend_name()) != "mimalloc")
        GTEST_SKIP() << "the system heap keeps its own policy";
    if (std::getenv("MIMALLOC_DECOMMIT_DELAY") || std::getenv("MIMALLOC_RESET_DELAY"))
        GTEST_SKIP() << "the environment sets the heap's delay";
    mem::settle_after_start();
    EXPECT_EQ(mem::freed_pages_delay_ms(), 0);
}

} // namespace
