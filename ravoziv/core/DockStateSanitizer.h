// Repairs for saved dock-manager states: wrapper splitters that hold a single item and
// floating containers left without a dock are removed, dock widgets are never lost, and the
// blob keeps its encoding (plain XML or qCompress). Every function hands back its input byte
// for byte whenever it cannot or need not change anything, so callers apply them blindly.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>

namespace quorvane {

struct DockStateSanitizeStats {
    int32_t collapsed = 0;     // wrapper splitters removed, net of re-added root wrappers
    int32_t droppedFloats = 0; // empty floating containers removed
    int32_t containersBefore = 0;
    int32_t containersAfter = 0;
    int32_t widgetsBefore = 0;
    int32_t widgetsAfter = 0;
    int32_t depthBefore = 0; // deepest nesting of splitters
    int32_t depthAfter = 0;
    bool parsed = false;  // the input was read as a dock state
    bool changed = false; // the returned bytes differ from the input
};

// Compressed states are inflated only up to this size; real states are a few tens of kilobytes.
inline constexpr qsizetype kMaxDockStateXmlBytes = 16 * 1024 * 1024;

// The XML of a compressed state (qCompress framing: a four-byte length hint, then a zlib
// stream). The hint is not trusted: the stream is inflated in steps and abandoned past the
// cap. Empty when the blob is truncated, malformed or too large.
QByteArray inflateDockState(const QByteArray& blob);

// What the splitter-size check found.
struct DockStateSizesCheck {
    bool readable = false; // the blob was read to its end as a dock state
    int32_t entries = 0;   // "Sizes" entries looked at
    int32_t repaired = 0;  // entries that were replaced
    int32_t refitted = 0;  // splitters whose size list, count or orientation was made sound
    int32_t droppedRepeats = 0; // later mentions of a dock already named in the state
    int32_t droppedStrays = 0;  // elements inside an area that are no dock entry
    int32_t depth = 0;     // deepest nesting of splitters
    bool changed() const { return repaired > 0 || refitted > 0 || droppedRepeats > 0 || droppedStrays > 0; }
};

// Splitters nest a few levels in any real state; the docking library walks them recursively.
inline constexpr int kMaxDockStateSplitterDepth = 64;

// The docking library trusts every entry of a "Sizes" list: a negative or huge size crashes
// it and an entry that is no whole number ("nan", "1.5") makes it read for ever. Every entry
// must be a whole number from 0 to maxSize; one that is not is replaced by the mean of the
// list's good entries (100 when it has none), so the other proportions stay. It trusts the
// length of the list as well: a splitter's "Count" and its one "Sizes" list must both say how
// many areas and splitters it holds. A longer list is cut, a shorter one (or a missing one) is
// filled with the mean, later lists of the same splitter are dropped and "Count" is set to
// the children there are. A splitter whose "Orientation" does not start with "|" or "-" (or
// that has none) is written stacked ("-"). A dock is named once: its later mentions are
// dropped (with an area left holding none). An area holds only "Widget" entries: any other
// element inside it is dropped. The result keeps
// the blob's encoding and is the input itself when nothing needed repair. A blob that cannot
// be read to its end (compressed data that does not inflate within the cap, malformed XML,
// another root, splitters nested deeper than kMaxDockStateSplitterDepth) gives an empty
// result with `readable` false: the library must not be handed it either.
QByteArray repairDockStateSizes(const QByteArray& blob, int maxSize, DockStateSizesCheck* check = nullptr);

QByteArray sanitizeDockStateBlob(const QByteArray& blob, DockStateSanitizeStats* stats = nullptr);
QByteArray sanitizeDockStateXml(const QByteArray& xml, DockStateSanitizeStats* stats = nullptr);
QSet<QString> dockStateWidgetNames(const QByteArray& blob);
QByteArray renameDockWidgetInState(const QByteArray& blob, const QString& from, const QString& to,
                                   bool* changed = nullptr);

} // namespace quorvane
