/*
 * Runs a window that serves the latest record values over DDE, one item per column plus a toggle
 * item, and mirrors them into a spreadsheet grid. OnInitDialog registers the service, sets up the
 * first sheet and starts an external viewer. On each IDT_RECORD_READY tick, the shared
 * g_appState.m_nDdeRow decides whether the header row or a data row is written. Rows past a
 * sheet's end move on to a new sheet, and clearing uses a marker row value to restart on the first
 * sheet. The DDE handles and the grid are globals because the static callback reads them;
 * OnDestroy releases them and stops the viewer.
 */
#include "app/ddedatadlg.h"

#include "app/apptexts.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QResizeEvent>

#include <algorithm>

using namespace plat::dde;

// These are globals rather than members because DdeCallback is static and answers requests from
// them.
TSpread g_ddeGrid;
QString g_ddeItem[CDdeDataDlg::kItems];
Hsz g_hszItem[CDdeDataDlg::kItems];
Instance g_ddeInst = 0;
Hsz g_hszService;
Hsz g_hszTopic;

MH_IMPLEMENT_DYNCREATE(CDdeDataDlg)

void RegisterDdeWindow() { CDdeDataDlg::Class(); }

namespace {

const QString kService = QStringLiteral("tk");
const QString kTopic = QStringLiteral("para1");
constexpr int kOptionStored0 = 0;
constexpr int kOptionStored18 = 18;
constexpr int kStripHeight = 25;

// Time the viewer gets to end on its own before it is killed.
constexpr int kViewerEndMs = 3000;

}  // namespace

CDdeDataDlg::CDdeDataDlg(QWidget* parent) : Dialog(IDD, parent) {}

// OnDestroy is guarded by m_bServing and by moving m_hViewer out, so running it again after
// DestroyWindow does nothing.
CDdeDataDlg::~CDdeDataDlg() { OnDestroy(); }

bool CDdeDataDlg::DestroyWindow() {
  OnDestroy();
  return Dialog::DestroyWindow();
}

const plat::dlg::MessageMap& CDdeDataDlg::GetMessageMap() const {
  using M = plat::dlg::Map<CDdeDataDlg>;
  static const plat::dlg::MessageMap map{
      M::Clicked(kIdSaveExcel, &CDdeDataDlg::OnSaveExcel),
      M::Clicked(kIdClearData, &CDdeDataDlg::OnClearData),
      M::Clicked(kIdAutoUpdate, &CDdeDataDlg::OnOptionClicked),
      M::Clicked(kIdContinue, &CDdeDataDlg::OnOptionClicked),
  };
  return map;
}

void CDdeDataDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  if (!dx.saving) g_ddeGrid.Attach(GetDlgItem(kIdGrid));
  plat::dlg::DdxCheck(dx, kIdAutoUpdate, m_bAutoUpdate);
  plat::dlg::DdxCheck(dx, kIdContinue, g_appState.m_bDdeContinue);
}

bool CDdeDataDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // A caption and a system menu, but no Close: the main window decides when
  // this window goes.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  move(0, 90);
  resize(width(), height() - 90);

  // Without the service the dialog reports the failure and returns false, before the grid is set
  // up or g_commPort.m_hDdeWnd is set.
  if (!StartService()) {
    plat::win::MessageBox(this, Text(apptext::kDdeNotStarted));
    return false;
  }

  SetUpSheet();
  // Column headers read p1, p2 and so on, matching the DDE item names, until the first header
  // phase replaces them.
  for (int i = 1; i <= kColumns; ++i) {
    g_ddeGrid.SheetSetColWidth(i, 10);
    g_ddeGrid.SheetSetData(i, 0, QStringLiteral("p%1").arg(i));
  }
  g_ddeGrid.SheetSetColWidth(1, 15);
  g_ddeGrid.SheetSetBool(kOptionStored0, false);

  g_commPort.m_hDdeWnd = GetSafeHwnd();
  g_appState.m_nDdeRow = 1;

  UpdateData(false);
  StartViewer();

  if (auto* main = dynamic_cast<QWidget*>(plat::win::MainWindow().get())) {
    main->raise();
    main->activateWindow();
  }
  return true;
}

// The bus name is owned only when no other server holds it; either failure
// leaves nothing behind.
bool CDdeDataDlg::StartService() {
  Instance inst = 0;
  if (!Initialize(&inst, &CDdeDataDlg::DdeCallback, kCbfFailPokes | kCbfFailExecutes)) return false;
  const Hsz service = CreateStringHandle(inst, kService);
  const Hsz topic = CreateStringHandle(inst, kTopic);
  if (!NameService(inst, service, {topic}, kDnsRegister)) {
    Uninitialize(inst);
    return false;
  }
  g_ddeInst = inst;
  g_hszService = service;
  g_hszTopic = topic;
  // Item names run p1 to p<kItems>; DataPhase overwrites the last item's value with the toggle.
  for (int i = 0; i < kItems; ++i) g_hszItem[i] = CreateStringHandle(inst, QStringLiteral("p%1").arg(i + 1));
  m_bServing = true;
  return true;
}

// What every sheet of the grid gets. The columns come first: a header beyond
// the sheet's columns would be refused.
void CDdeDataDlg::SetUpSheet() {
  g_ddeGrid.SheetSetMaxCols(kColumns);
  g_ddeGrid.SheetSetColWidth(1, 15);
  g_ddeGrid.SheetSetBool(kOptionStored18, true);
  g_ddeGrid.SheetSetMaxRows(kSheetRows);
  g_ddeGrid.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
}

void CDdeDataDlg::StartViewer() {
  // An absolute path, so a missing viewer is never looked for elsewhere.
  const QFileInfo viewer(QDir(g_appState.m_szAppDir).absoluteFilePath(QStringLiteral("ddeview")));
  // A missing or non-executable viewer is skipped silently; the window works without it.
  if (!viewer.isFile() || !viewer.isExecutable()) return;
  auto p = std::make_unique<QProcess>();
  p->setProgram(viewer.absoluteFilePath());
  p->setArguments({});
  // It shares nothing of ours, not even the terminal.
  p->setStandardInputFile(QProcess::nullDevice());
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  p->start();
  // The process is kept only once started; after a failed start the object is destroyed at scope
  // end.
  if (p->waitForStarted()) m_hViewer = std::move(p);
}

void CDdeDataDlg::OnOptionClicked() { UpdateData(true); }

void CDdeDataDlg::OnTimer(int id) {
  if (id != IDT_RECORD_READY) return;
  // A row of 0 or 1 runs the header phase, and any later row the data phase. The first tick turns
  // row 1 into 2, and the next writes sheet row 1.
  if (g_appState.m_nDdeRow <= 1)
    HeaderPhase();
  else
    DataPhase();
  // Rows 2 ... 60001 are data rows 1 ... 60000 of the sheet.
  if (g_appState.m_nDdeRow > kSheetRows + 1) Overflow();
}

void CDdeDataDlg::SetCaptionColumn(int col, const QString& caption) {
  g_ddeGrid.SheetSetData(col, 0, caption);
  // indexOf returns -1 when there is no colon, so the whole caption counts; "p3:" has nothing
  // after the colon and gets a 3-wide column.
  const bool empty = caption.mid(caption.indexOf(u':') + 1).isEmpty();
  g_ddeGrid.SheetSetColWidth(col, empty ? 3 : (col == 1 ? 15 : 10));
}

void CDdeDataDlg::HeaderPhase() {
  const int n = g_ddeGrid.SheetGetSheetCount();
  if (n > 1) {
    g_ddeGrid.SheetDeleteSheets(1, n - 1);
    g_ddeGrid.SheetClearRange(1, 1, kColumns, kSheetRows);
  }
  g_ddeGrid.SheetSetSheetName(1, QStringLiteral("1"));
  for (int i = 1; i <= kColumns; ++i) {
    const QString text = QStringLiteral("p%1:").arg(i) + g_appState.m_strRecord[i - 1];
    SetCaptionColumn(i, text);
    // Kept so that Overflow can repeat these headers on each new sheet.
    m_strCaptions[i - 1] = text;
  }
  ++g_appState.m_nDdeRow;
  setWindowTitle(Text(apptext::kDdeTitle, {kService, kTopic, g_appState.m_strRecordFile}));
}

void CDdeDataDlg::DataPhase() {
  // The toggle item flips on every data row, so a client sees a change even when all values
  // repeat.
  m_bToggle = !m_bToggle;
  const int row = g_appState.m_nDdeRow - 1;
  for (int i = 0; i < kColumns; ++i) {
    // Beyond the sheet (the clear-data step) the grid refuses the write; the
    // items are published all the same.
    g_ddeGrid.SheetSetData(i + 1, row, g_appState.m_strRecord[i]);
    g_ddeItem[i] = g_appState.m_strRecord[i];
    PostAdvise(g_ddeInst, g_hszTopic, g_hszItem[i]);
    // Because values are cleared after publishing, a column with no new value shows empty on the
    // next row.
    g_appState.m_strRecord[i].clear();
  }
  g_ddeGrid.SheetSetActiveCell(1, row);
  g_ddeItem[kItems - 1] = QString::number(m_bToggle ? 1 : 0);
  PostAdvise(g_ddeInst, g_hszTopic, g_hszItem[kItems - 1]);
  // Otherwise the next row overwrites this one: the grid shows the latest only.
  if (g_appState.m_bRecord && m_bAutoUpdate) {
    ++g_appState.m_nDdeRow;
    // A row kept here that no record file holds is lost at exit unless it is exported.
    if (!g_appState.m_bRecordInFile) g_appState.m_bDdeRowsUnsaved = true;
  }
  // Reset for every row, so the flag speaks only of the row just written.
  g_appState.m_bRecordInFile = false;
}

void CDdeDataDlg::Overflow() {
  const int old = g_appState.m_nDdeRow;
  g_appState.m_nDdeRow = 1;
  // After a clear the row is at least kClearMarker, so no sheet is added and the emptied first
  // sheet is used again.
  if (old < kClearMarker) {
    // The new sheet goes after the full ones and is named by its number.
    const int n = g_ddeGrid.SheetGetSheetCount();
    g_ddeGrid.SheetInsertSheets(n, 1);
    g_ddeGrid.SheetSetSheet(n + 1);
    g_ddeGrid.SheetSetActiveSheet(n + 1);
    g_ddeGrid.SheetSetSheetName(n + 1, QString::number(n + 1));
    SetUpSheet();
  }
  // Captions saved by the last header phase are copied to the new sheet only while communication
  // runs.
  if (g_appState.m_bCommunicating)
    for (int i = 1; i <= kColumns; ++i) SetCaptionColumn(i, m_strCaptions[i - 1]);
  // Row 2 means the next tick writes data row 1 of the new sheet without a header phase.
  ++g_appState.m_nDdeRow;
}

HData CDdeDataDlg::DdeCallback(unsigned type, unsigned format, Hsz hsz1, Hsz hsz2) {
  (void)format;
  (void)hsz1;
  switch (type) {
    case kXtypConnect:
      return HData::Flag(1);
    case kXtypAdvStart:
      return HData::Flag(0x8000);
    case kXtypRequest:
    case kXtypAdvReq:
      for (int k = 0; k < kItems; ++k)
        if (hsz2 == g_hszItem[k]) return CreateDataHandle(g_ddeInst, g_ddeItem[k], hsz2, kCfText);
      return HData();
    case kXtypExecute:
      return HData::Flag(kDdeFAck);
    default:
      return HData();
  }
}

void CDdeDataDlg::resizeEvent(QResizeEvent* e) {
  Dialog::resizeEvent(e);
  OnSize(e->size().width(), e->size().height());
}

void CDdeDataDlg::OnSize(int cx, int cy) {
  if (QWidget* grid = GetDlgItem(kIdGrid)) grid->setGeometry(0, kStripHeight, cx, std::max(0, cy - kStripHeight));
}

// The operator cannot close the window; it ends through DestroyWindow or its destructor.
void CDdeDataDlg::closeEvent(QCloseEvent* e) { e->ignore(); }

void CDdeDataDlg::OnSaveExcel() {
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("xlsx");
  call.filter = QStringLiteral("Excel(*.xlsx)|*.xlsx||");
  call.overwritePrompt = true;
  const std::optional<QString> path = ChooseFile(call, this);
  if (!path) return;
  if (!g_ddeGrid.SheetExportExcelBook(*path)) {
    plat::win::MessageBox(this, Text(apptext::kExcelExportFailed));
    return;
  }
  // Only a successful export marks the rows as saved.
  g_appState.m_bDdeRowsUnsaved = false;
}

void CDdeDataDlg::OnClearData() {
  const QString text = Text(apptext::kConfirmClear);
  if (plat::win::MessageBox(this, text, QString(), plat::win::kBoxOkCancel | plat::win::kBoxDefaultButton2) !=
      plat::win::kIdOk)
    return;
  const int n = g_ddeGrid.SheetGetSheetCount();
  if (n > 1) g_ddeGrid.SheetDeleteSheets(1, n - 1);
  g_ddeGrid.SheetSetSheet(1);
  g_ddeGrid.SheetClearRange(1, 1, kColumns, kSheetRows);
  g_appState.m_nDdeRow = kClearMarker;
  // The sent timer runs at once with the marker row, so Overflow resets the row count before this
  // returns.
  plat::win::SendMessage(GetSafeHwnd(), plat::win::kWmTimer, IDT_RECORD_READY);
  // The operator let the rows go.
  g_appState.m_bDdeRowsUnsaved = false;
  g_ddeGrid.SheetSetSheetName(1, QStringLiteral("1"));
}

void CDdeDataDlg::OnDestroy() {
  if (m_bServing) {
    m_bServing = false;
    NameService(g_ddeInst, Hsz{}, {}, kDnsUnregister);
    FreeStringHandle(g_ddeInst, g_hszService);
    FreeStringHandle(g_ddeInst, g_hszTopic);
    for (Hsz& h : g_hszItem) {
      FreeStringHandle(g_ddeInst, h);
      h = Hsz{};
    }
    Uninitialize(g_ddeInst);
    g_ddeInst = 0;
    g_hszService = g_hszTopic = Hsz{};
    // Cleared only if it still points here, leaving another window's registration alone.
    if (g_commPort.m_hDdeWnd == GetSafeHwnd()) g_commPort.m_hDdeWnd = plat::win::Hwnd();
  }
  if (m_hViewer) {
    std::unique_ptr<QProcess> p = std::move(m_hViewer);
    p->terminate();
    // The viewer is asked to end first; if it has not exited after kViewerEndMs, it is killed and
    // waited for again.
    if (!p->waitForFinished(kViewerEndMs)) {
      p->kill();
      p->waitForFinished(kViewerEndMs);
    }
  }
}
