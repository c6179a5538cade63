// What tells an answer seen before from a new one without keeping its bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QRandomGenerator>

#include <cstddef>

namespace quorvane {

// An answer's length and two hashes of it under seeds drawn for whoever keeps the prints, which
// nobody outside the process knows: Qt's hash reads a megabyte in a tenth of a millisecond, where
// a cryptographic digest costs a large part of reading the answer, and an answer is taken for
// unchanged wrongly only by chance (about one in 2^64 per pair).
struct AnswerPrint {
    qsizetype size = -1;
    size_t first = 0, second = 0;
    bool operator==(const AnswerPrint&) const = default;
};

class AnswerPrinter {
public:
    AnswerPrinter() {
        // Qt's hash takes its fast path for a seed that is not 0.
        for (size_t& seed : m_seeds)
            while (seed == 0)
                seed = size_t(QRandomGenerator::system()->generate64());
    }
    AnswerPrint operator()(QByteArrayView view) const {
        return {view.size(), qHash(view, m_seeds[0]), qHash(view, m_seeds[1])};
    }

private:
    size_t m_seeds[2] = {};
};

} // namespace quorvane
