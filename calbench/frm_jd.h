#pragma once
// The verification window, calbench's start window "仪表检测": the instrument
// port, baud rate and calibrator port, the address range and the delay, the
// poll loop that writes one row per pass into each address's sheet of the
// readings workbook, the component values, the calibrator's two commands,
// and the workbook commands on the readings and the results.

#include "calbench/commexchange.h"
#include "platform/commctl/commcontrol.h"
#include "platform/sheet/workbook.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plat::sheetview {
class SheetGrid;
}

class Frm_jd : public QWidget {
  Q_OBJECT
 public:
  static constexpr char kKey[] = "HKEY_CURRENT_USER\\Software\\hl\\7700jd";
  static constexpr char kKeyParent[] = "HKEY_CURRENT_USER\\Software\\hl";
  static constexpr int kFirstRow = 2;
  static constexpr int kLastRow = 65536;
  static constexpr int kReplyWaitMs = 1000;
  // Reply lengths with the CRC.
  static constexpr int kRowReply = 41;
  static constexpr int kBoardReply = 45;
  static constexpr int kExtraReply = 29;

  // programDir: the folder of the program, where "jdd.vts" lies and the file
  // dialogs start.
  explicit Frm_jd(const QString& programDir, QWidget* parent = nullptr);
  ~Frm_jd() override;

  // Reads one address into the row of the sheet: 1 when the row was read and
  // written; 0 with "失败" in the row when the read failed.
  std::uint8_t call_row(int sheet, int row);
  // Reads the six component values into their boxes: 1 when they were read.
  std::uint8_t call_extra();
  // Sends a command line to the calibrator; nothing is read back.
  void source_send(const QString& command);
  // What a good reply in Module1::rx_data shows: the readings columns 2 ... 9
  // of a row read, and the six component values of their read.
  static QStringList RowTexts();
  static QStringList ComponentTexts();

  // The next readings row of a sheet.
  int row_pos(int sheet) const;
  bool Polling() const { return loopRunning_; }
  QString ProgramDir() const { return programDir_; }
  // What the harmonics and parameter windows take at each operation: the
  // instrument port, its line settings ("9600,n,8,1") and the first address.
  int InstrumentPort() const;
  QString LineSettings() const;
  QString FirstAddressText() const;

  // Controls, by the names the window has always given them.
  QComboBox* Combo3 = nullptr;  // instrument port
  QComboBox* Combo1 = nullptr;  // baud rate
  QComboBox* Combo2 = nullptr;  // calibrator port
  // 0, 1: the address range; 2 ... 7: Uac, Udc, Urms, Iac, Idc, Irms.
  std::array<QLineEdit*, 8> Text3{};
  QLineEdit* Text1 = nullptr;  // delay in seconds
  QLineEdit* Text2 = nullptr;
  QCheckBox* Check1 = nullptr;
  QCheckBox* Check2 = nullptr;  // small board
  QCheckBox* Check3 = nullptr;  // component values on every pass
  // 检测/停止, 打印, 导出Excel, 退出, 谐波数据.
  std::array<QPushButton*, 5> Command2{};
  QAbstractButton* Command3 = nullptr;
  std::array<QPushButton*, 2> Command4{};  // OPER, STBY
  QPushButton* Command6 = nullptr;         // 参数设置
  QPushButton* Command7 = nullptr;         // 清除数据
  // Icon buttons 打开仪表, 打印数据, 保存, 编辑模板, 打印数据, and 确定.
  std::array<QAbstractButton*, 6> Command1{};
  std::array<QPushButton*, 7> Command5{};  // index 3 unused
  QLabel* Label2_0 = nullptr;
  plat::sheet::Workbook Book2;  // readings
  plat::sheet::Workbook Book1;  // results
  plat::sheetview::SheetGrid* Book2Grid = nullptr;
  plat::sheetview::SheetGrid* Book1Grid = nullptr;
  // The instrument line, and the calibrator's own.
  CommExchange jd;
  plat::comm::CommControl source;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildControls();
  void Form_Load();
  void Form_Unload();
  void Command2_Click(int index);
  void Command4_Click(int index);
  void Command1_Click(int index);
  void Command7_Click();

  // The sheets 确定 makes for the range a ... b: "地址" and each address,
  // one sheet when b < a + 1; none for a range beyond the workbook.
  static QStringList SheetNamesFor(double a, double b);
  // The range typed, a and b; nothing, with the operator told, when either
  // has a fraction.
  std::optional<std::pair<double, double>> TypedRange();
  void StartPolling();
  void StopPolling();
  void PollLoop();
  void SetIdle(bool idle);
  // The instrument port as the lists give it; false with the error shown.
  bool SetInstrumentPort();
  // Runs the exchange, then sends the calibrator commands held back meanwhile.
  bool Exchange(int expectLen, const QByteArray& header);
  void RunTimeError(const QString& description);
  void SendToSource(const QString& command);

  // Workbook commands.
  void SetUpReadings();
  void ClearReadings();
  void OpenResults();
  void SaveResults();
  void ExportReadings();
  void ExportWithSetPoints();
  bool WriteExcel(const plat::sheet::Workbook& book);

  // The readings of a sheet change under a running read when the sheets are
  // set up again or the sheet is cleared; such a read writes nothing.
  struct Stamp {
    unsigned books = 0;
    unsigned sheet = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp StampOf(int sheet) const;

  QString programDir_;
  std::map<int, int> rowPos_;           // next row per sheet; kFirstRow when absent
  std::map<int, unsigned> sheetEpoch_;  // per sheet, bumped by a clear
  unsigned booksEpoch_ = 0;             // bumped when the sheets are set up
  // Sheets with readings that no export to Excel has taken; leaving asks.
  std::set<int> unsavedSheets_;
  bool loopRunning_ = false;
  QStringList polledSheets_;  // the sheets of the range the running loop reads
  bool runError_ = false;     // a run-time error ended the last read
  bool discarded_ = false;    // the last read's sheet changed under it
  bool closeRequested_ = false;
  QStringList heldCommands_;  // calibrator commands given during an exchange
};
