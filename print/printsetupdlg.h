#pragma once
// Page set-up of the print preview: orientation, margins, print range, the
// preview's view and the printer.

#include "platform/dialog/dialog.h"
#include "print/tspread.h"

class CPreviewDlg;

class CPrintSetupDlg : public plat::dlg::Dialog {
  Q_OBJECT
 public:
  enum { IDD = 112 };
  static constexpr int kIdLeft = 127;
  static constexpr int kIdRight = 128;
  static constexpr int kIdTop = 129;
  static constexpr int kIdBottom = 131;
  static constexpr int kIdFrom = 145;
  static constexpr int kIdTo = 146;
  static constexpr int kIdPortrait = 122;
  static constexpr int kIdLandscape = 123;
  static constexpr int kIdAll = 142;
  static constexpr int kIdCurrentPage = 143;
  static constexpr int kIdRange = 144;
  static constexpr int kIdView = 1000;
  static constexpr int kIdPrinter = 152;

  // grid is the sheet whose print options are edited; preview takes the view.
  CPrintSetupDlg(TSpread* grid, CPreviewDlg* preview);
  ~CPrintSetupDlg() override;

  // An edit's text as the margin it sets: up to 9 characters read as a
  // decimal number, anything unreadable as 0.
  static double ReadMargin(const QString& text);
  // An edit's text as a page number: its whole part, anything unreadable as 0.
  static int ReadPage(const QString& text);

 protected:
  void OnShowWindow(bool show) override;
  void OnOK() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;

 private:
  void OnPrinter();

  TSpread* grid_;
  CPreviewDlg* preview_;
};
