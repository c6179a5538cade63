// The failure of an engine call as the application sees it: the engine's result code and
// the text to show or log. Thrown by value, caught by reference.
#pragma once

#include "quorvane_engine.h"

#include <QString>

namespace quorvane {

// "Ok", "NullPointer", ... or "Unknown(<n>)".
QString resultToString(QuorvaneResult code);

class EngineError {
public:
    EngineError(QuorvaneResult code, QString message) : code(code), message(std::move(message)) {}

    // "EngineError(<code name>): <message>"
    QString toString() const;

    QuorvaneResult code;
    QString message;
};

} // namespace quorvane
