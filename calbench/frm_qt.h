#pragma once
// The parameter window "参数设置": reads every configuration register of the
// transducer with 召测 and writes one row with its 设置 button, on the
// instrument port, baud rate and address of the verification window as they
// are at the click.

#include "calbench/commexchange.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class FaceButton;
class Frm_jd;
class QComboBox;
class QGroupBox;
class ShadowTitle;

class Frm_qt : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kReplyWaitMs = 1000;
  static constexpr int kRows = 9;
  // Rows in the order 召测 reads them.
  enum Row { kEnergy, kAlarmObject, kAlarmHigh, kAlarmLow, kVoltageRatio, kCurrentRatio, kMode, kRange, kCrest };

  explicit Frm_qt(Frm_jd& bench, QWidget* parent = nullptr);
  ~Frm_qt() override;

  // Reads the parameter at CMD_H * 256 + CMD_L (tp 2: 16-bit, 3: 32-bit,
  // 4: float) as decimal text; "" when the read failed or reading was stopped.
  QString TX(std::uint8_t addr, std::uint8_t tp, std::uint8_t CMD_H, std::uint8_t CMD_L);
  // The parameter in a good reply in Module1::rx_data as TX gives it.
  static QString ParamText(std::uint8_t tp);
  // Write one parameter with function 0x10 and tell the operator the outcome.
  bool para_setI(std::uint8_t CMD_H, std::uint8_t CMD_L, std::int16_t fshu);
  bool para_setL(std::uint8_t CMD_H, std::uint8_t CMD_L, std::int32_t fshu);
  bool para_setf(std::uint8_t CMD_H, std::uint8_t CMD_L, float fshu);

  // True while a button's operation runs (its exchange waits).
  bool Busy() const { return busy_; }

  std::array<QComboBox*, kRows> Combo2{};
  std::array<FaceButton*, kRows> FaceButton1{};  // 设置 of each row
  FaceButton* Call = nullptr;                    // 召测 (FaceButton1 index 20)
  FaceButton* FaceButton2 = nullptr;             // 退出
  ShadowTitle* Title = nullptr;
  QGroupBox* Frame1 = nullptr;  // "KMD716设置"
  CommExchange qt;
  short fail_count = 0;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildControls();
  // The frame every button runs in: port, address, the operation, the port
  // closed; a run-time error closes the port and shows its description.
  void RunButton(const std::function<void(std::uint8_t address)>& operation);
  void ReadAll(std::uint8_t address);
  void WriteRow(int row);
  bool Write(int length, std::uint8_t CMD_H, std::uint8_t CMD_L, const QByteArray& data);
  void SetButtonsEnabled(bool on);

  Frm_jd& bench_;
  std::uint8_t address_ = 0;
  bool busy_ = false;
};
