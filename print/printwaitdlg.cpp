#include "print/printwaitdlg.h"

#include "print/printtexts.h"
#include "link/appstate.h"
#include "platform/window/msgbox.h"
#include "print/previewdlg.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kIdtShowPreview = 1;
constexpr int kShowPreviewDelayMs = 50;

}  // namespace

void CPrintWaitDlg::ReportNotReady(QWidget* parent) {
  plat::win::MessageBox(parent, Text(printtext::kPrintNotReady));
}

CPrintWaitDlg::CPrintWaitDlg(QWidget* parent) : Dialog(IDD, parent) {}

CPrintWaitDlg::~CPrintWaitDlg() = default;

bool CPrintWaitDlg::PrintSheet(TSpread& sheet, QWidget* parent) {
  if (!sheet.SheetSaveFile(QString::fromLatin1(kPrintFile))) {
    ReportNotReady(parent);
    return false;
  }
  CPrintWaitDlg dlg;
  dlg.DoModal();
  return true;
}

const plat::dlg::MessageMap& CPrintWaitDlg::GetMessageMap() const {
  using M = plat::dlg::Map<CPrintWaitDlg>;
  static const plat::dlg::MessageMap map{
      M::Clicked(kIdPrintPreview, &CPrintWaitDlg::OnPrintPreview),
  };
  return map;
}

void CPrintWaitDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  if (!dx.saving) m_spread.Attach(GetDlgItem(kIdGrid));
}

bool CPrintWaitDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // A bare box in the middle of the screen, without caption.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // "tk" is loaded once the box is on the screen, so the operator sees the
  // wait text while a large sheet comes in.
  m_nTimer = kIdtShowPreview;
  SetTimer(m_nTimer, kShowPreviewDelayMs);
  return true;
}

void CPrintWaitDlg::OnTimer(int id) {
  if (id != kIdtShowPreview) return;
  KillTimer(id);
  OnPrintPreview();
}

void CPrintWaitDlg::OnPrintPreview() {
  if (!m_spread.SheetLoadFile(QString::fromLatin1(kPrintFile))) {
    hide();
    ReportNotReady(this);
    EndDialog(plat::dlg::kIdOk);
    return;
  }
  // The preview shows the sheet to print; 0 (nothing chosen yet) means sheet 1.
  const int sheet = std::max(1, g_appState.m_nPrintSheet);
  if (sheet <= m_spread.SheetGetSheetCount()) m_spread.SheetSetActiveSheet(sheet);

  // The orientation chosen in set-up holds for the run; the margins start
  // from the defaults on every print.
  plat::sheet::PrintOptions o = m_spread.SheetGetPrintOptions();
  o.orientation = g_appState.m_nPrintOrientation;
  o.left = 0.5;
  o.top = 0.75;
  o.right = 0.5;
  o.bottom = 0.75;
  m_spread.SheetSetPrintOptions(o);

  hide();
  CPreviewDlg preview(&m_spread, this);
  preview.DoModal();
  EndDialog(plat::dlg::kIdOk);
}
