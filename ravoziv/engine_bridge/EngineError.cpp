// Names of the engine's result codes and the printed form of an EngineError.
#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

// Maps engine result codes to short names by a linear search of a fixed table, and builds the
// printed form of an error from that name and its message.
struct CodeName {
    QuorvaneResult code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
    {QUORVANE_OK, "Ok"},
    {QUORVANE_NULL_POINTER, "NullPointer"},
    {QUORVANE_INVALID_UTF8, "InvalidUtf8"},
    {QUORVANE_INVALID_ARGUMENT, "InvalidArgument"},
    {QUORVANE_NOT_INITIALIZED, "NotInitialized"},
    {QUORVANE_ALREADY_EXISTS, "AlreadyExists"},
    {QUORVANE_NOT_FOUND, "NotFound"},
    {QUORVANE_IO_ERROR, "IoError"},
    {QUORVANE_NETWORK_ERROR, "NetworkError"},
    {QUORVANE_DESERIALIZE_ERROR, "DeserializeError"},
    {QUORVANE_INTERNAL_ERROR, "InternalError"},
};

} // namespace

QString resultToString(QuorvaneResult code) {
    for (const CodeName& c : kCodeNames)
        if (c.code == code)
            return QString::fromLatin1(c.name);
    // A code without a table row keeps its number in the text, so it can still be traced.
    return QStringLiteral("Unknown(%1)").arg(code);
}

QString EngineError::toString() const {
    // Both values are filled in by one arg() call, so a "%1" inside the message stays as it is.
    return QStringLiteral("EngineError(%1): %2").arg(resultToString(code), message);
}

} // namespace quorvane
