// The cue table: everything the engine knows about a cue before any setting is read (key,
// label, category, factory tone recipe, cooldown), the palette of shipped files and the
// thirteen categories. Pure functions over static arrays; nothing here allocates except the
// two that return Qt strings.
#include "voice/SoundCueTable.h"

#include <cstring>

#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

// clang-format off
constexpr EventSpec kEventSpecs[SoundEngine::kEventCount] = {
    {"alert", QT_TR_NOOP("Alert triggered"), "alert", 880, 1320, 280, 250},
    {"alert_critical", QT_TR_NOOP("Critical / stop-out"), "alert", 660, 440, 450, 250},
    {"price_cross", QT_TR_NOOP("Price cross"), "alert", 1000, 0, 90, 250},
    {"order_submit", QT_TR_NOOP("Order submitted"), "order", 1200, 0, 60, 250},
    {"order_fill", QT_TR_NOOP("Order filled"), "order", 880, 1100, 140, 250},
    {"order_reject", QT_TR_NOOP("Order rejected"), "order", 300, 220, 220, 250},
    {"connect", QT_TR_NOOP("Feed connected"), "feed", 520, 780, 180, 400},
    {"disconnect", QT_TR_NOOP("Feed disconnected"), "feed", 780, 520, 180, 400},
    {"flatten", QT_TR_NOOP("Flatten / kill"), "order", 392, 262, 300, 500},
    {"error", QT_TR_NOOP("Error"), "alert", 220, 180, 200, 250},
    {"session_open", QT_TR_NOOP("Session bell"), "session", 1046, 1318, 400, 1000},
    {"ui_click", QT_TR_NOOP("UI click (buttons)"), "ui", 1500, 0, 18, 80},
    {"ui_tab", QT_TR_NOOP("Tab switch"), "ui", 1450, 0, 16, 80},
    {"ui_dock_open", QT_TR_NOOP("Panel docked"), "ui", 0, 0, 0, 600},
    {"ui_dock_close", QT_TR_NOOP("Panel closed"), "ui", 0, 0, 0, 600},
    {"ui_panel_float", QT_TR_NOOP("Panel floated"), "ui", 0, 0, 0, 600},
    {"ui_menu", QT_TR_NOOP("Menu opened"), "ui", 1500, 0, 18, 150},
    {"order_working", QT_TR_NOOP("Order working (ack)"), "order", 0, 0, 0, 300},
    {"order_partial", QT_TR_NOOP("Partial fill"), "order", 0, 0, 0, 250},
    {"order_cancel", QT_TR_NOOP("Order canceled"), "order", 950, 700, 90, 250},
    {"order_stop_hit", QT_TR_NOOP("Stop hit"), "order", 660, 440, 450, 400},
    {"order_target_hit", QT_TR_NOOP("Target hit"), "order", 880, 1320, 200, 400},
    {"alert_info", QT_TR_NOOP("Info notice"), "alert", 0, 0, 0, 400},
    {"reconnect", QT_TR_NOOP("Feed reconnected"), "feed", 520, 1040, 220, 400},
    {"session_pre_open", QT_TR_NOOP("Pre-market open (04:00)"), "session", 0, 0, 0, 2000},
    {"session_cash_open", QT_TR_NOOP("Cash open (09:30)"), "session", 0, 0, 0, 2000},
    {"session_lunch", QT_TR_NOOP("Lunch (12:00)"), "session", 0, 0, 0, 2000},
    {"session_last_hour", QT_TR_NOOP("Last hour (15:00)"), "session", 0, 0, 0, 2000},
    {"session_close", QT_TR_NOOP("Cash close (16:00)"), "session", 0, 0, 0, 2000},
    {"session_settle", QT_TR_NOOP("Settlement / post close"), "session", 0, 0, 0, 2000},
    {"preset_applied", QT_TR_NOOP("Preset applied"), "workspace", 0, 0, 0, 800},
    {"wall_layout", QT_TR_NOOP("Wall layout applied"), "workspace", 0, 0, 0, 800},
    {"drill_start", QT_TR_NOOP("Drill started"), "drill", 0, 0, 0, 800},
    {"drill_complete", QT_TR_NOOP("Drill complete"), "drill", 0, 0, 0, 800},
    {"voice_listen_on", QT_TR_NOOP("Voice listening"), "voice", 0, 0, 0, 150},
    {"voice_listen_off", QT_TR_NOOP("Voice released"), "voice", 0, 0, 0, 150},
    {"boot_stage1", QT_TR_NOOP("Boot \u00b7 skeleton up"), "boot", 0, 0, 0, 200},
    {"boot_stage2", QT_TR_NOOP("Boot \u00b7 restore begins"), "boot", 0, 0, 0, 200},
    {"boot_stage3", QT_TR_NOOP("Boot \u00b7 layout restored"), "boot", 0, 0, 0, 200},
    {"boot_stage4", QT_TR_NOOP("Boot \u00b7 systems nominal"), "boot", 0, 0, 0, 200},
    {"dom_wall_build", QT_TR_NOOP("Wall building (DOM)"), "orderflow", 0, 0, 0, 2000},
    {"dom_size_leaves", QT_TR_NOOP("Size leaving (DOM)"), "orderflow", 0, 0, 0, 2000},
    {"dom_absorption", QT_TR_NOOP("Absorption (DOM)"), "orderflow", 0, 0, 0, 2500},
    {"dom_sweep", QT_TR_NOOP("Sweep / level taken"), "orderflow", 0, 0, 0, 1500},
    {"dom_large_print", QT_TR_NOOP("Large print (tape)"), "orderflow", 0, 0, 0, 1200},
    {"dom_imbalance", QT_TR_NOOP("Stacked imbalance (DOM)"), "orderflow", 0, 0, 0, 2500},
    {"dom_level_touched", QT_TR_NOOP("Level touched"), "orderflow", 0, 0, 0, 4000},
    {"regime_flip", QT_TR_NOOP("Regime flip"), "session", 0, 0, 0, 5000},
    {"trade_milestone", QT_TR_NOOP("Trade milestone"), "order", 0, 0, 0, 3000},
    {"comms_incoming", QT_TR_NOOP("Comms squelch (pre-roll)"), "feed", 0, 0, 0, 3000},
};

// Indexed by event id like kEventSpecs, so a new event needs its entry at the same position in
// both arrays. An empty string marks an event without a palette file: index 2, price_cross, still
// has a tone, while index 36, boot_stage1, has neither.
constexpr const char* kPaletteFiles[SoundEngine::kEventCount] = {
    "sfx/quorvane-psycho.wav", "sfx/quorvane-psycho2.wav", "", "", "sfx/trade-fill-anime.wav",
    "sfx/pro-order-rejected.wav", "sfx/pro-conn-up.wav", "sfx/pro-conn-down.wav", "sfx/trade-flatten-anime.wav",
    "sfx/pro-error.wav", "sfx/pro-session-open.wav", "sfx/pro-ui-click.wav", "sfx/pro-ui-tab.wav",
    "sfx/pro-dock-open.wav", "sfx/pro-dock-close.wav", "sfx/pro-panel-float.wav", "sfx/ui-menu.wav",
    "sfx/pro-order-working.wav", "sfx/trade-partial-anime.wav", "sfx/trade-cancel-anime.wav",
    "sfx/trade-stop-anime.wav", "sfx/trade-target-chime.wav", "sfx/quorvane-psycho3.wav", "sfx/pro-reconnect.wav",
    "sfx/session-pre-open.wav", "sfx/session-cash-open.wav", "sfx/session-lunch.wav", "sfx/session-last-hour.wav",
    "sfx/session-close-v2.wav", "sfx/session-settle.wav", "sfx/pro-preset.wav", "sfx/pro-wall-layout.wav",
    "sfx/pro-drill-start.wav", "sfx/pro-drill-complete.wav", "sfx/pro-voice-on.wav", "sfx/pro-voice-off.wav",
    "", "sfx/pro-boot2.wav", "sfx/pro-boot3.wav", "sfx/pro-boot4.wav", "sfx/1-wall-builds.mp3", "", "",
    "sfx/4-sweep.mp3", "sfx/alert-bigprint.mp3", "", "", "", "", "",
};

// A position in this array is what categoryIndexOf returns, and categoryKeys lists the keys in the
// same order. The squawk, market and ambient rows have no event in kEventSpecs.
constexpr CategorySpec kCategorySpecs[SoundEngine::kCategoryCount] = {
    {"ui", QT_TR_NOOP("UI chrome")},
    {"order", QT_TR_NOOP("Orders")},
    {"alert", QT_TR_NOOP("Alerts")},
    {"feed", QT_TR_NOOP("Feeds")},
    {"session", QT_TR_NOOP("Session")},
    {"workspace", QT_TR_NOOP("Workspace")},
    {"drill", QT_TR_NOOP("Drill")},
    {"voice", QT_TR_NOOP("Voice")},
    {"squawk", QT_TR_NOOP("Squawk speech")},
    {"market", QT_TR_NOOP("Market tape (tick ticker)")},
    {"orderflow", QT_TR_NOOP("Order flow")},
    {"boot", QT_TR_NOOP("Boot")},
    {"ambient", QT_TR_NOOP("Ambient bed (background hum)")},
};

// File names that earlier versions stored for an event; a stored pick equal to or ending in
// one of them is dropped on load so the event falls back to its current sources.
struct RetiredNames {
    // Must equal the event's key in kEventSpecs, as the lookups compare text and not ids.
    const char* key;
    // Shorter rows are filled up with null pointers, which isRetiredFileName takes as the end. The
    // order_fill and flatten rows use all six places and have no null, so a seventh name needs a
    // larger array.
    const char* names[6];
};
constexpr RetiredNames kRetiredNames[] = {
    {"order_fill", {"sfx/pro-trade-fill.wav", "sfx/trade-fill-v3.wav", "sfx/trade-fill-v2.wav", "sfx/trade-entry.wav",
                    "sfx/order-filled.mp3", "sfx/desk-trade-fill.wav"}},
    {"order_partial", {"sfx/pro-trade-partial.wav", "sfx/order-partial.wav", "sfx/order-partial.mp3",
                       "sfx/desk-trade-partial.wav"}},
    {"order_cancel", {"sfx/pro-trade-cancel.wav"}},
    {"order_stop_hit", {"sfx/pro-trade-stop.wav", "sfx/trade-stop-v3.wav", "sfx/trade-stop-v2.wav",
                        "sfx/order-stop-hit.mp3", "sfx/desk-trade-stop.wav"}},
    {"order_target_hit", {"sfx/pro-trade-target.wav", "sfx/trade-target-v3.wav", "sfx/trade-target-v2.wav",
                          "sfx/order-target-hit.mp3", "sfx/desk-trade-target.wav"}},
    {"flatten", {"sfx/pro-trade-flatten.wav", "sfx/trade-flatten-v3.wav", "sfx/trade-flatten-v2.wav",
                 "sfx/trade-flatten.wav", "sfx/order-flat.mp3", "sfx/desk-trade-flatten.wav"}},
};
// clang-format on

// Bit i set: event i has a synthesised factory cue (its tone length is above 0).
constexpr quint64 kFactoryCueMask = 0xb91fff;

// Guards the array lookups by event: valid ids run from 0 to kEventCount - 1, and each caller
// picks its own fallback for the rest.
constexpr bool cueTableInRange(int event) { return event >= 0 && event < SoundEngine::kEventCount; }

// Traced through the table: the low part 0x1fff sets bits 0 to 12, alert to ui_tab, and 0xb9 from
// bit 16 up sets 16, 19, 20, 21 and 23, which are ui_menu, order_cancel, order_stop_hit,
// order_target_hit and reconnect.
constexpr bool cueTableMaskMatchesTones() {
    for (int i = 0; i < SoundEngine::kEventCount; ++i)
        if (((kFactoryCueMask >> i) & 1u) != (kEventSpecs[i].toneMs > 0 ? 1u : 0u))
            return false;
    return true;
}
// Evaluated while compiling, so giving an event a tone, or taking one away, without changing the
// mask stops the build. The 64-bit mask has room for ids up to 63; a longer shift is no constant
// expression and fails the build as well.
static_assert(cueTableMaskMatchesTones(), "the factory-cue mask must name exactly the events with a tone");

} // namespace

// The pointer refers to static data and stays valid for the whole run; callers must handle null
// for an id out of range.
const EventSpec* eventSpec(int event) { return cueTableInRange(event) ? &kEventSpecs[event] : nullptr; }

// An id out of range gives the same empty string as an event without a file, so callers cannot
// tell the two apart.
const char* paletteFile(int event) { return cueTableInRange(event) ? kPaletteFiles[event] : ""; }

// Hands out a bare pointer to the first row; the caller must stop after
// SoundEngine::kCategoryCount entries.
const CategorySpec* categorySpecs() { return kCategorySpecs; }

int categoryIndexOf(const char* key) {
    // strcmp must not be given null, so a null key gets the same -1 as an unknown one.
    if (!key)
        return -1;
    for (int i = 0; i < SoundEngine::kCategoryCount; ++i)
        if (std::strcmp(kCategorySpecs[i].key, key) == 0)
            return i;
    return -1;
}

// eventKey must not be null, because it goes straight into strcmp. An event without a row in
// kRetiredNames gives false whatever the path.
bool isRetiredFileName(const char* eventKey, const QString& storedPath) {
    for (const RetiredNames& row : kRetiredNames) {
        if (std::strcmp(row.key, eventKey) != 0)
            continue;
        for (const char* name : row.names) {
            if (!name)
                break;
            const QString retired = QString::fromLatin1(name);
            // The suffix test catches a pick stored with a folder in front: for flatten,
            // "/opt/app/sfx/trade-flatten.wav" matches, while the current palette file
            // "sfx/trade-flatten-anime.wav" does not. Case matters.
            if (storedPath == retired || storedPath.endsWith(retired))
                return true;
        }
    }
    return false;
}

bool hasRetiredNames(const char* eventKey) {
    for (const RetiredNames& row : kRetiredNames)
        if (std::strcmp(row.key, eventKey) == 0)
            return true;
    return false;
}

// The fallback "unknown" is no key in the table, so eventForKey does not turn it back into an
// event.
const char* SoundEngine::eventKey(Event event) {
    return cueTableInRange(event) ? kEventSpecs[event].key : "unknown";
}

// Returns the English text that QT_TR_NOOP only marks for translation; showing it in another
// language takes a lookup by the caller.
const char* SoundEngine::eventLabel(Event event) {
    return cueTableInRange(event) ? kEventSpecs[event].label : "unknown";
}

const char* SoundEngine::eventCategory(Event event) {
    // The fallback is a real category, so an id out of range counts as ui and eventIsCritical
    // gives false for it.
    return cueTableInRange(event) ? kEventSpecs[event].category : "ui";
}

bool SoundEngine::eventIsCritical(Event event) {
    const char* category = eventCategory(event);
    // Compares characters, since equal literals need not share an address. The match is on the
    // whole word: dom_sweep, filed under orderflow, is not critical, while comms_incoming, filed
    // under feed, is.
    return std::strcmp(category, "order") == 0 || std::strcmp(category, "alert") == 0 ||
           std::strcmp(category, "feed") == 0;
}

bool SoundEngine::eventHasFactoryCue(Event event) {
    // The cast turns a negative id into a huge number, so one comparison rejects both ends, and it
    // runs before the shift, which is undefined for a negative count or one of 64 and more. For id
    // 16 the shifted mask is 0xb9, whose lowest bit is 1, giving true; for id 17 it is 0x5c,
    // giving false.
    return unsigned(int(event)) < unsigned(kEventCount) && ((kFactoryCueMask >> int(event)) & 1u) != 0;
}

bool SoundEngine::eventWired(Event event) {
    switch (int(event)) {
    case DomSizeLeaves:
    case DomAbsorption:
    case DomImbalance:
    case DomLevelTouched:
    case RegimeFlip:
    case TradeMilestone:
        return false;
    // Whatever has no case above counts as wired, ids outside the table included, so a new event
    // reports true until it is given a case.
    default:
        return true;
    }
}

QStringList SoundEngine::categoryKeys() {
    QStringList keys;
    keys.reserve(kCategoryCount);
    for (const CategorySpec& c : kCategorySpecs)
        keys << QString::fromLatin1(c.key);
    return keys;
}

QString SoundEngine::categoryLabel(const QString& key) {
    for (const CategorySpec& c : kCategorySpecs)
        if (key == QLatin1String(c.key))
            return QString::fromUtf8(c.label);
    // An unknown key comes back unchanged, so the caller still has some text to show.
    return key;
}

bool SoundEngine::eventForKey(const QString& key, Event* out) {
    for (int i = 0; i < kEventCount; ++i)
        if (key == QLatin1String(kEventSpecs[i].key)) {
            // Written only on a match, so the caller's earlier value survives an unknown key;
            // passing null just asks whether the key exists.
            if (out)
                *out = Event(i);
            return true;
        }
    return false;
}

qint64 SoundEngine::initBackoffMs(int attempt) {
    // Clamped to 1 to 6 before the shift, so a zero, negative or very large attempt cannot give an
    // invalid shift count. Attempts 1 to 5 wait 2000, 4000, 8000, 16000 and 32000 ms; attempt 6
    // computes 64000, which is cut to 60000, and later attempts get the same.
    const int a = attempt < 1 ? 1 : (attempt > 6 ? 6 : attempt);
    const qint64 wait = qint64(2000) << (a - 1);
    return wait > 60000 ? 60000 : wait;
}

QString SoundEngine::sourceTierName(SourceTier tier) {
    // Switching on the int lets a value outside the named tiers reach the default and read as
    // silent.
    switch (int(tier)) {
    case UserPick:
        return QStringLiteral(QT_TR_NOOP("your pick"));
    case SoundFolder:
        return QStringLiteral(QT_TR_NOOP("sound folder"));
    case ShipPalette:
        return QStringLiteral(QT_TR_NOOP("ship palette"));
    case HostedPack:
        return QStringLiteral(QT_TR_NOOP("hosted pack"));
    case BuiltIn:
        return QStringLiteral(QT_TR_NOOP("built-in"));
    default:
        return QStringLiteral(QT_TR_NOOP("silent"));
    }
}

} // namespace quorvane
