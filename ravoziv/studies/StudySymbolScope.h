// The symbol bound to the computing thread, which plug-in studies read to serve that
// symbol's market data, and the scope that sets it for one computation.
#pragma once

#include <QString>

namespace quorvane::studies {

// The calling thread's bound symbol; empty until a scope sets it.
QString& studyBoundSymbolRef();

class StudySymbolScope {
public:
    explicit StudySymbolScope(const QString& symbol);
    ~StudySymbolScope();
    StudySymbolScope(const StudySymbolScope&) = delete;
    StudySymbolScope& operator=(const StudySymbolScope&) = delete;

private:
    QString m_saved;
};

} // namespace quorvane::studies
