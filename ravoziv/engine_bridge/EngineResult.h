// The shape every workspace and order-result handle shares: a move-only owner of one
// engine-owned result record, freed by its engine free function on release() and in the
// destructor, plus the failure texts of their factories ("<Class>::computeFromJson: ...").
//
//     class ScannerV2Workspace : public EngineResult<QuorvaneScannerV2Workspace,
//                                                    quorvane_scanner_v2_free_workspace> {
//     public:
//         static ScannerV2Workspace computeFromJson(const QByteArray& json) {
//             requireJson("ScannerV2Workspace::computeFromJson", json, "scanner");
//             ScannerV2Workspace w;
//             w.adopt(quorvane_scanner_v2_compute_workspace_from_json(json.constData()),
//                     "ScannerV2Workspace::computeFromJson");       // throws on null
//             return w;
//         }
//     };
#pragma once

#include "engine_bridge/EngineError.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <span>
#include <utility>

namespace quorvane {

// An input refused by the handle itself: code 100, "<where>: <reason>".
EngineError engineInputError(const char* where, const QString& reason);
// A null engine result: code 100, "<where>: <engine last error>".
EngineError engineResultError(const char* where);
// Decodes a fixed-width NUL-terminated text field of an engine record.
QString fixedText(const char* field, int width);
// Copies an engine byte buffer (empty when null or of length 0).
QByteArray engineBytes(const void* data, std::size_t length);
// A text argument for the engine: an empty array goes as the empty text, never as null.
inline const char* engineText(const QByteArray& bytes) { return bytes.isNull() ? "" : bytes.constData(); }
// A view of an engine row array; empty when the rows are null or their count is 0.
template <class T>
std::span<const T> engineRows(const T* rows, std::size_t count) noexcept {
    return rows && count ? std::span<const T>(rows, count) : std::span<const T>();
}

// The input checks the factories share; each throws engineInputError(where, reason) on a fault.
// A tick size the price grid can be built on (NaN or infinity would give NaN prices on every row,
// so they are refused like zero) ...
void requireTickSize(const char* where, double tickSize);
// ... a non-empty symbol, returned as the UTF-8 the engine takes ...
QByteArray requireSymbol(const char* where, const QString& symbol);
// ... and a non-empty JSON document, refused as "empty <what> JSON".
void requireJson(const char* where, const QByteArray& json, const char* what);

template <class Record, void (*Free)(Record*)>
class EngineResult {
public:
    EngineResult() = default;
    ~EngineResult() { release(); }
    EngineResult(EngineResult&& o) noexcept : record_(std::exchange(o.record_, nullptr)) {}
    EngineResult& operator=(EngineResult&& o) noexcept {
        if (this != &o) {
            release();
            record_ = std::exchange(o.record_, nullptr);
        }
        return *this;
    }
    EngineResult(const EngineResult&) = delete;
    EngineResult& operator=(const EngineResult&) = delete;

    void release() {
        if (record_)
            Free(std::exchange(record_, nullptr));
    }
    bool isEmpty() const { return record_ == nullptr; }

protected:
    const Record* record() const { return record_; }
    void adopt(Record* r, const char* where) {
        if (!r)
            throw engineResultError(where);
        release();
        record_ = r;
    }

private:
    Record* record_ = nullptr;
};

} // namespace quorvane
