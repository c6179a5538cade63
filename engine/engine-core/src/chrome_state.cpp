// Chrome state map, its snapshot writer and its strict restore.
#include "quorvane/engine/chrome_state.h"

#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_writer.h"

#include <mutex>
#include <unordered_map>

namespace quorvane_engine_core::chrome_state {

// Holds a process-wide map from overlay name to its offset and hidden flag, writes it out as one
// JSON object and replaces it from such an object. Every access goes through the single state()
// instance under its mutex. A restore parses into a local map first and takes the lock only to
// swap, so a failed document leaves the live map untouched.
const json::RecordDesc& json_record(OverlayState*) {
    static const json::FieldDesc f[] = {
        json::field<&OverlayState::dx>("dx"),
        json::field<&OverlayState::dy>("dy"),
        json::field<&OverlayState::hidden>("hidden"),
    };
    static const json::RecordDesc d("OverlayState", f);
    return d;
}

namespace {

using Map = std::unordered_map<std::string, OverlayState>;

struct State {
    std::mutex lock;
    Map overlays;
};

State& state() {
    static State s;
    return s;
}

} // namespace

// The lock is held throughout because the live map is being walked. Members come in hash order,
// which is not stable, and an empty map gives {}.
std::string snapshot_json() {
    State& s = state();
    std::string out = "{";
    std::lock_guard g(s.lock);
    bool first = true;
    for (const auto& [name, o] : s.overlays) {
        if (!first)
            out.push_back(',');
        first = false;
        json::write_string(out, name);
        out += ":{\"dx\":";
        json::write_float(out, o.dx);
        out += ",\"dy\":";
        json::write_float(out, o.dy);
        out += ",\"hidden\":";
        json::write_bool(out, o.hidden);
        out.push_back('}');
    }
    out.push_back('}');
    return out;
}

// On success the old map is replaced, not merged, so names absent from the text disappear. On
// failure count stays 0.
bool restore_from_json(std::string_view text, std::size_t& count, json::Error& error) {
    count = 0;
    json::Reader r(text);
    Map parsed;
    if (r.peek() != json::Kind::Object) {
        r.invalid_type("a map");
        error = r.take_error();
        return false;
    }
    r.begin_object();
    for (;;) {
        std::string_view key;
        bool done;
        if (!r.next_member(key, done))
            break;
        if (done)
            break;
        std::string name(key);
        OverlayState o;
        if (!json::read_into(r, o))
            break;
        parsed[std::move(name)] = o; // a repeated name keeps its last value
    }
    // Both the normal end and a read failure leave the loop by break, so finish() is what tells
    // them apart.
    if (!r.finish()) {
        error = r.take_error();
        return false;
    }
    // Taken before the swaps, which leave parsed empty.
    count = parsed.size();
    State& s = state();
    // Declared outside the locked block so that the previous entries are freed after the lock is
    // released.
    Map old;
    {
        std::lock_guard g(s.lock);
        old.swap(s.overlays);
        s.overlays.swap(parsed);
    }
    return true;
}

void set_overlay(std::string name, OverlayState o) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.overlays[std::move(name)] = o;
}

void clear() {
    State& s = state();
    // Must precede the guard: locals are destroyed in reverse order, so the entries are freed
    // after unlocking.
    Map old;
    std::lock_guard g(s.lock);
    old.swap(s.overlays);
}

} // namespace quorvane_engine_core::chrome_state
