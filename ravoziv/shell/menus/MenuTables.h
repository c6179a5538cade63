// The menu bar as data: every top-level menu, sub-menu and entry in the order the trader
// sees it, with its English source text, key, tips and the opener it calls. The builder
// walks these tables; the tests read the same tables, so a row added here is both built and
// checked.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane::menus {

// When an entry exists at all (a switched-off entry is absent, not disabled).
enum class Gate : std::uint8_t {
    Always,
    DevPanels, // "QUORVANE_DEV_PANELS" set, read at each build
    Dev,       // "QUORVANE_DEV" set, read once per process
};

enum EntryFlag : std::uint8_t {
    EntryNone = 0,
    SeparatorBefore = 1,
    // The entry's operation belongs to a subsystem that is not built yet: it stands disabled
    // with a tool tip saying so, whatever its slot.
    Waiting = 2,
    TranslatedStatusTip = 4, // the status tip passes through tr_ when the entry is made
    TipIsBoth = 8,           // the status tip is also the tool tip
};

struct MenuEntry {
    const char* text;     // English source text, "&" before the mnemonic
    const char* shortcut; // key text; null for none
    const char* slot;     // an opener: a panel row's ("onAddOrdersPanel") or a window slot taking no arguments
    Gate gate;
    std::uint8_t flags;
    const char* statusTip; // null for none
    const char* toolTip;   // null for none
};

struct SubMenu {
    const char* title;
    const char* category; // catalog category whose panels stand first; null for none
    std::span<const MenuEntry> entries;
};

// The eleven top-level titles, in menu-bar order.
std::span<const char* const> topLevelTitles();

// "&Add Panel": its sub-menus in order; "&Macro" (index macroIndex) holds macroSubMenus().
std::span<const SubMenu> addPanelSubMenus();
std::span<const SubMenu> macroSubMenus();
inline constexpr int kMacroIndex = 9;
// The sub-menu of "Ca&talysts && Securities" that lists the scanner presets.
inline constexpr const char* kScannerPresetsTitle = "Penny Scanner &Panels";

} // namespace quorvane::menus
