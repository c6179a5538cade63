// Opens or closes the local market cache's collection from the two switches that read it: the
// loopback feed and the alert webhook. Closing drops everything the cache held.
#pragma once

namespace quorvane {

void refreshCollectionGate();

} // namespace quorvane
