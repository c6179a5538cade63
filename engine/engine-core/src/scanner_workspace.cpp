// Field tables of the scanner document.
#include "quorvane/engine/scanner_workspace.h"

namespace quorvane_engine_core::scanner_v2 {

// Describes to the JSON reader how the scanner document maps onto its structs, one table for a row
// and one for the root that holds `scanner`; no key is marked required, so a row may leave some
// out.
const json::RecordDesc& json_record(ScannerJsonRow*) {
    static const json::FieldDesc f[] = {
        json::field<&ScannerJsonRow::symbol>("symbol"),
        json::field<&ScannerJsonRow::sector>("sector"),
        json::field<&ScannerJsonRow::last>("last"),
        json::field<&ScannerJsonRow::change_abs>("change_abs"),
        json::field<&ScannerJsonRow::change_pct>("change_pct"),
        json::field<&ScannerJsonRow::volume>("volume"),
        json::field<&ScannerJsonRow::atr_pct>("atr_pct"),
        json::field<&ScannerJsonRow::rsi>("rsi"),
        json::field<&ScannerJsonRow::gap_pct>("gap_pct"),
        json::field<&ScannerJsonRow::updated_ms>("updated_ms"),
    };
    static const json::RecordDesc d("ScannerJsonRow", f);
    return d;
}

// Chosen by pointer type alone; its tables are built once, on the first call.
const json::RecordDesc& json_record(ScannerJsonRoot*) {
    static const json::FieldDesc f[] = {
        json::field<&ScannerJsonRoot::scanner>("scanner"),
    };
    static const json::RecordDesc d("ScannerJsonRoot", f);
    return d;
}

} // namespace quorvane_engine_core::scanner_v2
