#include "print/viewdatadlg.h"

#include "print/printtexts.h"
#include "link/appstate.h"
#include "platform/sheetview/columnfit.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"
#include "print/printwaitdlg.h"

#include <QFileInfo>

namespace {

// Stored only, as the grids of the programs keep it.
constexpr int kOptionStored18 = 18;

}  // namespace

// The main window finds the viewer by class name for its view command.
MH_IMPLEMENT_DYNCREATE(CViewDataDlg)

CViewDataDlg::CViewDataDlg(QWidget* parent) : Dialog(IDD, parent) {}

CViewDataDlg::~CViewDataDlg() = default;

void ShowViewDataDialog(QWidget* parent) {
  CViewDataDlg dlg(parent);
  dlg.DoModal();
}

const plat::dlg::MessageMap& CViewDataDlg::GetMessageMap() const {
  using M = plat::dlg::Map<CViewDataDlg>;
  static const plat::dlg::MessageMap map{
      M::Clicked(kIdOpen, &CViewDataDlg::OnOpen),
      M::Clicked(kIdPrint, &CViewDataDlg::OnPrint),
  };
  return map;
}

void CViewDataDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  if (!dx.saving) m_spread.Attach(GetDlgItem(kIdGrid));
}

bool CViewDataDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_spread.SheetSetBool(kOptionStored18, true);
  m_spread.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  return true;
}

void CViewDataDlg::OnOpen() {
  FileDialogCall call;
  call.open = true;
  call.filter = Text(printtext::kViewerFilter);
  if (m_spread.Grid()) m_spread.Grid()->EndEdit();
  auto path = ChooseFile(call, this);
  if (!path) return;
  // Record files are text whatever the case of their extension; everything
  // else is a workbook. A file that cannot be read leaves the grid as it was.
  const bool text = QFileInfo(*path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
  const bool loaded = text ? m_spread.SheetLoadTextFile(*path) : m_spread.SheetLoadFile(*path);
  // A record file brings no widths of its own: its columns fit its values,
  // so the time of every row shows and prints whole.
  if (loaded && text) plat::sheetview::FitColumnsToTexts(m_spread.Book().SheetAt(1));
  // A workbook brings its own switches; the viewer's stay.
  m_spread.SheetSetBool(kOptionStored18, true);
  m_spread.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  if (!loaded)
    plat::win::MessageBox(this, Text(printtext::kOpenFailed));
}

void CViewDataDlg::OnPrint() {
  // The sheet on the screen is the one printed.
  g_appState.m_nPrintSheet = m_spread.SheetGetActiveSheet();
  CPrintWaitDlg::PrintSheet(m_spread, this);
}
