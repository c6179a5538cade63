// Zeroed bookkeeping words for the rings, mapped when large so that untouched pages cost nothing.
#include "data/RingSlots.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace quorvane {

namespace {

// Below this a zeroed heap block costs less than a mapping of its own, and holds little.
constexpr size_t kMapFromBytes = 64 * 1024;

} // namespace

ZeroedWords::ZeroedWords(size_t count) : m_bytes((count ? count : 1) * sizeof(uint64_t)) {
    if (m_bytes >= kMapFromBytes) {
        void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            m_words = static_cast<uint64_t*>(p);
            m_mapped = true;
            return;
        }
    }
    m_words = static_cast<uint64_t*>(std::calloc(m_bytes / sizeof(uint64_t), sizeof(uint64_t)));
    if (!m_words)
        throw std::bad_alloc();
}

ZeroedWords::~ZeroedWords() {
    if (m_mapped)
        ::munmap(m_words, m_bytes);
    else
        std::free(m_words);
}

} // namespace quorvane
