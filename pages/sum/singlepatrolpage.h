#pragma once
// The single-address patrol (templates 201 and 205): one address asked again
// and again. Every reply becomes a grid row, and every good one a point of the
// trend chart below the grid: a series per check box, a slider that rescales
// the values, "100%" that undoes a zoom, and the values under the mouse in the
// labels beside the boxes. Saved and printed sheets carry a picture of the
// chart under the last row.
//
// xj and xj1 differ in their family's request, their columns and series.

#include "pages/sum/patrolpage.h"
#include "platform/chart/chartkit.h"

#include <memory>
#include <vector>

class CSinglePatrolPage : public CPatrolPage {
  Q_OBJECT
 public:
  static constexpr int IDC_CHART = 1001;
  static constexpr int IDC_FIRST_SERIES = 7;  // check boxes 7, 8, ... one per series
  static constexpr int kMaxSeriesBoxes = 8;
  static constexpr int kFirstSlider = 1158;  // the templates' sliders lie within these ids
  static constexpr int kLastSlider = 1163;
  static constexpr int IDC_FIRST_VALUE = 1153;
  static constexpr int IDC_X_VALUE = 1161;
  static constexpr int IDC_Y_VALUE = 1162;
  static constexpr int ID_FULL_VIEW = 1167;
  static constexpr int kChartPoints = 20000;
  // The picture of the chart in saved and printed sheets.
  static constexpr int kPictureWidth = 600;
  static constexpr int kPictureHeight = 200;
  static constexpr int kPictureRows = 12;

  struct Layout {
    const PatrolFamily& family;
    const char* templateFile;
    int columns;  // the last one takes the time or the failure
    // Per series: the float it draws (-1 draws 0) in the family's short and
    // full reply, and the grid column whose caption names it.
    std::vector<int> shortFloats;
    std::vector<int> floats;
    std::vector<int> labelColumns;
    std::vector<unsigned> colours;  // 0x00BBGGRR
    std::vector<int> styles;        // the chart kit's line styles
    int initiallyShown;             // the first so many series
    int slider;
    int valueFontSize;
    // Whether a port that will not open again during a patrol is told in a
    // box, the button then reading as at rest, or only in the status pane.
    bool portLostBox = false;
  };

  ~CSinglePatrolPage() override;

  plat::chart::Handle m_hChart = 0;

  int SeriesCount() const { return static_cast<int>(m_layout.labelColumns.size()); }
  // Points the chart holds.
  int ChartPoints() const { return m_nChartPoints; }

  void OnSeriesCheck(int id);
  void OnTrackbarRelease(plat::dlg::Notification& n);
  void OnFullView();
  // The value axis' top for a slider position (0 at the top ... 100).
  static double ValueMaxOfSlider(int position);

 protected:
  explicit CSinglePatrolPage(const Layout& layout);

  bool OnInitDialog() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnTimer(int id) override;
  bool OnCommandMessage(std::uintptr_t wParam, std::intptr_t lParam) override;

  std::optional<int> PrepareStart() override;
  void NextAddress() override;
  QString TimeText() const override;
  void AfterRow() override { ++m_nRow; }
  void OnGoodReply() override;
  void BeforeOutput() override;
  void AfterOutput() override;
  void OnPortLost() override;
  void OnPortBack() override;

 private:
  void CreateChart();
  void ShowCheckedSeries();
  void ReadOut();
  int ValueLabel(int index) const { return IDC_FIRST_VALUE + index; }

  const Layout& m_layout;
  std::vector<std::unique_ptr<CBannerLabel>> m_lblValues;  // one per series, then X and Y
  int m_nChartPoints = 0;
};
