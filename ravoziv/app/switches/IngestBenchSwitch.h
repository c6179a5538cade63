// How long chart-history ingest stalls the GUI thread, ingested on it and off it.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_INGEST_BENCH: the value is a chart payload file; one line per mode on standard
// error, appended to "<value>.bench.txt"; exit 0, or 1 when the payload cannot be read.
int runIngestBench(const SelfTestRun& run);

} // namespace quorvane::switches
