// The playbook's place in the window: the tree window as the content of the "playbook" dock.
#pragma once

namespace quorvane {

class AppCore;

void registerPlaybook(AppCore& core);

} // namespace quorvane
