// The executable's entry; everything it does lives in app/AppEntry.
#include "app/AppEntry.h"

int main(int argc, char** argv) { quorvane::endProcess(quorvane::runApplication(argc, argv)); }
