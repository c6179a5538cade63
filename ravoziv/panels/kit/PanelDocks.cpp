// The panel groups' dock registration; see PanelDocks.h.
#include "panels/kit/PanelDocks.h"

#include "shell/PanelCatalog.h"

namespace quorvane::paneldocks {

void registerBuilders(AppCore& core, std::initializer_list<KeyedBuilder> builders) {
    for (const KeyedBuilder& b : builders) {
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
}

} // namespace quorvane::paneldocks
