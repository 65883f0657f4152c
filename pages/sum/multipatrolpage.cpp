#include "pages/sum/multipatrolpage.h"

#include "link/appstate.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"

#include <algorithm>
#include <set>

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
  LoadTemplateSheet();
  ShapeSheet(TemplateCaptions());
  m_grid.SheetSetBool(kOptionStored18, true);
  return true;
}

void CMultiPatrolPage::LoadTemplateSheet() {
  LoadTemplate();
  m_bSheetsByAddress = false;
}

QStringList CMultiPatrolPage::TemplateCaptions() const {
  QStringList captions;
  for (int c = 1; c <= m_layout.columns; ++c) captions << m_grid.SheetGetData(kCaptionColumn, m_layout.captionRow + c);
  return captions;
}

void CMultiPatrolPage::ShapeSheet(const QStringList& captions) {
  // Counts, widths and captions within the sheet layer's limits: none is refused.
  for (int c = 1; c <= m_layout.columns; ++c) {
    (void)m_grid.SheetSetColWidth(c, m_layout.columnWidth);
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
  LoadTemplateSheet();
  (void)m_grid.SheetSetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  m_grid.SheetSetTabStripFont(TabStripFont());
  const QStringList captions = TemplateCaptions();
  // A range of one address (or none) keeps the template's sheet as it is.
  // The sheets put before it are new ones: the template's caption cells
  // stay in its own sheet.
  const int more = m_nAddr - m_nStartAddr;
  if (more > 0 && m_grid.SheetInsertSheets(0, more)) {
    m_bSheetsByAddress = true;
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
  LoadTemplateSheet();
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

bool CMultiPatrolPage::IsPerAddressForm() const {
  return m_bSheetsByAddress || m_grid.SheetGetSheetCount() >= m_nAddr - m_nStartAddr + 1;
}

int CMultiPatrolPage::SheetOfAddress(int addr) const {
  const int sheets = m_grid.SheetGetSheetCount();
  if (m_bSheetsByAddress) {
    // The range may have changed since "生成": the name, not the place, says whose sheet it is.
    const QString name = QString::number(addr);
    for (int k = 1; k <= sheets; ++k)
      if (m_grid.SheetGetSheetName(k) == name) return k;
    return 0;
  }
  if (!IsPerAddressForm()) return 1;
  return std::clamp(addr - m_nStartAddr + 1, 1, sheets);
}

std::vector<int> CMultiPatrolPage::RangeAddresses() const {
  std::vector<int> out;
  for (int a = m_nStartAddr; a <= std::max(m_nAddr, m_nStartAddr); ++a) out.push_back(a);
  return out;
}

std::optional<int> CMultiPatrolPage::PrepareStart() {
  if (!IsDlgButtonChecked(IDC_CONTINUE)) {
    OnGenerate();
    m_nRow = 1;
    return m_nStartAddr;
  }
  for (int addr : RangeAddresses())
    if (SheetOfAddress(addr) < 1) {
      // Writing its replies anywhere else would mix two meters' readings.
      plat::win::MessageBox(this, Text(sumtext::kPatrolNoSheet, {QString::number(addr)}));
      return std::nullopt;
    }
  // Going on in the grid as it is: the first round starts below every row
  // already written in the sheets it writes, so a round begun before Stop
  // keeps its row.
  std::set<int> sheets;
  for (int addr : RangeAddresses()) sheets.insert(SheetOfAddress(addr));
  for (int sheet : sheets) m_nRow = std::max(m_nRow, m_grid.Book().SheetAt(sheet).LastUsedRow() + 1);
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
  const int sheet = SheetOfAddress(m_nCurAddr);
  // The range is locked while a patrol runs, so every address has its sheet;
  // were one missing, stopping beats writing into another meter's sheet.
  return CPatrolPage::RowsFull() || sheet < 1 || m_nRow > m_grid.Book().SheetAt(sheet).Rows();
}

void CMultiPatrolPage::OnPatrolStarts() {
  EnableRange(false, true);
  EnableDlgItem(ID_CLEAR, false);
}

void CMultiPatrolPage::OnPatrolStopped() {
  EnableRange(true, true);
  EnableDlgItem(ID_CLEAR, true);
}

void CMultiPatrolPage::EnableOutput(bool enable) {
  CPatrolPage::EnableOutput(enable);
  EnableDlgItem(ID_EXPORT_EXCEL, enable);
}
