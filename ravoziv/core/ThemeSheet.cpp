// The authored application style sheet. It is written only in the dark palette's colours
// (lower-case "#rrggbb"), so that themeStyleSheet can recolour it for any theme; text sizes
// are in points (the UI text scale rewrites them), geometry in pixels.
#include "core/Theme.h"

namespace quorvane {

namespace {

// Chrome, inputs, buttons, check boxes, tabs and item views.
const char kSheetWidgets[] = R"QSS(
/* Menus sit on the card ground so they read as lifted above the window. */
QMenuBar { background: #0a0a0c; color: #f0f0f0; border-bottom: 1px solid #1a1a1e; font-size: 9pt; }
QMenuBar::item { background: transparent; padding: 3px 10px; }
QMenuBar::item:selected { background: #14141a; color: #ff6b35; }
QMenu { background: #0a0a0c; color: #f0f0f0; border: 1px solid #1a1a1e; font-size: 9pt; }
QMenu::item { padding: 4px 24px 4px 20px; background: transparent; }
QMenu::item:selected { background: #14141a; color: #ff6b35; }
QMenu::item:disabled { color: #555a60; }
QMenu::separator { height: 1px; background: #1a1a1e; margin: 4px 0; }

QToolBar { background: #0a0a0c; border: none; spacing: 4px; }
QToolBar QLabel { color: #ff6b35; }
/* The status bar keeps a fixed height so live counters never make the window jump. */
QStatusBar { background: #0a0a0c; color: #a0a5aa; border-top: 1px solid #1a1a1e; min-height: 20px; max-height: 20px; padding: 0 6px; font-family: "Tahoma", "Verdana", "Segoe UI", "Arial", sans-serif; font-size: 9pt; }
QStatusBar QLabel { color: #a0a5aa; background: transparent; }
QStatusBar::item { border: none; }

QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit {
    background: #14141a; color: #f0f0f0; border: 1px solid #1a1a1e; border-radius: 0;
    padding: 2px 6px; selection-background-color: #ff6b35; selection-color: #020202; font-size: 9pt; }
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus,
QTimeEdit:focus, QDateTimeEdit:focus { border: 1px solid #ff6b35; }
QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled { color: #555a60; background: #0a0a0c; }

/* Spin and combo sub-controls. Their resting rules carry geometry only: Qt's style-sheet
   engine stops handing the carets to the application style (ChromeStyle) as soon as a
   button's resting rule has a ground or a border, so the buttons sit on the field's own
   #14141a and only hover and press colour them. */
QSpinBox::up-button, QDoubleSpinBox::up-button, QDateEdit::up-button, QTimeEdit::up-button, QDateTimeEdit::up-button {
    subcontrol-origin: border; subcontrol-position: top right; width: 13px; }
QSpinBox::down-button, QDoubleSpinBox::down-button, QDateEdit::down-button, QTimeEdit::down-button, QDateTimeEdit::down-button {
    subcontrol-origin: border; subcontrol-position: bottom right; width: 13px; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::up-button:hover,
QDoubleSpinBox::down-button:hover { background: #1a1a1e; }
QSpinBox::up-button:pressed, QSpinBox::down-button:pressed, QDoubleSpinBox::up-button:pressed,
QDoubleSpinBox::down-button:pressed { background: #ff6b35; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 16px; }
QComboBox::drop-down:hover { background: #1a1a1e; }
QComboBox::drop-down:pressed { background: #ff6b35; }
QComboBox QAbstractItemView { background: #0a0a0c; color: #f0f0f0; border: 1px solid #1a1a1e;
    selection-background-color: #14141a; selection-color: #ff6b35; outline: 0; }

QPushButton { background: #14141a; color: #f0f0f0; border: 1px solid #1a1a1e; border-radius: 0;
    padding: 3px 10px; font-size: 9pt; letter-spacing: 0.05em; }
QPushButton:hover { background: #1a1a1e; border: 1px solid #ff6b35; color: #ff6b35; }
QPushButton:pressed { background: #ff6b35; color: #020202; }
QPushButton:checked { background: #14141a; border: 1px solid #ff6b35; color: #ff6b35; }
QPushButton:focus { border: 1px solid #ff6b35; }
QPushButton:disabled { color: #555a60; background: #0a0a0c; border: 1px solid #1a1a1e; }

QCheckBox, QRadioButton { font-size: 9pt; spacing: 6px; color: #f0f0f0; background: transparent; }
QCheckBox:focus, QRadioButton:focus { color: #ff6b35; }
QCheckBox::indicator, QRadioButton::indicator, QGroupBox::indicator, QAbstractItemView::indicator {
    width: 11px; height: 11px; border: 1px solid #2a2a32; background: #0a0a0c; border-radius: 0; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover, QGroupBox::indicator:hover { border: 1px solid #ff6b35; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked, QGroupBox::indicator:checked,
QAbstractItemView::indicator:checked { background: #ff6b35; border: 1px solid #ff6b35; }
QCheckBox::indicator:checked:disabled, QRadioButton::indicator:checked:disabled { background: #555a60; border: 1px solid #555a60; }

QTabWidget::pane { border: 1px solid #1a1a1e; background: #0a0a0c; }
QTabBar::tab { background: #0a0a0c; color: #a0a5aa; padding: 4px 12px; font-size: 9pt; font-weight: 600;
    border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { background: #14141a; color: #ff6b35; border-bottom: 2px solid #ff6b35; }
QTabBar::tab:hover { color: #f0f0f0; }
QTabBar::tab:focus { border-bottom: 2px solid #ff6b35; }
QHeaderView { background: #0a0a0c; border: none; }
QHeaderView::section { background: #0a0a0c; color: #ff6b35; padding: 3px 6px; border: none;
    border-right: 1px solid #1a1a1e; border-bottom: 1px solid #1a1a1e; font-weight: 600; font-size: 9pt; }

/* Dense tables: no per-cell border, the zebra and the grid carry the rows. */
QTableView, QTableWidget, QListView, QListWidget, QTreeView, QTreeWidget {
    background: #0a0a0c; alternate-background-color: #0e1014; color: #f0f0f0; gridline-color: #1a1a1e;
    border: 1px solid #1a1a1e; font-family: "Tahoma", "Verdana", "Segoe UI", "Arial", sans-serif; font-size: 9pt;
    selection-background-color: #14141a; selection-color: #ff6b35; outline: 0; }
QTableView::item, QListView::item, QTreeView::item { padding: 1px 4px; border: none; }
QTableView::item:hover, QListView::item:hover, QTreeView::item:hover { background: #101018; }
QTableView::item:selected, QListView::item:selected, QTreeView::item:selected { background: #14141a; color: #ff6b35; }
QTableCornerButton::section { background: #0a0a0c; border: none; }
)QSS";

// Text panes, scroll bars, tool buttons, docking, calendars and sliders.
const char kSheetChrome[] = R"QSS(
QTextEdit, QPlainTextEdit, QTextBrowser { background: #0a0a0c; color: #f0f0f0; border: 1px solid #1a1a1e;
    font-family: "Tahoma", "Verdana", "Segoe UI", "Arial", sans-serif; font-size: 9pt;
    selection-background-color: #ff6b35; selection-color: #020202; }
QGroupBox { color: #a0a5aa; border: 1px solid #1a1a1e; margin-top: 8px; padding-top: 8px; font-size: 9pt; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #ff6b35; }
QToolTip { background: #14141a; color: #f0f0f0; border: 1px solid #ff6b35; padding: 4px 8px; font-size: 9pt; }

/* Thin scroll bars: the content matters, not the chrome around it. */
QScrollBar:vertical { background: #0a0a0c; width: 8px; border: none; margin: 0; }
QScrollBar:horizontal { background: #0a0a0c; height: 8px; border: none; margin: 0; }
QScrollBar::handle:vertical { background: #2a2a32; min-height: 20px; }
QScrollBar::handle:horizontal { background: #2a2a32; min-width: 20px; }
QScrollBar::handle:hover { background: #ff6b35; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QSplitter::handle { background: #1a1a1e; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }

QToolButton { background: transparent; color: #a0a5aa; border: 1px solid transparent; padding: 3px 9px;
    font-size: 10px; font-weight: 600; letter-spacing: 0.05em; }
QToolButton:hover { color: #f0f0f0; background: #14141a; }
QToolButton:pressed { color: #020202; background: #ff6b35; }
QToolButton:checked { color: #ff6b35; background: #14141a; border: 1px solid #ff6b35; }
QToolButton:focus { border: 1px solid #ff6b35; }
QToolButton::menu-indicator { image: none; width: 0; }

/* Docking: the library's classes with "--" for "::"; focused and activeTab are its own
   dynamic properties, linkGroup is the application's. */
ads--CDockManager, ads--CDockContainerWidget { background: #020202; }
ads--CDockAreaWidget { background: #0a0a0c; border: 1px solid #1a1a1e; }
ads--CDockAreaWidget[focused="true"] { border: 1px solid #ff6b35; }
ads--CDockAreaTitleBar { background: #14141a; border-top: 2px solid #14141a; border-bottom: 1px solid #1a1a1e; min-height: 20px; }
ads--CDockAreaWidget[focused="true"] ads--CDockAreaTitleBar { border-top: 2px solid #ff6b35; border-bottom: 1px solid #ff6b35; }
ads--CDockWidgetTab { background: transparent; color: #8a9099; padding: 2px 10px; font-size: 9pt; font-weight: 600;
    border: none; border-right: 1px solid #1a1a1e; }
ads--CDockWidgetTab:hover { color: #f0f0f0; }
ads--CDockWidgetTab[activeTab="true"] { color: #f0f0f0; }
ads--CDockAreaWidget[focused="true"] ads--CDockWidgetTab[activeTab="true"] { color: #ff8a4d; }
ads--CDockWidgetTab QLabel { color: #a0a5aa; background: transparent; }
ads--CDockWidgetTab[activeTab="true"] QLabel { color: #f0f0f0; font-weight: 700; }
ads--CDockAreaWidget[focused="true"] ads--CDockWidgetTab[activeTab="true"] QLabel { color: #ff8a4d; }
ads--CDockWidgetTab[linkGroup="2"] { border-left: 4px solid #22c55e; }
ads--CDockWidgetTab[linkGroup="3"] { border-left: 4px solid #ef4444; }
ads--CDockWidgetTab[linkGroup="4"] { border-left: 4px solid #3b82f6; }
ads--CDockWidgetTab[linkGroup="5"] { border-left: 4px solid #e0479e; }
ads--CDockWidgetTab[linkGroup="6"] { border-left: 4px solid #84cc16; }
ads--CDockWidgetTab[linkGroup="7"] { border-left: 4px solid #06b6d4; }
ads--CDockWidgetTab QPushButton, ads--CDockAreaTitleBar QToolButton, ads--CTitleBarButton {
    background: transparent; border: none; padding: 2px; }
ads--CDockWidgetTab QPushButton:hover, ads--CDockAreaTitleBar QToolButton:hover, ads--CTitleBarButton:hover { background: #c75329; }
ads--CDockWidgetTab[activeTab="false"] QPushButton:hover { background: #1a1a1e; }
ads--CDockSplitter::handle { background: #1a1a1e; }
ads--CDockSplitter::handle:hover { background: #ff6b35; }
ads--CFloatingDockContainer { background: #020202; border: 1px solid #1a1a1e; }
ads--CFloatingDockContainer[focused="true"] { border: 1px solid #ff6b35; }
ads--CFloatingDockContainer ads--CDockAreaTitleBar { background: #14141a; }
ads--CFloatingDockContainer ads--CDockWidgetTab { background: transparent; }
ads--CAutoHideTab { background: #0a0a0c; color: #ff6b35; border: 1px solid #1a1a1e; padding: 3px 8px; }
ads--CAutoHideTab:hover, ads--CAutoHideTab[activeTab="true"] { border: 1px solid #ff6b35; }

QCalendarWidget QWidget { background: #0a0a0c; color: #f0f0f0; }
QCalendarWidget QAbstractItemView { background: #0a0a0c; color: #f0f0f0; selection-background-color: #ff6b35; selection-color: #020202; }
QCalendarWidget QAbstractItemView:disabled { color: #5a5a62; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: #0a0a0c; border-bottom: 1px solid #1a1a1e; }
QCalendarWidget QToolButton { background: transparent; color: #f0f0f0; border: none; }
QCalendarWidget QToolButton:hover { background: #14141a; color: #ff6b35; }

QSlider::groove:horizontal { height: 3px; background: #1a1a1e; }
QSlider::sub-page:horizontal { background: #7a3a1e; }
QSlider::handle:horizontal { background: #ff6b35; width: 8px; border: none; margin: -5px 0; }
QSlider::groove:vertical { width: 3px; background: #1a1a1e; }
QSlider::add-page:vertical { background: #7a3a1e; }
QSlider::handle:vertical { background: #ff6b35; height: 8px; border: none; margin: 0 -5px; }
QSlider::handle:hover, QSlider::handle:focus { background: #ff8a4d; }
)QSS";

} // namespace

// Joins the two halves into a new string on each call, widgets first. Order matters when rules are
// added: between selectors of equal specificity Qt lets the later one win, so a rule in the second
// half overrides its equal in the first. Each raw literal starts and ends with a line break, and
// no rule or comment spans the seam, so the halves parse as one sheet. fromLatin1 turns each byte
// into one character, which is exact while the text stays ASCII; an "é" saved as UTF-8 is two
// bytes and would arrive as two wrong characters.
QString globalStyleSheetAuthored() { return QString::fromLatin1(kSheetWidgets) + QString::fromLatin1(kSheetChrome); }

} // namespace quorvane
