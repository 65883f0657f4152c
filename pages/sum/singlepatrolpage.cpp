#include "pages/sum/singlepatrolpage.h"

#include "link/appstate.h"
#include "pages/common/pagetexts.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"

#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Stored only, as the grids of the programs keep it.
constexpr int kOptionStored18 = 18;
constexpr int kSliderStart = 90;
constexpr int kSliderLine = 100;
constexpr double kStartValueMax = 1000.0;
// Where the chart stands: (0, 360)-(720, 590) in pixels of a page whose
// dialog units are 1.5 pixels, right under the grid.
const QRect kChartUnits(0, 240, 480, 153);

}  // namespace

CSinglePatrolPage::CSinglePatrolPage(const Layout& layout)
    : CPatrolPage(layout.family, layout.templateFile), m_layout(layout) {
  m_strAddrCaption = Text(pagetext::kAddrCaption);
  SetLastColumn(layout.columns);
}

CSinglePatrolPage::~CSinglePatrolPage() = default;

const plat::dlg::MessageMap& CSinglePatrolPage::GetMessageMap() const {
  using M = plat::dlg::Map<CSinglePatrolPage>;
  static const plat::dlg::MessageMap map{
      M::DeltaPos(IDC_ADDR_SPIN, &CSinglePatrolPage::OnDeltaposAddrSpin),
      M::DeltaPos(IDC_DELAY_SPIN, &CSinglePatrolPage::OnDeltaposSpin),
      M::ClickedRange(IDC_FIRST_SERIES, IDC_FIRST_SERIES + kMaxSeriesBoxes - 1, &CSinglePatrolPage::OnSeriesCheck),
      M::Clicked(ID_SAVE_TEMPLATE, &CSinglePatrolPage::OnSaveTemplate),
      M::Clicked(ID_FULL_VIEW, &CSinglePatrolPage::OnFullView),
      M::Clicked(ID_VIEW_DATA, &CSinglePatrolPage::OnViewData),
      M::Clicked(ID_PRINT, &CSinglePatrolPage::OnPrint),
      M::Clicked(ID_SAVE_DATA, &CSinglePatrolPage::OnSaveData),
      // The templates place their slider under different ids; only sliders report a release.
      {plat::dlg::kNmReleasedCapture, kFirstSlider, kLastSlider,
       [](plat::dlg::Dialog& d, plat::dlg::Notification& n) {
         static_cast<CSinglePatrolPage&>(d).OnTrackbarRelease(n);
       }},
  };
  return map;
}

bool CSinglePatrolPage::OnInitDialog() {
  for (int i = 0; i < SeriesCount(); ++i) {
    m_lblValues.push_back(std::make_unique<CBannerLabel>());
    m_lblValues.back()->SubclassDlgItem(ValueLabel(i), this);
  }
  for (int id : {IDC_X_VALUE, IDC_Y_VALUE}) {
    m_lblValues.push_back(std::make_unique<CBannerLabel>());
    m_lblValues.back()->SubclassDlgItem(id, this);
  }
  CPatrolPage::OnInitDialog();
  if (auto* slider = DlgItem<QSlider>(m_layout.slider)) {
    slider->setSingleStep(kSliderLine);
    slider->setValue(kSliderStart);
  }
  m_lblTitle.setText(Text(pagetext::kPollTitle, {g_appState.m_strModelTitle}));
  LoadTemplate();
  m_grid.SheetSetBool(kOptionStored18, true);
  CreateChart();
  for (auto& label : m_lblValues) label->SetTextColor(0xFF0000).SetFontSize(m_layout.valueFontSize).SetFontBold(true);
  for (auto& label : m_lblValues) label->setText(QString());
  return true;
}

void CSinglePatrolPage::CreateChart() {
  using namespace plat::chart;
  m_hChart = plat::chart::Create(kKindLineGraph, true, MapDialogRect(kChartUnits), this, IDC_CHART);
  (void)SetNumber(m_hChart, prop::kSeriesCount, SeriesCount());
  (void)SetNumber(m_hChart, prop::kPointCount, kChartPoints);
  (void)SetReal(m_hChart, prop::kYMin, 0.0);
  (void)SetReal(m_hChart, prop::kYMax, kStartValueMax);
  (void)SetText(m_hChart, prop::kYLabelTemplate, QStringLiteral("000.000"));
  (void)SetText(m_hChart, prop::kXLabelTemplate, QStringLiteral("00:00:00"));
  for (int title : {prop::kTitle, prop::kSubtitle, prop::kYTitle, prop::kXTitle})
    (void)SetText(m_hChart, title, QString());
  for (int s = 0; s < SeriesCount(); ++s) {
    const auto i = static_cast<std::size_t>(s);
    // The grid template's captions name the series and their boxes.
    const QString label = m_grid.SheetGetData(m_layout.labelColumns[i], 0);
    (void)SetElement(m_hChart, prop::kSeriesLabel, s, label);
    SetDlgItemText(IDC_FIRST_SERIES + s, label);
    (void)SetElement(m_hChart, prop::kSeriesStyle, s, m_layout.styles[i]);
    (void)SetElement(m_hChart, prop::kSeriesColour, s, static_cast<int>(m_layout.colours[i]));
  }
  (void)Reinitialise(m_hChart);
  (void)RebuildImage(m_hChart);
  for (int s = 0; s < SeriesCount(); ++s) CheckDlgButton(IDC_FIRST_SERIES + s, s < m_layout.initiallyShown ? 1 : 0);
  ShowCheckedSeries();
}

void CSinglePatrolPage::ShowCheckedSeries() {
  std::vector<int> shown;
  for (int s = 0; s < SeriesCount(); ++s)
    if (IsDlgButtonChecked(IDC_FIRST_SERIES + s)) shown.push_back(s);
  (void)plat::chart::SetArray(m_hChart, plat::chart::prop::kShownSeries, std::span<const int>(shown));
}

void CSinglePatrolPage::OnSeriesCheck(int) {
  bool any = false;
  for (int s = 0; s < SeriesCount(); ++s) any = any || IsDlgButtonChecked(IDC_FIRST_SERIES + s);
  // A chart showing nothing is no use: with every box cleared, all come back.
  if (!any)
    for (int s = 0; s < SeriesCount(); ++s) CheckDlgButton(IDC_FIRST_SERIES + s, 1);
  ShowCheckedSeries();
  (void)plat::chart::RebuildImage(m_hChart);
}

double CSinglePatrolPage::ValueMaxOfSlider(int position) {
  if (position <= 0) return 50000;
  if (position > 99) return 25;
  return (100 - position) * 100.0;
}

void CSinglePatrolPage::OnTrackbarRelease(plat::dlg::Notification& n) {
  n.result = 0;
  if (n.id != m_layout.slider) return;
  const auto* slider = DlgItem<QSlider>(m_layout.slider);
  (void)plat::chart::SetReal(m_hChart, plat::chart::prop::kYMax, ValueMaxOfSlider(slider ? slider->value() : 0));
  (void)plat::chart::RebuildImage(m_hChart);
}

void CSinglePatrolPage::OnFullView() {
  plat::win::SendCommand(plat::chart::WindowOf(m_hChart), plat::chart::kIdUnzoom);
}

// --- the cursor read-out

bool CSinglePatrolPage::OnCommandMessage(std::uintptr_t wParam, std::intptr_t lParam) {
  if (lParam == 0 || lParam != m_hChart || (wParam >> 16) != plat::chart::kMouseMoveCode)
    return CPatrolPage::OnCommandMessage(wParam, lParam);
  ReadOut();
  return true;
}

void CSinglePatrolPage::ReadOut() {
  using namespace plat::chart;
  int mouse[2] = {0, 0};
  const std::optional<QPointF> at =
      Get(m_hChart, prop::kMousePos, mouse) == 2 ? PixelToGraph(m_hChart, QPoint(mouse[0], mouse[1])) : std::nullopt;
  // Only the points that exist are read: between two of them the value is
  // interpolated, beyond the last there is nothing to show.
  if (!at || !(at->x() >= 1) || at->x() > m_nChartPoints) {
    for (auto& label : m_lblValues) label->setText(QString());
    return;
  }
  const double x = at->x();
  const int i = static_cast<int>(std::floor(x)) - 1;
  const double part = x - std::floor(x);
  const QString pointLabel = GetElement(m_hChart, prop::kPointLabel, i);
  SetDlgItemText(IDC_X_VALUE, !pointLabel.isEmpty() && pointLabel[0].isDigit() ? pointLabel : QString());
  for (int s = 0; s < SeriesCount(); ++s) {
    const double a = GetValue(m_hChart, prop::kValue, s, i);
    const double b = i + 1 < m_nChartPoints ? GetValue(m_hChart, prop::kValue, s, i + 1) : a;
    SetDlgItemText(ValueLabel(s), IsDlgButtonChecked(IDC_FIRST_SERIES + s)
                                      ? QString::asprintf("%.2f ", a + (b - a) * part)
                                      : QString());
  }
  SetDlgItemText(IDC_Y_VALUE, QString::asprintf("%.2f ", std::max(0.0, at->y())));
}

// --- the patrol of one address

void CSinglePatrolPage::OnTimer(int id) {
  // The grid keeps a dozen spare rows under the last one filled.
  (void)m_grid.SheetSetMaxRows(m_nRow + kPictureRows);
  CPatrolPage::OnTimer(id);
}

std::optional<int> CSinglePatrolPage::PrepareStart() { return m_nAddr; }

void CSinglePatrolPage::NextAddress() {
  // The address stays editable during a patrol: each request goes to the
  // address the field holds, when it holds one.
  bool ok = false;
  const int typed = GetDlgItemText(IDC_ADDR).trimmed().toInt(&ok);
  if (ok && typed >= 0 && typed <= 255) {
    m_nAddr = typed;
    g_appState.m_nAddress = typed;
  }
  m_nCurAddr = m_nAddr;
}

QString CSinglePatrolPage::TimeText() const { return LocalTime("%H:%M:%S"); }

void CSinglePatrolPage::OnPortLost() {
  if (!m_layout.portLostBox) return;
  // The patrol still runs: the button, reading as at rest, ends it.
  SetDlgItemText(plat::dlg::kIdOk, Text(sumtext::kPatrolPortLost));
  plat::win::MessageBox(this, Text(pagetext::kPortError));
}

void CSinglePatrolPage::OnPortBack() {
  if (m_layout.portLostBox && IsPatrolling()) SetDlgItemText(plat::dlg::kIdOk, Text(sumtext::kPatrolStop));
}

void CSinglePatrolPage::OnGoodReply() {
  const std::vector<int>& floats =
      g_appState.m_nModelType == m_layout.family.shortType ? m_layout.shortFloats : m_layout.floats;
  std::vector<float> values;
  values.reserve(floats.size());
  for (int f : floats) values.push_back(f < 0 ? 0.0f : Reply(f));
  using namespace plat::chart;
  (void)SetText(m_hChart, prop::kAppendLabel, m_grid.SheetGetData(LastColumn(), m_nRow));
  (void)SetArray(m_hChart, prop::kAppendPoint, std::span<const float>(values));
  m_nChartPoints = std::min(m_nChartPoints + 1, kChartPoints);
}

// --- the chart's picture in saved and printed sheets

void CSinglePatrolPage::BeforeOutput() {
  // Taken straight from the chart: the system clipboard stays as the operator left it.
  const QImage image = plat::chart::Image(m_hChart, kPictureWidth, kPictureHeight);
  const int top = m_nRow + 1;
  const int cols = m_layout.columns;
  (void)m_grid.SheetSetMaxRows(m_nRow + kPictureRows);
  (void)m_grid.SheetSetMaxCols(cols);
  (void)m_grid.SheetAddCellSpan(1, top, cols, kPictureRows);
  (void)m_grid.SheetSetCellType(1, top, plat::sheet::PictureType{image, plat::sheet::kPictureStretch});
  // A text in the block's last row makes its rows part of the sheet's used range.
  (void)m_grid.SheetSetData(cols, m_nRow + kPictureRows, QStringLiteral("0"));
}

void CSinglePatrolPage::AfterOutput() {
  const int top = m_nRow + 1;
  m_grid.SheetClearData(1, top);
  (void)m_grid.SheetRemoveCellSpan(1, top);
  m_grid.SheetClearData(m_layout.columns, m_nRow + kPictureRows);
}
