/*
 * This is the instrument test window. It reads meter values over a serial line into a readings
 * workbook (Book2), one sheet per meter address, and keeps set points in a results workbook
 * (Book1) that can be opened, saved and exported. 检测 runs PollLoop inside StartPolling; each read
 * builds its request in Module1::frame_buf and waits in jd's local event loop, so the window's
 * other buttons still run. A global epoch and per-sheet epochs let a read notice that its sheet
 * was remade or cleared during the wait, and drop the answer. Calibrator commands issued during a
 * read are held and sent once it ends, and the port and delay settings are loaded from the
 * registry at start and saved on close.
 */
#include "calbench/frm_jd.h"

#include "calbench/commdlgs.h"
#include "calbench/module1.h"
#include "calbench/frm_qt.h"
#include "calbench/frm_xb.h"
#include "calbench/reg.h"
#include "calbench/twips.h"
#include "calbench/wrapbutton.h"
#include "platform/dialog/font.h"
#include "platform/sheetview/sheetgrid.h"
#include "platform/window/msgbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using twips::Place;
using twips::Tw;

// The registry keeps the index into this list, while LineSettings sends the selected text itself.
const char* const kBauds[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// Readings columns 2 ... 9: the reply's float and its decimals.
struct ValueColumn {
  std::int16_t value;
  int decimals;
};
// In column order 2 ... 9, the value number passed to Module1::get_float; number 6 is never shown.
constexpr ValueColumn kRowValues[] = {{0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 3}, {7, 2}, {8, 2}};
// Row 1 titles of each readings sheet, one for each of the kReadingColumns columns.
const char* const kReadingTitles[] = {"时间",   "电压(V)",    "电流(A)",    "功率(W)",     "功率因数",
                                      "频率Hz", "无功功率Va", "电能累计Wh", "累计时间(分)"};
const char* const kResultTitles[] = {"电压",     "电流",     "功率",     "频率",    "相角",
                                     "电压误差", "电流误差", "功率误差", "频率误差"};
constexpr int kReadingColumns = 9;
// The set-point export copies this block of the results.
constexpr int kSetPointColumns = 4;
// The results sheet is this many rows long, and the set-point export copies exactly these rows.
constexpr int kSetPointRows = 200;

// "######0.00": at least one integer digit, exactly the given decimals.
QString Fixed(float v, int decimals) { return QString::number(static_cast<double>(v), 'f', decimals); }

// The list position a stored setting names; a position the list does not
// have selects its first entry, as a missing setting does.
void SetListIndex(QComboBox* box, double stored) {
  // The stored value is rounded first. A stored 1.6 selects entry 2; -1, or 4 on a three-entry
  // list, selects entry 0.
  const double n = std::nearbyint(stored);
  box->setCurrentIndex(n >= 0 && n < box->count() ? static_cast<int>(n) : 0);
}

// The port entries carry a leading space (" 3"). The text goes through Module1::Val and is rounded
// to the nearest integer.
int PortNumber(const QString& text) { return static_cast<int>(std::nearbyint(Module1::Val(text))); }

// Gives one description/pattern pair, each followed by its zero character, in the form
// CommDlgs::file_dialog splits.
QString Filter(const char* description, const char* pattern) {
  return QString::fromUtf8(description) + QChar(u'\0') + QString::fromUtf8(pattern) + QChar(u'\0');
}

// The readings workbook as the window is designed: one sheet for the first address.
void DesignReadings(plat::sheet::Workbook& book) {
  // The sheet is cleared first, so designing again never leaves sheets from an earlier range.
  book.Clear();
  book.SetSheetName(1, QStringLiteral("地址1"));
  auto& s = book.SheetAt(1);
  s.SetColumns(kReadingColumns);
  s.SetRows(Frm_jd::kLastRow);
  // As wide as the template's columns: a first run reads into this sheet.
  s.SetColumnWidth(plat::sheet::kAll, 12);
  s.SetColumnWidth(1, 18);
  for (int c = 0; c < kReadingColumns; ++c) s.SetText(c + 1, 1, QString::fromUtf8(kReadingTitles[c]));
  book.SetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
}

// The set-point sheet: the same column count as the readings, with kSetPointRows rows and its
// titles in row 1.
void DesignResults(plat::sheet::Workbook& book) {
  book.Clear();
  auto& s = book.SheetAt(1);
  s.SetColumns(kReadingColumns);
  s.SetRows(kSetPointRows);
  for (int c = 0; c < kReadingColumns; ++c) s.SetText(c + 1, 1, QString::fromUtf8(kResultTitles[c]));
}

}  // namespace

// The workbooks are designed before BuildControls because the grids are built on Book1 and Book2.
// Form_Load comes last because it fills the combo boxes and the delay field those controls create.
Frm_jd::Frm_jd(const QString& programDir, QWidget* parent)
    : QWidget(parent), jd(kReplyWaitMs), programDir_(programDir) {
  setWindowTitle(QStringLiteral("仪表检测"));
  setFont(plat::dlg::DialogFont(QStringLiteral("宋体"), 9));
  setFixedSize(Tw(15270), Tw(9720));
  DesignReadings(Book2);
  DesignResults(Book1);
  BuildControls();
  Form_Load();
}

// Clearing the flag ends a poll loop still running below, and abort stops jd's reply timer and
// closes its port.
Frm_jd::~Frm_jd() {
  Module1::polling = false;
  jd.abort();
}

void Frm_jd::BuildControls() {
  // The tool strip across the top.
  const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogOpenButton, QStyle::SP_FileDialogDetailedView,
                                          QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogContentsView,
                                          QStyle::SP_FileDialogListView};
  // Each icon is named for what it does; the last exports to Excel with the set points.
  const char* const tips[] = {"打开仪表", "打印数据", "保存", "编辑模板", "导出Excel(含检定点设置值)"};
  // Five tool buttons take Command1[0..4], each 375 twips to the right of the last; Command1[5] is
  // the 确定 button in the frame.
  for (int k = 0; k < 5; ++k) {
    auto* b = Place(new QToolButton(this), 60 + 375 * k, 0, 375, 375);
    b->setIcon(style()->standardIcon(icons[k]));
    b->setToolTip(QString::fromUtf8(tips[k]));
    b->setAccessibleName(b->toolTip());
    b->setAutoRaise(true);
    Command1[k] = b;
  }
  Place(new QLabel(QStringLiteral("端口："), this), 2040, 90, 600, 240);
  Combo3 = Place(new QComboBox(this), 2580, 30, 660, 315);
  for (int n = 1; n <= 6; ++n) Combo3->addItem(QStringLiteral(" %1").arg(n));
  Place(new QLabel(QStringLiteral("波特率："), this), 3360, 90, 780, 240);
  Combo1 = Place(new QComboBox(this), 4110, 30, 1020, 315);
  for (const char* b : kBauds) Combo1->addItem(QString::fromLatin1(b));
  // This is only the starting choice: Form_Load then selects the stored list index.
  Combo1->setCurrentText(QStringLiteral("2400"));
  Place(new QLabel(QStringLiteral("源端口："), this), 5250, 90, 780, 240);
  Combo2 = Place(new QComboBox(this), 6000, 30, 600, 315);
  for (int n = 1; n <= 4; ++n) Combo2->addItem(QString::number(n));
  Place(new QLabel(QStringLiteral("地址："), this), 6720, 90, 600, 240);
  Text2 = Place(new QLineEdit(QStringLiteral("255"), this), 7260, 30, 540, 315);
  // The null entry leaves Command5[3] empty and takes no room. Traced: x starts at 7920, three
  // 600-wide buttons bring it to 9810, and three 840-wide ones to 12420, so 参数设置 sits at 12510.
  const char* const ranges[] = {"低挡", "高档", "自动", nullptr, "AC模式", "DC模式", "RMS模式"};
  int x = 7920;
  for (int k = 0; k < 7; ++k) {
    if (!ranges[k]) continue;
    const int w = k < 3 ? 600 : 840;
    Command5[k] = Place(new QPushButton(QString::fromUtf8(ranges[k]), this), x, 15, w, 345);
    x += w + 30;
  }
  Command6 = Place(new QPushButton(QStringLiteral("参数设置"), this), x + 90, 15, 990, 345);
  Command7 = Place(new QPushButton(QStringLiteral("清除数据"), this), x + 1110, 15, 990, 345);
  auto* exitIcon = Place(new QToolButton(this), 14850, 0, 375, 375);
  exitIcon->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  exitIcon->setToolTip(QStringLiteral("退出"));
  exitIcon->setAccessibleName(exitIcon->toolTip());
  exitIcon->setAutoRaise(true);
  Command3 = exitIcon;

  // The workbooks.
  Label2_0 = Place(new QLabel(QStringLiteral("1、检定点设置值"), this), 60, 420, 3000, 240);
  Book1Grid = Place(new plat::sheetview::SheetGrid(&Book1, this), 60, 690, 13350, 2640);
  Book2Grid = Place(new plat::sheetview::SheetGrid(&Book2, this), 60, 3420, 13350, 6240);

  // The frame "控制" along the right edge.
  auto* frame = Place(new QGroupBox(QStringLiteral("控制"), this), 13470, 375, 1785, 9285);
  const char* const commands[] = {"检测", "打印", "导出Excel", "退出"};
  for (int k = 0; k < 4; ++k)
    Command2[k] = Place(new QPushButton(QString::fromUtf8(commands[k]), frame), 105, 270 + 405 * k, 1575, 375);
  // A taller button whose caption takes two lines.
  Command2[4] = Place(new WrapButton(QStringLiteral("  谐波数据  (扩展功能)"), frame), 105, 1890, 1575, 600);

  Place(new QLabel(QStringLiteral("仪表地址从"), frame), 105, 2640, 1600, 240);
  // Text3[0] and Text3[1] hold the address range, and Text3[2 ... 7] the six component values.
  Text3[0] = Place(new QLineEdit(QStringLiteral("1"), frame), 105, 2910, 660, 300);
  Place(new QLabel(QStringLiteral("到"), frame), 825, 2940, 240, 240);
  Text3[1] = Place(new QLineEdit(QStringLiteral("1"), frame), 1080, 2910, 600, 300);
  // "延时    秒召测" with the delay box in its gap.
  Place(new QLabel(QStringLiteral("延时"), frame), 105, 3360, 420, 240);
  Text1 = Place(new QLineEdit(QStringLiteral("1"), frame), 525, 3330, 540, 300);
  Place(new QLabel(QStringLiteral("秒召测"), frame), 1110, 3360, 600, 240);

  Place(new QLabel(QStringLiteral("分量值："), frame), 105, 3810, 1000, 240);
  Check3 = Place(new QCheckBox(frame), 1320, 3795, 300, 270);
  Check3->setAccessibleName(QStringLiteral("分量值"));
  const char* const components[] = {"Uac：", "Udc：", "Urms：", "Iac：", "Idc：", "Irms："};
  for (int k = 0; k < 6; ++k) {
    Place(new QLabel(QString::fromUtf8(components[k]), frame), 105, 4155 + 345 * k, 600, 240);
    Text3[2 + k] = Place(new QLineEdit(QStringLiteral("0"), frame), 705, 4125 + 345 * k, 975, 300);
  }

  Command4[0] = Place(new QPushButton(QStringLiteral("OPER"), frame), 105, 6300, 765, 375);
  Command4[1] = Place(new QPushButton(QStringLiteral("STBY"), frame), 915, 6300, 765, 375);
  Check2 = Place(new QCheckBox(QStringLiteral("通讯小板"), frame), 105, 6840, 1600, 270);
  Check1 = Place(new QCheckBox(QStringLiteral("超标红色标记"), frame), 105, 7200, 1600, 270);
  Command1[5] = Place(new QPushButton(QStringLiteral("确定"), frame), 105, 7650, 1575, 375);

  for (int k = 0; k < 5; ++k) connect(Command2[k], &QAbstractButton::clicked, this, [this, k] { Command2_Click(k); });
  for (int k = 0; k < 2; ++k) connect(Command4[k], &QAbstractButton::clicked, this, [this, k] { Command4_Click(k); });
  for (int k = 0; k < 6; ++k) connect(Command1[k], &QAbstractButton::clicked, this, [this, k] { Command1_Click(k); });
  connect(Command7, &QAbstractButton::clicked, this, [this] { Command7_Click(); });
  // The parameter window is modal, so the connection returns only after it is closed.
  connect(Command6, &QAbstractButton::clicked, this, [this] {
    Frm_qt parameters(*this, this);
    parameters.exec();
  });
  connect(Command3, &QAbstractButton::clicked, this, [this] { close(); });
}

// ---- Load and unload: the settings under the tool's registry key.

void Frm_jd::Form_Load() {
  // reg_get answers reg::kError when the value is missing; the key and its parent are then
  // created, so later writes have somewhere to go.
  const QString yio = reg::reg_get(kKey, QStringLiteral("yio"));
  if (yio == QLatin1String(reg::kError)) {
    reg::reg_create(kKeyParent);
    reg::reg_create(kKey);
  }
  // 源端口 comes from "yio", 端口 from "bio" and the baud rate from "baud"; all three are list
  // positions.
  SetListIndex(Combo2, Module1::Val(yio));
  SetListIndex(Combo3, Module1::Val(reg::reg_get(kKey, QStringLiteral("bio"))));
  SetListIndex(Combo1, Module1::Val(reg::reg_get(kKey, QStringLiteral("baud"))));
  const double dt = Module1::Val(reg::reg_get(kKey, QStringLiteral("dt")));
  // A missing or zero delay shows as 1 second.
  Text1->setText(dt == 0 ? QStringLiteral("1") : Module1::NumberText(dt));
}

void Frm_jd::Form_Unload() {
  // Each list is stored by position, matching what Form_Load reads back.
  reg::reg_set(kKey, QStringLiteral("yio"), QString::number(Combo2->currentIndex()));
  reg::reg_set(kKey, QStringLiteral("bio"), QString::number(Combo3->currentIndex()));
  reg::reg_set(kKey, QStringLiteral("baud"), QString::number(Combo1->currentIndex()));
  reg::reg_set(kKey, QStringLiteral("dt"), Text1->text());
  // The six component fields are stored as p1 ... p6.
  for (int k = 0; k < 6; ++k) reg::reg_set(kKey, QStringLiteral("p%1").arg(k + 1), Text3[2 + k]->text());
}

void Frm_jd::closeEvent(QCloseEvent* e) {
  // Asked once: the close that follows a run's winding down was confirmed already.
  if (!closeRequested_ && !unsavedSheets_.empty() &&
      plat::win::MessageBox(this, QStringLiteral("记录未保存，确认退出吗？"), QString(),
                            plat::win::kBoxOkCancel | plat::win::kBoxDefaultButton2) != plat::win::kIdOk) {
    e->ignore();
    return;
  }
  // Asking about unsaved sheets comes first. After the loop ends, StartPolling calls close()
  // again, and closeRequested_ then skips the question.
  if (loopRunning_) {
    // The poll loop runs below this handler: it is stopped, and the window
    // closes once it has wound down.
    closeRequested_ = true;
    StopPolling();
    e->ignore();
    return;
  }
  // Settings are stored only on a close that is accepted.
  Form_Unload();
  e->accept();
}

// ---- Buttons.

void Frm_jd::Command2_Click(int index) {
  switch (index) {
    case 0:
      // The caption tells the state: 检测 when idle and 停止 while a loop runs.
      if (Command2[0]->text() == QStringLiteral("检测"))
        StartPolling();
      else
        StopPolling();
      break;
    case 2:
      ExportReadings();
      break;
    case 3:
      close();
      break;
    case 4: {
      Frm_xb harmonics(*this, this);
      harmonics.exec();
      break;
    }
    default:
      // 打印 does nothing.
      break;
  }
}

void Frm_jd::Command4_Click(int index) {
  // OPER or STBY ends in "\n\r" and goes through source_send, so it waits if a read is in
  // progress.
  source_send(QString::fromLatin1(index == 0 ? "OPER" : "STBY") + QStringLiteral("\n\r"));
}

void Frm_jd::Command1_Click(int index) {
  switch (index) {
    case 0:
      OpenResults();
      break;
    case 2:
      SaveResults();
      break;
    case 4:
      ExportWithSetPoints();
      break;
    case 5:
      SetUpReadings();
      break;
    default:
      break;
  }
}

void Frm_jd::Command7_Click() { ClearReadings(); }

// ---- The poll loop.

void Frm_jd::SetIdle(bool idle) {
  // While a loop runs, the 退出 and 谐波数据 buttons, 参数设置 and 清除数据 are off; 检测 is handled by the
  // caller.
  Command2[3]->setEnabled(idle);
  Command2[4]->setEnabled(idle);
  Command6->setEnabled(idle);
  Command7->setEnabled(idle);
}

QStringList Frm_jd::SheetNamesFor(double a, double b) {
  QStringList names{QStringLiteral("地址") + Module1::NumberText(a)};
  // The range needs at most kMaxSheets - 1 sheets, or no name comes back. With a=1 and b=3 the
  // names are 地址1, 地址2 and 地址3; with b below a, such as 5 and 2, the loop does not run and only
  // 地址5 is given.
  if (!(std::floor(b - a) + 1 <= plat::sheet::kMaxSheets - 1)) return {};
  for (double i = a; i <= b - 1; i += 1) names << QStringLiteral("地址") + Module1::NumberText(i + 1);
  return names;
}

std::optional<std::pair<double, double>> Frm_jd::TypedRange() {
  const double a = Module1::Val(Text3[0]->text());
  const double b = Module1::Val(Text3[1]->text());
  // Both ends must be whole numbers, otherwise the box reports it and there is no range.
  if (Module1::IsWhole(a) && Module1::IsWhole(b)) return std::pair{a, b};
  plat::win::MessageBox(this, QString::fromUtf8(Module1::kAddressNotWhole));
  return std::nullopt;
}

void Frm_jd::StartPolling() {
  // PollLoop runs nested event loops, so 检测 can arrive again while this call is still below.
  if (loopRunning_) return;
  const auto range = TypedRange();
  if (!range) return;
  // The addresses typed, each from the sheet of its name: never a sheet left
  // from another range, nor a meter nobody chose.
  const QStringList wanted = SheetNamesFor(range->first, range->second);
  QStringList present;
  for (int s = 1; s <= Book2.SheetCount(); ++s) present << Book2.SheetName(s);
  if (wanted.isEmpty() ||
      std::any_of(wanted.begin(), wanted.end(), [&](const QString& name) { return !present.contains(name); })) {
    plat::win::MessageBox(this, QStringLiteral("请先按确定生成地址表！"));
    return;
  }
  polledSheets_ = wanted;
  Command2[0]->setText(QStringLiteral("停止"));
  SetIdle(false);
  Module1::polling = true;
  loopRunning_ = true;
  // Returns only when the loop has ended, through 停止, an error, closing, or every polled sheet
  // being full.
  PollLoop();
  loopRunning_ = false;
  Command2[0]->setText(QStringLiteral("检测"));
  Command2[0]->setEnabled(true);
  SetIdle(true);
  Module1::polling = false;
  // Calibrator commands held back while a read waited go out once the loop is over.
  for (const QString& c : std::exchange(heldCommands_, {})) SendToSource(c);
  if (closeRequested_) close();
}

void Frm_jd::StopPolling() {
  Command2[0]->setText(QStringLiteral("检测"));
  Module1::polling = false;
  // Ends a running inter-pass delay at once instead of after the typed seconds.
  Module1::cut_delay();
  // A running read ends within its reply wait. Until then nothing may start
  // another exchange (检测 a second loop inside this one, the harmonics or
  // parameter window theirs): the buttons come back when the loop has ended.
  Command2[0]->setEnabled(!loopRunning_);
  if (!loopRunning_) SetIdle(true);
}

void Frm_jd::PollLoop() {
  runError_ = false;
  while (Module1::polling) {
    // The wait between passes is the typed number of seconds.
    if (!Module1::delay(Module1::Val(Text1->text()))) {
      Module1::polling = false;  // cut short: the application is quitting
      break;
    }
    // If SetUpReadings remakes the books during this pass, the sheet numbers no longer mean the
    // same sheets, so the pass stops at the next check.
    const unsigned pass = booksEpoch_;
    bool room = false;
    for (int s = 1; Module1::polling && booksEpoch_ == pass && s <= Book2.SheetCount(); ++s) {
      if (!polledSheets_.contains(Book2.SheetName(s))) continue;
      const int row = row_pos(s);
      // A full sheet is skipped but the others are still read.
      if (row > kLastRow) continue;
      room = true;
      while (Module1::polling) {
        // A failed reply writes 失败 in this row and returns 0, so the same row is asked again until
        // a good answer, an error, a discard or 停止.
        if (call_row(s, row) == 1) {
          // The row moves on only if the counter still points at the row just written.
          if (row_pos(s) == row) rowPos_[s] = row + 1;
          break;
        }
        if (runError_ || discarded_) break;
      }
      if (runError_) {
        Module1::polling = false;
        break;
      }
      // With 分量值 ticked, one component read follows each polled sheet.
      if (Module1::polling && Check3->isChecked()) {
        call_extra();
        if (runError_) Module1::polling = false;
      }
    }
    // No polled sheet had room on an unchanged book: nothing is left to read.
    if (!room && booksEpoch_ == pass) break;  // every sheet is full
  }
}

int Frm_jd::row_pos(int sheet) const {
  auto it = rowPos_.find(sheet);
  return it == rowPos_.end() ? kFirstRow : it->second;
}

// A missing per-sheet epoch counts as 0, the same value a sheet has before it is ever cleared.
Frm_jd::Stamp Frm_jd::StampOf(int sheet) const {
  auto it = sheetEpoch_.find(sheet);
  return {booksEpoch_, it == sheetEpoch_.end() ? 0u : it->second};
}

int Frm_jd::InstrumentPort() const { return PortNumber(Combo3->currentText()); }

// For example, "2400,n,8,1": the chosen rate, no parity, eight data bits and one stop bit.
QString Frm_jd::LineSettings() const { return Combo1->currentText() + QStringLiteral(",n,8,1"); }

QString Frm_jd::FirstAddressText() const { return Text3[0]->text(); }

bool Frm_jd::SetInstrumentPort() {
  // set_port closes the port first, so each read starts from the current port and rate choices.
  if (jd.set_port(InstrumentPort(), LineSettings())) return true;
  RunTimeError(jd.ErrorText());
  return false;
}

bool Frm_jd::Exchange(int expectLen, const QByteArray& header) {
  const bool ran = jd.run(expectLen, header);
  // Held calibrator commands go out whether or not the exchange ran, before any error box is
  // shown.
  for (const QString& c : std::exchange(heldCommands_, {})) SendToSource(c);
  if (!ran) RunTimeError(jd.ErrorText());
  return ran;
}

void Frm_jd::RunTimeError(const QString& description) {
  // The timer and port are off before the modal box opens its own event loop.
  jd.abort();
  runError_ = true;
  plat::win::MessageBox(this, description);
}

// Gives 1 only when a good reply was written to the row. Otherwise it gives 0, and runError_ or
// discarded_ tells the loop whether to stop or move on.
std::uint8_t Frm_jd::call_row(int sheet, int row) {
  runError_ = false;
  discarded_ = false;
  jd.err_text.clear();
  if (sheet < 1 || sheet > Book2.SheetCount()) return 0;
  // Taken before the wait, so a clear or remake during it can be seen afterwards.
  const Stamp stamp = StampOf(sheet);
  if (!SetInstrumentPort()) return 0;

  // Each sheet is read from the address in its name ("地址12": 12).
  const double named = Module1::Val(Book2.SheetName(sheet).mid(2));
  const auto address = Module1::AddressByte(named);
  if (!address) {
    RunTimeError(Module1::AddressError(named));
    return 0;
  }
  int expect = 0;
  QByteArray header;
  if (Check2->isChecked()) {
    Module1::frame_buf = QByteArray(10, '\0');
    Module1::frame_buf[0] = 0x68;
    Module1::frame_buf[1] = static_cast<char>(*address);
    Module1::frame_buf[2] = 0x12;
    unsigned sum = 0;
    // The last byte is the low byte of the sum of bytes 0 ... 8. For address 1 that is 0x68 + 0x01
    // + 0x12, so 0x7B.
    for (int k = 0; k < 9; ++k) sum += static_cast<std::uint8_t>(Module1::frame_buf[k]);
    Module1::frame_buf[9] = static_cast<char>(sum & 255);
    expect = kBoardReply;
  } else {
    // The first byte becomes the address, and Module1::seal_crc seals the frame. The reply must
    // then begin with the request's first two bytes.
    Module1::frame_buf = QByteArray("\x00\x03\x10\x00\x00\x12\x00\x00", 8);
    Module1::frame_buf[0] = static_cast<char>(*address);
    Module1::seal_crc(Module1::frame_buf);
    expect = kRowReply;
    header = Module1::frame_buf.left(2);
  }
  if (!Exchange(expect, header)) return 0;

  std::uint8_t result = 0;
  if (jd.comm_status == CommExchange::kWaiting || sheet > Book2.SheetCount() || StampOf(sheet) != stamp) {
    // Left without an answer (the program is closing), or the sheet is no
    // longer the one this read was for: nothing is written.
    discarded_ = true;
  } else if (jd.comm_status != CommExchange::kGood) {
    // The failure mark goes in column 1 of the same row, which the next attempt overwrites.
    Book2.SheetAt(sheet).SetText(1, row, QStringLiteral("失败"));
  } else {
    auto& s = Book2.SheetAt(sheet);
    s.SetText(1, row, QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss")));
    const QStringList texts = RowTexts();
    for (int c = 0; c < texts.size(); ++c) s.SetText(c + 2, row, texts[c]);
    // The active cell is set on the sheet on screen, which need not be the sheet just read.
    Book2.SheetAt(Book2.ShownSheet()).SetActiveCell(1, row);
    unsavedSheets_.insert(sheet);
    result = 1;
  }
  // The port is closed after each read; the next exchange opens it again through run.
  if (jd.Comm1.PortOpen()) jd.Comm1.SetPortOpen(false);
  return result;
}

QStringList Frm_jd::RowTexts() {
  QStringList texts;
  // One text per column 2 ... 9, from the last reply, with the decimals kRowValues gives.
  for (const ValueColumn& c : kRowValues) texts << Fixed(Module1::get_float(c.value), c.decimals);
  return texts;
}

QStringList Frm_jd::ComponentTexts() {
  QStringList texts;
  // Values 0 ... 5 in field order; the first three get 2 decimals and the rest 3.
  for (int k = 0; k < 6; ++k) texts << Fixed(Module1::get_float(static_cast<std::int16_t>(k)), k < 3 ? 2 : 3);
  return texts;
}

std::uint8_t Frm_jd::call_extra() {
  runError_ = false;
  jd.err_text.clear();
  if (!SetInstrumentPort()) return 0;
  // The field may have been typed over since 检测 took the range.
  const double first = Module1::Val(Text3[0]->text());
  const auto address = Module1::AddressByte(first);
  if (!address) {
    RunTimeError(Module1::AddressError(first));
    return 0;
  }
  // The same request layout as the readings request, with different bytes at offsets 3 and 5,
  // sealed the same way.
  Module1::frame_buf = QByteArray("\x00\x03\x10\x30\x00\x0C\x00\x00", 8);
  Module1::frame_buf[0] = static_cast<char>(*address);
  Module1::seal_crc(Module1::frame_buf);
  if (!Exchange(kExtraReply, Module1::frame_buf.left(2))) return 0;

  std::uint8_t result = 0;
  if (jd.comm_status != CommExchange::kGood) {
    // After a failed reply the six component fields are left empty rather than showing old values.
    for (int k = 2; k <= 7; ++k) Text3[k]->clear();
  } else {
    const QStringList texts = ComponentTexts();
    for (int k = 0; k < texts.size(); ++k) Text3[2 + k]->setText(texts[k]);
    result = 1;
  }
  if (jd.Comm1.PortOpen()) jd.Comm1.SetPortOpen(false);
  return result;
}

void Frm_jd::source_send(const QString& command) {
  // The calibrator has its own line, but a command waits until a running
  // read of the instrument has its answer.
  if (jd.busy()) {
    // They are sent by Exchange once run returns, in the order they came.
    heldCommands_ << command;
    return;
  }
  SendToSource(command);
}

void Frm_jd::SendToSource(const QString& command) {
  // The command goes out as Latin-1 text followed by one zero byte.
  Module1::frame_buf = command.toLatin1();
  Module1::frame_buf.append('\0');
  if (source.PortOpen()) source.SetPortOpen(false);
  const bool ok = source.SetCommPort(PortNumber(Combo2->currentText())) &&
                  source.SetSettings(QStringLiteral("9600,n,8,1")) && source.SetPortOpen(true);
  if (ok) {
    // Whatever the calibrator line held is dropped before writing.
    source.Input();
    if (source.Output(Module1::frame_buf)) {
      source.SetPortOpen(false);
      return;
    }
  }
  // The error text is taken before the port is closed.
  const QString why = source.ErrorText();
  if (source.PortOpen()) source.SetPortOpen(false);
  plat::win::MessageBox(this, why);
}

// ---- Workbooks.

void Frm_jd::SetUpReadings() {
  const auto range = TypedRange();
  if (!range) return;
  const QStringList names = SheetNamesFor(range->first, range->second);
  if (names.isEmpty()) {
    plat::win::MessageBox(this, QStringLiteral("仪表地址范围太大！"));
    return;
  }
  // Every setup starts again from the template jdd.vts in the program folder.
  const QString path = QDir(programDir_).filePath(QStringLiteral("jdd.vts"));
  if (!Book2.Load(path)) {
    plat::win::MessageBox(this, QStringLiteral("无法读取模板文件：") + QDir::toNativeSeparators(path));
    return;
  }
  // A new book epoch makes any read still waiting discard its answer, and all row counters start
  // over.
  ++booksEpoch_;
  rowPos_.clear();
  sheetEpoch_.clear();
  unsavedSheets_.clear();
  Book2.SetShownSheet(1);
  Book2.SetAddressedSheet(1);
  Book2.SetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  // Room for every row and column the loop writes, whatever the template declares.
  auto& first = Book2.SheetAt(1);
  if (first.Rows() < kLastRow) first.SetRows(kLastRow);
  if (first.Columns() < kReadingColumns) first.SetColumns(kReadingColumns);
  // Copied after the first sheet has been grown, so every added sheet has the same layout and
  // room.
  const plat::sheet::Sheet pattern = first;
  Book2.SetSheetName(1, names[0]);
  for (int k = 2; k <= names.size(); ++k) {
    // If inserting fails, the sheets made so far stay, and the later names are missing from the
    // book.
    if (!Book2.InsertSheets(k - 1, 1)) {
      plat::win::MessageBox(this, QStringLiteral("仪表地址范围太大！"));
      break;
    }
    Book2.SheetAt(k) = pattern;
    Book2.SetSheetName(k, names[k - 1]);
  }
  Book2.SetShownSheet(1);
  // A run goes on with the sheets just made.
  polledSheets_ = names;
}

void Frm_jd::ClearReadings() {
  const int s = Book2.ShownSheet();
  // Only the shown sheet is cleared, from kFirstRow to kLastRow across all reading columns.
  Book2.SheetAt(s).ClearRange(1, kFirstRow, kReadingColumns, kLastRow);
  rowPos_[s] = kFirstRow;
  // A read waiting on this sheet sees the new epoch and writes nothing.
  ++sheetEpoch_[s];
  unsavedSheets_.erase(s);
  Book2.SheetAt(s).SetActiveCell(1, kFirstRow);
}

void Frm_jd::OpenResults() {
  const QString path = CommDlgs::file_dialog(this, 1, QStringLiteral("打开"), QString(), Filter("jd", "*.jd"),
                                             programDir_, QStringLiteral("jd"));
  if (path.isEmpty()) return;
  // Open and save act on Book1, the set points, not on the readings.
  if (!Book1.Load(path)) plat::win::MessageBox(this, QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path));
}

void Frm_jd::SaveResults() {
  const QString path = CommDlgs::file_dialog(this, 0, QStringLiteral("保存"), QString(), Filter("jd", "*.jd"),
                                             programDir_, QStringLiteral("jd"));
  if (path.isEmpty()) return;
  if (!Book1.Save(path)) plat::win::MessageBox(this, QStringLiteral("无法保存文件：") + QDir::toNativeSeparators(path));
}

bool Frm_jd::WriteExcel(const plat::sheet::Workbook& book) {
  const QString path = CommDlgs::file_dialog(this, 0, QStringLiteral("导出Excel"), QString(), Filter("xlsx", "*.xlsx"),
                                             programDir_, QStringLiteral("xlsx"));
  // A cancelled dialog also gives false, so the caller cannot tell it from a failed export.
  if (path.isEmpty()) return false;
  if (book.ExportExcel(path)) return true;
  plat::win::MessageBox(this, QStringLiteral("无法导出Excel文件：") + QDir::toNativeSeparators(path));
  return false;
}

void Frm_jd::ExportReadings() {
  Book2.SetShownSheet(1);
  // The readings count as saved only when the export was written.
  if (WriteExcel(Book2)) unsavedSheets_.clear();
}

void Frm_jd::ExportWithSetPoints() {
  // The set points go into a copy: the readings on screen stay as they are.
  // The copy holds the set points where the first rows' time, voltage,
  // current and power were, so the readings still count as unsaved.
  plat::sheet::Workbook copy;
  copy.InsertSheets(1, Book2.SheetCount() - 1);
  const plat::sheet::Sheet& points = Book1.SheetAt(1);
  for (int s = 1; s <= copy.SheetCount(); ++s) {
    auto& target = copy.SheetAt(s);
    target = Book2.SheetAt(s);
    copy.SetSheetName(s, Book2.SheetName(s));
    // Each sheet's first kSetPointColumns columns over kSetPointRows rows are cleared, then only
    // non-empty set-point cells are written there.
    target.ClearRange(1, 1, kSetPointColumns, kSetPointRows);
    for (int r = 1; r <= kSetPointRows; ++r)
      for (int c = 1; c <= kSetPointColumns; ++c) {
        const QString text = points.Text(c, r);
        if (!text.isEmpty()) target.SetText(c, r, text);
      }
  }
  Book2.SetShownSheet(1);
  // The result is ignored: this export never marks readings as saved.
  WriteExcel(copy);
}
