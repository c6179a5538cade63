// Qt here is not built with the thread sanitizer, so the hand-off of a posted event (made
// on the raising thread, consumed and deleted on the GUI thread under Qt's own, unseen
// lock) looks like a race. Only frames of that hand-off are suppressed; the dispatcher's
// own data crosses threads under a standard mutex and stays fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race:QCoreApplication::postEvent\n"
           "race:QMetaMethod::invoke\n";
}
