// Exported scanner workspace: the service's rows as fixed-width C records plus breadth counts.
// A symbol cut to its field is marked, and every row's whole symbol is handed out beside the
// records, so two symbols that share their first 15 bytes are never taken for one row.
#include "ffi_frame.h"
#include "quorvane/engine/scanner_workspace.h"
#include "quorvane_engine.h"
#include "table_storage.h"

#include <cstring>

namespace {

namespace sv2 = quorvane_engine_core::scanner_v2;
namespace frame = quorvane_engine_ffi::frame;

// The exported workspace together with the arrays it points to. Callers see only pub; the handle
// owns the memory and frees it when destroyed.
struct ScannerHandle {
    // Must stay the first member, because the free function turns a pointer to it back into a
    // pointer to the handle.
    QuorvaneScannerV2Workspace pub{};
    // The arrays start null and stay so for an empty scan, so the destructor may pass null to
    // free_array.
    QuorvaneScannerV2Row* rows = nullptr;
    const char** full_symbols = nullptr;
    char* symbol_text = nullptr; // every whole symbol, each NUL-terminated
    ~ScannerHandle() {
        frame::free_array(rows);
        frame::free_array(full_symbols);
        frame::free_array(symbol_text);
    }
};
static_assert(offsetof(ScannerHandle, pub) == 0);

} // namespace

extern "C" QuorvaneScannerV2Workspace* quorvane_scanner_v2_compute_workspace_from_json(const char* scanner_json) {
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneScannerV2Workspace* {
        sv2::ScannerJsonRoot root;
        if (!fail.read_json(t[0], root))
            return nullptr;
        ScannerHandle* h = frame::build<ScannerHandle>(frame::destroy<ScannerHandle>, [&](ScannerHandle& w) {
            ScannerHandle* h = &w;
            const std::size_t n = root.scanner.size();
            if (n) {
                h->rows = frame::alloc_array<QuorvaneScannerV2Row>(n);
                h->full_symbols = frame::alloc_array<const char*>(n);
                std::size_t text_size = 0;
                // One block holds all symbols, each with a byte for its NUL: "AAPL" and "F" need 5
                // + 2 = 7 bytes.
                for (const sv2::ScannerJsonRow& j : root.scanner)
                    text_size += j.symbol.size() + 1;
                h->symbol_text = frame::alloc_array<char>(text_size);
            }
            char* text = h->symbol_text;
            sv2::Breadth breadth;
            for (std::size_t i = 0; i < n; ++i) {
                const sv2::ScannerJsonRow& j = root.scanner[i];
                QuorvaneScannerV2Row& r = h->rows[i];
                // Counts are gathered in the same pass that fills the rows, from the values as
                // read.
                breadth.add(j.change_pct, j.rsi);
                namespace ts = quorvane_engine_ffi::table_storage;
                // Symbol and sector mark a cut in the same text_cut field, so each needs its own
                // bit.
                ts::copy_marked(r.symbol, sizeof r.symbol, j.symbol, r.text_cut, 1);
                ts::copy_marked(r.sector, sizeof r.sector, j.sector, r.text_cut, 2);
                std::memcpy(text, j.symbol.data(), j.symbol.size()); // the block is zeroed: NUL follows
                h->full_symbols[i] = text;
                // Steps by the same size plus one that was summed above; the two must agree or the
                // writes would leave the block.
                text += j.symbol.size() + 1;
                r.last = j.last;
                r.change_abs = j.change_abs;
                r.change_pct = j.change_pct;
                r.volume = j.volume;
                r.atr_pct = j.atr_pct;
                r.rsi = j.rsi;
                r.gap_pct = j.gap_pct;
                r.updated_ms = j.updated_ms;
            }
            h->pub.rows = h->rows;
            h->pub.row_count = n;
            h->pub.up_count = breadth.up;
            h->pub.down_count = breadth.down;
            h->pub.oversold_count = breadth.oversold;
            h->pub.overbought_count = breadth.overbought;
            // Entry i belongs to row i. The pointers lead into the handle's own text block, so
            // they are valid only until the workspace is freed.
            h->pub.full_symbols = h->full_symbols;
        });
        // Hands out the inner workspace, not the handle, so it has to be released through the
        // matching free function.
        return &h->pub;
    };
    return frame::workspace("scanner_v2", {{"scanner_json", scanner_json}}, body);
}

extern "C" void quorvane_scanner_v2_free_workspace(QuorvaneScannerV2Workspace* workspace) {
    // The cast is valid only for a pointer that came from the compute function above, where pub
    // sits at offset 0 of a handle.
    frame::destroy(reinterpret_cast<ScannerHandle*>(workspace));
}
