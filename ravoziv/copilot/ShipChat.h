// The co-pilot chat's body and lines: the "Zev ode Vaze" transcript, the question input with its
// Send button and speak toggle, and the status line under them, in the palette of the current
// theme; and one line of the conversation as HTML (its time of day on the fixed clock when a
// self-test run set one). Built without a window for the screenshot run.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace quorvane::shipchat {

// One paragraph: the time stamp, two blanks and the escaped text; the trader's text after "> ".
QString chatLineHtml(const QString& text, bool fromShip);
// The greeting the chat window opens with.
QString greetingLine();
// The body; each out-parameter may be null. Nothing is connected here.
QWidget* buildShipChatBody(QTextBrowser** transcript, QLineEdit** input, QToolButton** voiceToggle,
                           QLabel** statusLabel, QWidget* parent = nullptr);
// "Voice: on" or "Voice: off" and the toggle's colours for its state.
void styleVoiceToggle(QToolButton* toggle);

} // namespace quorvane::shipchat
