// Keeps the engine core library non-empty before its first computation lands.
namespace quorvane_engine { int engine_core_anchor() { return 0; } }
