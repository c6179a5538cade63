// Exported scanner workspace: the service's rows as fixed-width C records plus breadth counts.
#include "ffi_frame.h"
#include "quorvane_engine.h"
#include "quorvane/engine/scanner_workspace.h"

namespace {

namespace sv2 = quorvane_engine_core::scanner_v2;
namespace frame = quorvane_engine_ffi::frame;

struct ScannerHandle {
    QuorvaneScannerV2Workspace pub{};
    QuorvaneScannerV2Row* rows = nullptr;
    ~ScannerHandle() { frame::free_array(rows); }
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
            if (n)
                h->rows = frame::alloc_array<QuorvaneScannerV2Row>(n);
            sv2::Breadth breadth;
            for (std::size_t i = 0; i < n; ++i) {
                const sv2::ScannerJsonRow& j = root.scanner[i];
                QuorvaneScannerV2Row& r = h->rows[i];
                breadth.add(j.change_pct, j.rsi);
                frame::copy_fixed_text(r.symbol, sizeof r.symbol, j.symbol);
                frame::copy_fixed_text(r.sector, sizeof r.sector, j.sector);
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
        });
        return &h->pub;
    };
    return frame::workspace("scanner_v2", {{"scanner_json", scanner_json}}, body);
}

extern "C" void quorvane_scanner_v2_free_workspace(QuorvaneScannerV2Workspace* workspace) {
    frame::destroy(reinterpret_cast<ScannerHandle*>(workspace));
}
