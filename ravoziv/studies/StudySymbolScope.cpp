// One thread-local string per thread; the scope restores the previous value also while
// an exception unwinds, because the destructor runs then too.
#include "studies/StudySymbolScope.h"

namespace quorvane::studies {

QString& studyBoundSymbolRef() {
    thread_local QString symbol;
    return symbol;
}

StudySymbolScope::StudySymbolScope(const QString& symbol) : m_saved(studyBoundSymbolRef()) {
    studyBoundSymbolRef() = symbol;
}

StudySymbolScope::~StudySymbolScope() { studyBoundSymbolRef() = m_saved; }

} // namespace quorvane::studies
