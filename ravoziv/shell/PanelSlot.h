// The panels live above the shell: a value for one of them (a chart's symbol or timeframe, a
// ladder's symbol) is handed by slot name to the first object of the panel that takes it.
#pragma once

class QObject;
class QString;
class QWidget;

// The panel itself or the first of its children with `slot(argument)`; null when none has it.
QObject* panelSlotOwner(QWidget* panel, const char* slot, const char* argument = "QString");
// Calls `slot(value)` on that object; false when none takes it or the value is empty.
bool handToPanel(QWidget* panel, const char* slot, const QString& value);
