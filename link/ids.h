#pragma once
// Numbers the pages, the frame and the link agree on: timer ids, link states
// and the commands and messages that travel between them.

#include "platform/window/msgwindow.h"

// Timers of every meter page.
inline constexpr int IDT_REPLY_READY = 0;    // the reply is in
inline constexpr int IDT_REPLY_TIMEOUT = 1;  // the reply wait
inline constexpr int IDT_CYCLE_DELAY = 2;    // pause before the next request of a cycle
// Timer of the DDE window: a record row is ready to take.
inline constexpr int IDT_RECORD_READY = 0;

// Link states. Each is the pixel row of its cell in the LED bitmap.
inline constexpr int LED_ERROR = 0;
inline constexpr int LED_OK = 16;
inline constexpr int LED_BUSY = 48;

// Commands to the main window.
inline constexpr int ID_PAGE_CHANGED = 124;    // the tab control changed or refused a page
inline constexpr int ID_CYCLE_CHANGED = 1110;  // a cycle started or stopped
inline constexpr int IDC_LINK_LED = 1114;      // repaint the LED from the link state; also the LED's click

// Private messages to the main window.
inline constexpr unsigned WM_SHOW_FRAMES = plat::win::kWmUser + 100;     // 1124: show the last frames
inline constexpr unsigned WM_MODEL_SELECTED = plat::win::kWmUser + 101;  // 1125: a model was picked in the tree
