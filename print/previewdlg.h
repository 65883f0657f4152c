#pragma once
// The print preview: a maximised window with a bar of buttons drawn as cells
// of a one-row grid (next and previous page, zoom, print, set-up, export as
// text, close, the page counter) above the pages of the grid it previews.

#include "platform/dialog/dialog.h"
#include "print/tpreview.h"
#include "print/tspread.h"

// The preview view (index into the set-up's list of views, 0 ... 13); each
// preview starts at 8, fit to height.
extern int g_nPreviewView;
// Set while a preview is laid out.
extern bool g_bPreviewShown;

class CPreviewDlg : public plat::dlg::Dialog {
  Q_OBJECT
 public:
  enum { IDD = 103 };
  static constexpr int kIdBar = 153;
  static constexpr int kIdPreview = 156;

  // Columns of the bar's buttons, and the kinds EnableButton and
  // DisableButton take.
  static constexpr int kColNext = 2;
  static constexpr int kColPrev = 4;
  static constexpr int kColZoom = 6;
  static constexpr int kColPrint = 8;
  static constexpr int kColSetup = 10;
  static constexpr int kColExport = 14;
  static constexpr int kColClose = 18;
  static constexpr int kColPageCounter = 22;
  static constexpr int kKindNext = 0;
  static constexpr int kKindPrev = 1;

  // What the bar and the preview report to WindowProc.
  static constexpr int kCodeButtonPressed = 60;
  static constexpr int kCodePageChanged = 1;

  static constexpr int kViewCount = 14;
  static constexpr int kDefaultView = 8;

  // grid is the wait dialog's grid, loaded from "tk": what is shown,
  // printed and exported.
  explicit CPreviewDlg(TSpread* grid, QWidget* parent = nullptr);
  ~CPreviewDlg() override;

  void UpdatePageText();
  void BuildButtonBar();
  void EnableButton(int col, int kind);
  void DisableButton(int col, int kind);
  // One of the views of the set-up's list; other indexes do nothing.
  void SetView(int index);
  // A notification from the bar (kIdBar) or the preview (kIdPreview).
  void WindowProc(int from, int code);

  TSpread& Bar() { return m_bar; }
  TPreview& Preview() { return m_preview; }
  TSpread* Grid() const { return grid_; }

  // Leaves sheet 1 as the sheet to print for the next caller.
  bool DestroyWindow() override;

 protected:
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnTipText(plat::sheetview::TipRequest* request);
  void Layout();
  void OnNext();
  void OnPrev();
  void OnPrint();
  void OnSetup();
  void OnExport();
  void OnClose();
  // The first page shown is past the last screenful: nothing more to show.
  bool AtLastScreen() const;

  TSpread* grid_;
  TPreview m_preview;
  TSpread m_bar;
};
