#include "pages/sum/multipatrolpage.h"

#include "link/appstate.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"

#include <algorithm>

namespace {

// Stored only, as the grids of the programs keep it.
constexpr int kOptionStored18 = 18;

// The sheet tab strip: 16-pixel bold italic 宋体.
const plat::sheet::Font& TabStripFont() {
  static const plat::sheet::Font font{QStringLiteral("宋体"), 12, 700, true, false};
  return font;
}

}  // namespace

CMultiPatrolPage::CMultiPatrolPage(const Layout& layout) : CPatrolPage(layout.family, kTemplateFile), m_layout(layout) {
  m_strAddrCaption = Text(sumtext::kPatrolMaxAddrCaption);
  SetLastColumn(layout.columns);
}

CMultiPatrolPage::~CMultiPatrolPage() = default;

const plat::dlg::MessageMap& CMultiPatrolPage::GetMessageMap() const {
  using M = plat::dlg::Map<CMultiPatrolPage>;
  static const plat::dlg::MessageMap map{
      M::DeltaPos(IDC_ADDR_SPIN, &CMultiPatrolPage::OnDeltaposAddrSpin),
      M::DeltaPos(IDC_DELAY_SPIN, &CMultiPatrolPage::OnDeltaposSpin),
      M::DeltaPos(IDC_START_SPIN, &CMultiPatrolPage::OnDeltaposSpin),
      M::Clicked(ID_SAVE_TEMPLATE, &CMultiPatrolPage::OnSaveTemplate),
      M::Clicked(ID_VIEW_DATA, &CMultiPatrolPage::OnViewData),
      M::Clicked(ID_PRINT, &CMultiPatrolPage::OnPrint),
      M::Clicked(ID_EXPORT_EXCEL, &CMultiPatrolPage::OnExportExcel),
      M::Clicked(ID_SAVE_DATA, &CMultiPatrolPage::OnSaveData),
      M::Clicked(ID_GENERATE, &CMultiPatrolPage::OnGenerate),
      M::Clicked(ID_CLEAR, &CMultiPatrolPage::OnClear),
  };
  return map;
}

void CMultiPatrolPage::DoDataExchange(plat::dlg::DataExchange& dx) {
  CPatrolPage::DoDataExchange(dx);
  plat::dlg::DdxText(dx, IDC_START, m_nStartAddr);
  plat::dlg::DdvMinMaxInt(dx, m_nStartAddr, 0, 255);
}

bool CMultiPatrolPage::OnInitDialog() {
  if (plat::dlg::SpinButton* spin = Spin(IDC_START_SPIN)) spin->SetRange(0, 255);
  CPatrolPage::OnInitDialog();
  CheckDlgButton(IDC_CONTINUE, 1);
  m_lblTitle.setText(Text(sumtext::kPatrolTitle, {g_appState.m_strModelTitle}));
  LoadTemplate();
  ShapeSheet(TemplateCaptions());
  m_grid.SheetSetBool(kOptionStored18, true);
  return true;
}

QStringList CMultiPatrolPage::TemplateCaptions() const {
  QStringList captions;
  for (int c = 1; c <= m_layout.columns; ++c) captions << m_grid.SheetGetData(kCaptionColumn, m_layout.captionRow + c);
  return captions;
}

void CMultiPatrolPage::ShapeSheet(const QStringList& captions) {
  // Counts, widths and captions within the sheet layer's limits: none is refused.
  for (int c = 1; c <= m_layout.columns; ++c) {
    // The last column is wide enough for an address with its time, or a failure text, to print whole.
    (void)m_grid.SheetSetColWidth(
        c, c < m_layout.columns ? m_layout.columnWidth : std::max(m_layout.columnWidth, kLastColumnWidth));
    if (c <= captions.size()) (void)m_grid.SheetSetData(c, 0, captions[c - 1]);
  }
  (void)m_grid.SheetSetMaxCols(m_layout.columns);
  (void)m_grid.SheetSetMaxRows(kMaxRows);
  (void)m_grid.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
}

void CMultiPatrolPage::EnableRange(bool enable, bool generate) {
  for (int id : {IDC_ADDR, IDC_START, IDC_ADDR_SPIN, IDC_START_SPIN}) EnableDlgItem(id, enable);
  if (generate) EnableDlgItem(ID_GENERATE, enable);
}

void CMultiPatrolPage::OnGenerate() {
  if (!UpdateData(true)) return;
  g_appState.m_nAddress = m_nAddr;
  LoadTemplate();
  (void)m_grid.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  m_grid.SheetSetTabStripFont(TabStripFont());
  const QStringList captions = TemplateCaptions();
  // A range of one address (or none) keeps the template's sheet as it is.
  const int more = m_nAddr - m_nStartAddr;
  if (more > 0 && m_grid.SheetInsertSheets(0, more)) {
    // Every address's sheet looks as the template's does.
    plat::sheet::Workbook& book = m_grid.Book();
    for (int k = 1; k <= more; ++k) book.SheetAt(k) = book.SheetAt(more + 1);
    for (int k = 1; k <= more + 1; ++k) {
      (void)m_grid.SheetSetSheetName(k, QString::number(m_nStartAddr + k - 1));
      (void)m_grid.SheetSetSheet(k);
      ShapeSheet(captions);
    }
  }
  (void)m_grid.SheetSetSheet(1);
  (void)m_grid.SheetSetActiveSheet(1);
  m_nRow = 1;
  // The range stays locked until "清除" or the end of a patrol.
  EnableRange(false, true);
}

void CMultiPatrolPage::OnClear() {
  if (!UpdateData(true)) return;
  g_appState.m_nAddress = m_nAddr;
  LoadTemplate();
  ShapeSheet(m_layout.cleared.isEmpty() ? TemplateCaptions() : m_layout.cleared);
  m_nRow = 1;
  EnableRange(true, true);
}

void CMultiPatrolPage::OnExportExcel() {
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("xlsx");
  call.filter = QStringLiteral("Excel文挡(*.xlsx)|*.xlsx||");
  call.overwritePrompt = true;
  const std::optional<QString> path = ChooseFile(call, this);
  if (!path) return;
  const bool exported = m_grid.SheetExportExcelBook(*path);
  plat::win::MessageBox(this, Text(exported ? sumtext::kExportDone : sumtext::kExportFailed));
}

// --- the patrol over the range

bool CMultiPatrolPage::IsPerAddressForm() const { return m_grid.SheetGetSheetCount() >= m_nAddr - m_nStartAddr + 1; }

int CMultiPatrolPage::SheetOfAddress(int addr) const {
  if (!IsPerAddressForm()) return 1;
  return std::clamp(addr - m_nStartAddr + 1, 1, m_grid.SheetGetSheetCount());
}

int CMultiPatrolPage::PrepareStart() {
  if (!IsDlgButtonChecked(IDC_CONTINUE)) {
    OnGenerate();
    m_nRow = 1;
  }
  return m_nStartAddr;
}

void CMultiPatrolPage::NextAddress() {
  if (++m_nCurAddr > m_nAddr) {
    m_nCurAddr = m_nStartAddr;
    ++m_nRow;
  }
}

void CMultiPatrolPage::ShowSheetOfAddress() {
  const int sheet = SheetOfAddress(m_nCurAddr);
  (void)m_grid.SheetSetSheet(sheet);
  (void)m_grid.SheetSetActiveSheet(sheet);
}

QString CMultiPatrolPage::TimeText() const { return QString::number(m_nCurAddr) + u':' + LocalTime("%H:%M:%S"); }

void CMultiPatrolPage::AfterRow() {
  if (!IsPerAddressForm()) ++m_nRow;
}

bool CMultiPatrolPage::RowsFull() const {
  const plat::sheet::Workbook& book = m_grid.Book();
  return CPatrolPage::RowsFull() || m_nRow > book.SheetAt(SheetOfAddress(m_nCurAddr)).Rows();
}

void CMultiPatrolPage::OnPatrolStarts() {
  EnableRange(false, true);
  EnableDlgItem(ID_CLEAR, false);
}

void CMultiPatrolPage::OnPatrolStopped() {
  EnableRange(true, true);
  EnableDlgItem(ID_CLEAR, true);
}
