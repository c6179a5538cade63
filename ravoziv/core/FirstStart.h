// Whether a start of the terminal is the first on this machine: the per-user settings store held
// no key when the start began. The start itself writes settings long before anything asks (the
// agreement's acceptance, the first-run language, the voice defaults), so the answer is taken
// once, before the first of those writes, and handed to the start that asks.
#pragma once

namespace quorvane::firststart {

// The entry's look at the store, once per process, before it writes its first setting.
void noteProcessStart();
// Taken by each new start (an application core): the entry's look when it made one that no
// start has taken yet, else the store as it is at this moment (a core a test builds).
bool takeForNewStart();
// Forgets the entry's look (tests that play the entry more than once).
void forgetForTest();

} // namespace quorvane::firststart
