// The structure and session studies the chart draws itself over the price pane: swing pivots
// with their classes and breaks of structure, support and resistance zones (their bands with the
// chart layer, their touch counts over the plot) and the session and period levels. Each is
// handed the study, the mapper of the shown prices and the frame.
#pragma once

#include <cstdint>

class SkCanvas;

namespace quorvane {

struct CoordinateMapper;
struct StudyOverlayFrame;

namespace studies {
class SwingStructureStudy;
class SrZonesStudy;
class SessionLevelsStudy;
} // namespace studies

void drawSwingStructure(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                        const studies::SwingStructureStudy& study);
void drawSrZoneBands(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                     const studies::SrZonesStudy& study);
void drawSrZones(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                 const studies::SrZonesStudy& study);
void drawSessionLevels(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                       const studies::SessionLevelsStudy& study);

// What each pass draws from besides the frame's plot and shown prices: the study's swings and
// breaks, its zones, its levels and the owner's period levels. A print that moves none of them
// leaves the key as it was.
uint64_t swingStructureKey(const studies::SwingStructureStudy& study);
uint64_t srZonesKey(const studies::SrZonesStudy& study);
uint64_t sessionLevelsKey(const StudyOverlayFrame& frame, const studies::SessionLevelsStudy& study);

} // namespace quorvane
