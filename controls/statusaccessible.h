#pragma once
// What screen readers and UI automation learn of the status bar: its painted
// panes as read-only texts with their tips, and the link LED as an indicator
// whose value is the state of the link and whose press shows the last frames.

class CStatusBarEx;
class CStatusLed;

// Makes the status bar's and the LED's descriptions known; once is enough,
// more calls do nothing.
void InstallStatusAccessibility();
// Tells assistive tools that a pane's text or the LED's state changed.
void NotifyPaneChanged(CStatusBarEx* bar, int pane);
void NotifyLedChanged(CStatusLed* led);
