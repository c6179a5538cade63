// The application's style sheet held off while the main window builds and places its desk. The
// docking library re-parents every dock, area and splitter as it places them, and under an
// application sheet each re-parent re-polishes the moved subtree through the sheet's rules;
// held, the desk is built under the plain style and the sheet styles it in one pass when the hold
// ends, before the window shows.
#pragma once

#include <QString>

namespace quorvane {

class StyleSheetHold {
public:
    // Takes the application's sheet off, unless another hold already has it or holding is off.
    StyleSheetHold();
    // Puts the sheet back in one pass.
    ~StyleSheetHold();
    StyleSheetHold(const StyleSheetHold&) = delete;
    StyleSheetHold& operator=(const StyleSheetHold&) = delete;

    // Whether a hold has the application's sheet now.
    static bool holding();
    // The application's sheet as it is or, while a hold is on, as it will be.
    static QString applicationSheet();
    // Sets the application's sheet when it differs; while a hold is on, the one it puts back.
    static void setApplicationSheet(const QString& sheet);

    // On by default. A test that compares the window built both ways turns it off.
    static void setHoldingWhileBuilding(bool on);

private:
    QString m_sheet;
    bool m_holds = false;
};

} // namespace quorvane
