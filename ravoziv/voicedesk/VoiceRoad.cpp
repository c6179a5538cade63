// The co-pilot's positions on the voice road; see VoiceRoad.h.
#include "voicedesk/VoiceRoad.h"

#include "shell/AppCore.h"

namespace quorvane {

namespace {
constexpr char kVoiceRoadName[] = "voiceRoad";
}

VoiceRoad::VoiceRoad(AppCore* core) : QObject(core) { setObjectName(QLatin1String(kVoiceRoadName)); }

// The constructor makes the road a named child of the core, so the next call finds this one and
// the core deletes it.
VoiceRoad& VoiceRoad::of(AppCore& core) {
    if (VoiceRoad* road = find(&core))
        return *road;
    return *new VoiceRoad(&core);
}

VoiceRoad* VoiceRoad::find(const AppCore* core) {
    return core ? core->findChild<VoiceRoad*>(QLatin1String(kVoiceRoadName), Qt::FindDirectChildrenOnly) : nullptr;
}

bool VoiceRoad::call(CopilotPosition position, VoiceDesk& desk, CopilotCall& c) const {
    // True means the position was filled, not that the line was taken: that is in c.taken.
    if (!positions.isFilled(position))
        return false;
    positions.callRange(position, CopilotPosition(int(position) + 1), desk, c);
    return true;
}

} // namespace quorvane
