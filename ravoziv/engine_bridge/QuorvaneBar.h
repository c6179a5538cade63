// The engine's 64-byte bar record as the application passes it around (queued signals,
// containers). Times above 1e11 are read as milliseconds by consumers that accept both.
#pragma once

#include "quorvane_engine.h"

#include <QMetaType>

Q_DECLARE_METATYPE(QuorvaneBar)
Q_DECLARE_METATYPE(QuorvaneGreeks)
