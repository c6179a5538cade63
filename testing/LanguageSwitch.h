// A panel that was open when the trader switched language, held against the same panel opened on
// the desk switched to: after the switch it must paint the same texts in the same places, whatever
// it composed from a reply before the switch.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvane::testkit {

// A panel built and fed its answer on the desk that is current.
using OpenedPanel = std::function<std::unique_ptr<QWidget>()>;

// The runs the panel and each of its widgets not hidden paint, one line each: the text (led by
// the class of the child widget that paints it), and with `places` its box in that widget
// ("MEDIAN @ 612,88 58x14"), in painting order.
QStringList paintedLines(QWidget* panel, bool places);

// Opens the panel on an English desk, then switches the desk to each language of `switches` in
// turn (the terminal's own switch: the choice stored, the look and the reading direction applied,
// every window repainted) and compares what it paints then with a panel opened on that desk.
// With `places` the boxes must agree as well. The desk is English again afterwards.
::testing::AssertionResult followsEachSwitch(const OpenedPanel& open, const QStringList& switches, bool places);

// Every drop-down of the panel, hidden ones too (a page not shown yet), in the order Qt finds
// them: one line per item, its text and its data ("type 1: Limite | Limit"), the current item
// marked with a leading "> ".
QStringList choiceLines(QWidget* panel);

// Opens the panel on an English desk, lets the trader pick (`choose`, may be empty), then switches
// the desk to each language of `switches` in turn as followsEachSwitch does: every drop-down's items
// and every table's and tree's column heads must read as on the same panel opened on that desk,
// each item keeps its data, and each box keeps the item the trader had picked. Fails too when
// nothing of these changed on a desk other than English.
::testing::AssertionResult choicesFollowEachSwitch(const OpenedPanel& open, const QStringList& switches,
                                                   const std::function<void(QWidget*)>& choose);

} // namespace quorvane::testkit
