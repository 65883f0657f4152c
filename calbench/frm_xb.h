#pragma once
// The harmonics window "谐波数据": 召测谐波 reads the voltage and current
// waveforms and harmonic tables of the transducer into the grid sheet
// "谐波数据" and the two charts; the grid goes to an Excel file; the charts
// keep their styles in files beside the program, filter the orders, choose
// the curves and show the values under the mouse. 返回 is the only way out.

#include "calbench/commexchange.h"
#include "platform/sheet/workbook.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class Frm_jd;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace plat::chartctl {
class ChartControl;
}
namespace plat::sheetview {
class SheetGrid;
}

class Frm_xb : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kReplyWaitMs = 6000;
  static constexpr int kTableReply = 209;
  static constexpr int kWaveReply = 261;
  static constexpr int kBarPoints = 64;
  static constexpr int kWavePoints = 128;
  // Chart1 indexes.
  static constexpr int kWave = 0;
  static constexpr int kBars = 1;

  explicit Frm_xb(Frm_jd& bench, QWidget* parent = nullptr);
  ~Frm_xb() override;

  // A read: element 0 "ok" and the values as texts, or only the error's text.
  QStringList callxb(const QString& add, int cmd);
  QStringList callbx(const QString& add, int cmd);
  // The values of a good reply in Module1::rx_data as texts: the 51 of a
  // harmonic table (kTableReply long), else the 128 points of a waveform.
  static QStringList ReplyValues(int replyLength);

  // The tooltip of a chart for the point under the mouse; an unchanged text
  // for a point the chart does not have or the filter hides.
  void ShowTipAt(int chart, int point);
  bool Busy() const { return busy_; }

  plat::sheet::Workbook Book1;
  plat::sheetview::SheetGrid* Book1Grid = nullptr;
  std::array<plat::chartctl::ChartControl*, 2> Chart1{};
  std::array<QRadioButton*, 3> Option1{};  // 全部, 奇次, 偶次
  std::array<QRadioButton*, 2> Option2{};  // 百分比, 绝对值
  std::array<QCheckBox*, 2> Check2{};      // 电压, 电流(mA)
  QPushButton* Command1 = nullptr;         // 召测谐波
  QPushButton* Command2 = nullptr;         // 返回
  QPushButton* Command3 = nullptr;         // 保存为Excel
  QPushButton* Command4 = nullptr;         // 恢复100%
  CommExchange xb;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildControls();
  void Form_Load();
  void Form_Activate();
  void chart_init1();
  void chart_init2();
  QStringList Call(const QString& add, int cmd, int registers, int replyLength);
  void Command1_Click();
  void Command3_Click();
  void Command4_Click();
  void Option1_Click();
  void Check2_Click(int index);
  void Chart1_MouseMove(int chart);
  void Chart1_MenuCommand(int chart, int entry);
  QString StylePath(int chart, bool defaultCopy) const;

  Frm_jd& bench_;
  QString programDir_;
  bool busy_ = false;
  bool leaving_ = false;
};
