/*
 * Shows the transducer's waveforms and harmonics in two charts and a sheet, and exports the sheet
 * to Excel. 召测谐波 uses the verification window's first address and port settings to read the
 * voltage and current waveforms, then the voltage and current harmonic tables. Each read goes
 * through Call, which opens the port, sends a function-0x03 request and returns either an error
 * text or "ok" followed by the values. Each part fills its cells and chart subset as it arrives,
 * so a failure keeps whatever was read before it. Chart styles live in files beside the program;
 * they are loaded at start and saved from the charts' menus.
 */
#include "calbench/frm_xb.h"

#include "calbench/commdlgs.h"
#include "calbench/frm_jd.h"
#include "calbench/module1.h"
#include "calbench/twips.h"
#include "platform/chartctl/chartcontrol.h"
#include "platform/dialog/font.h"
#include "platform/sheetview/sheetgrid.h"
#include "platform/text/text.h"
#include "platform/window/msgbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVariantList>

#include <cmath>

using plat::chartctl::ChartControl;
using plat::chartctl::Plot;
using twips::Place;
using twips::Tw;

namespace {

// The sheet "谐波数据" as designed: titles in column A.
constexpr int kRows = 68;
constexpr int kColumns = 7;
struct Title {
  int row;
  const char* text;
};
constexpr Title kTitles[] = {{1, "1~~50次谐波数据 "}, {2, "电压谐波    "},   {13, "电流谐波"},
                             {24, "128点波形数据"},   {25, "电压波形数据V"}, {47, "电流波形数据A"}};
// Where the blocks start.
constexpr int kVoltageHarmonicRow = 2;
constexpr int kCurrentHarmonicRow = 13;
constexpr int kVoltageWaveRow = 25;
constexpr int kCurrentWaveRow = 47;
// Harmonic cells 1 ... 49 of each block sit in five columns: cell k is at column 2 + k % 5, row
// top + k / 5.
constexpr int kHarmonicCells = 49;
// Column widths in characters.
constexpr double kRowNumberWidth = 3;
constexpr double kTitleWidth = 11;
constexpr double kValueWidth = 6.85;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// "######0.00#": at least one integer digit, two or three decimals.
QString HarmonicText(float v) {
  QString t = QString::number(static_cast<double>(v), 'f', 3);
  if (t.endsWith(u'0')) t.chop(1);
  return t;
}

// Harmonic texts may carry a percent sign: "12.5%" gives 12.5 for the bar chart.
double NumberOf(QString text) { return Module1::Val(text.remove(u'%')); }

}  // namespace

Frm_xb::Frm_xb(Frm_jd& bench, QWidget* parent)
    : QDialog(parent), xb(kReplyWaitMs), bench_(bench), programDir_(bench.ProgramDir()) {
  setWindowTitle(QStringLiteral("谐波数据"));
  // No close command in the title bar: 返回 is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(plat::dlg::DialogFont(QStringLiteral("宋体"), 9));
  setFixedSize(Tw(15240), Tw(11010));
  // Form_Load works on the charts built here, and Form_Activate then gives both charts their menu
  // entries.
  BuildControls();
  Form_Load();
  Form_Activate();
}

Frm_xb::~Frm_xb() { xb.abort(); }

void Frm_xb::BuildControls() {
  Command1 = Place(new QPushButton(QStringLiteral("召测谐波"), this), 240, 150, 1500, 420);
  Command3 = Place(new QPushButton(QStringLiteral("保存为Excel"), this), 1860, 150, 1500, 420);
  Command4 = Place(new QPushButton(QStringLiteral("恢复100%"), this), 3480, 150, 1500, 420);
  Option2[0] = Place(new QRadioButton(QStringLiteral("百分比"), this), 5400, 180, 1100, 360);
  Option2[1] = Place(new QRadioButton(QStringLiteral("绝对值"), this), 6600, 180, 1100, 360);
  Option2[0]->setChecked(true);
  Command2 = Place(new QPushButton(QStringLiteral("返回"), this), 13560, 150, 1320, 420);

  auto* picture1 = Place(new QWidget(this), 0, 720, 9195, 9855);
  auto* barLabel = Place(new QLabel(QStringLiteral("棒形图："), picture1), 120, 60, 900, 300);
  barLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const char* const orders[] = {"全部", "奇次", "偶次"};
  for (int k = 0; k < 3; ++k) {
    Option1[static_cast<std::size_t>(k)] =
        Place(new QRadioButton(QString::fromUtf8(orders[k]), picture1), 1080 + 960 * k, 30, 900, 360);
    connect(Option1[static_cast<std::size_t>(k)], &QAbstractButton::clicked, this, [this] { Option1_Click(); });
  }
  Option1[0]->setChecked(true);
  Chart1[kBars] = Place(new ChartControl(Plot::Bars, 2, kBarPoints, picture1), 60, 420, 9075, 4500);
  Place(new QLabel(QStringLiteral("波形曲线："), picture1), 120, 5040, 1000, 300);
  const char* const curves[] = {"电压", "电流(mA)"};
  for (int k = 0; k < 2; ++k) {
    auto* box = Place(new QCheckBox(QString::fromUtf8(curves[k]), picture1), 1200 + 960 * k, 5010, 1100, 360);
    box->setChecked(true);
    Check2[static_cast<std::size_t>(k)] = box;
    connect(box, &QAbstractButton::clicked, this, [this, k] { Check2_Click(k); });
  }
  Chart1[kWave] = Place(new ChartControl(Plot::Lines, 2, kWavePoints, picture1), 60, 5400, 9075, 4395);
  for (int c : {kWave, kBars}) {
    ChartControl* chart = Chart1[static_cast<std::size_t>(c)];
    connect(chart, &ChartControl::MouseMoved, this, [this, c] { Chart1_MouseMove(c); });
    connect(chart, &ChartControl::MenuEntryChosen, this, [this, c](int entry) { Chart1_MenuCommand(c, entry); });
  }

  // The workbook is rebuilt with one sheet of kRows by kColumns; column 1 is the title column, and
  // Command1_Click writes values from column 2 on.
  Book1.Clear();
  Book1.SetSheetName(1, QStringLiteral("谐波数据"));
  auto& sheet = Book1.SheetAt(1);
  sheet.SetColumns(kColumns);
  sheet.SetRows(kRows);
  // Columns A to G side by side in the grid's width: values up to "100.00"
  // and "-306.5" whole, the titles in what is left; the row numbers have two
  // digits. The titles of rows 1 and 24 run on over B, which nothing fills.
  sheet.SetColumnWidth(0, kRowNumberWidth);
  sheet.SetColumnWidth(1, kTitleWidth);
  for (int c = 2; c <= kColumns; ++c) sheet.SetColumnWidth(c, kValueWidth);
  // Rows 1 and 24 span two columns from A so their long titles show.
  for (int row : {1, 24}) sheet.AddSpan(1, row, 2, 1);
  for (const Title& t : kTitles) sheet.SetText(1, t.row, QString::fromUtf8(t.text));
  Book1Grid = Place(new plat::sheetview::SheetGrid(&Book1, this), 9165, 720, 6075, 9855);

  connect(Command1, &QAbstractButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QAbstractButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QAbstractButton::clicked, this, [this] { Command4_Click(); });
  connect(Command2, &QAbstractButton::clicked, this, [this] {
    // A click during a read is ignored; leaving_ is set before accept so that closeEvent lets the
    // close through.
    if (busy_) return;
    leaving_ = true;
    accept();
  });
}

// For chart index c, the style file is programDir_/qx(2 - c).qx and its default copy is qx(2 -
// c)0.qx: chart 0 uses qx2.qx and qx20.qx, chart 1 uses qx1.qx and qx10.qx.
QString Frm_xb::StylePath(int chart, bool defaultCopy) const {
  return programDir_ + QStringLiteral("/qx") + QString::number(2 - chart) +
         (defaultCopy ? QStringLiteral("0.qx") : QStringLiteral(".qx"));
}

void Frm_xb::Form_Load() {
  for (int c : {kBars, kWave}) {
    ChartControl* chart = Chart1[static_cast<std::size_t>(c)];
    const QString path = StylePath(c, false);
    const QString name = QFileInfo(path).fileName();
    // Only the file of exactly this name: one differing in letter case is not this chart's.
    if (QDir(programDir_).entryList({name}, QDir::Files | QDir::CaseSensitive).contains(name) &&
        chart->LoadStyle(path)) {
      chart->SetValue(0, -1, 0);
      chart->Unzoom();
    }
    if (c == kBars)
      chart_init1();
    else
      chart_init2();
  }
}

void Frm_xb::chart_init1() {
  ChartControl* c = Chart1[kBars];
  for (int p = 0; p < kBarPoints; ++p) {
    c->SetValue(0, p, 0);
    c->SetValue(1, p, 0);
    // Point 0 is the total; point p from 1 on is labelled p + 1, so point 1 shows 2 and point 49
    // shows 50.
    c->SetPointLabel(p, p == 0 ? QStringLiteral("总 ") : QString::number(p + 1));
  }
  c->SetSubsetLabel(0, QStringLiteral("电压  "));
  c->SetSubsetLabel(1, QStringLiteral("电流  "));
  c->SetSubsetColour(0, kRed);
  c->SetSubsetColour(1, kGreen);
  c->SetSetting(414, QVariantList{1, 1});
  c->SetSetting(204, QVariantList{1, 1});
  c->SetWorkingAxis(0);
  c->SetAxisTitle(QStringLiteral("电压  "));
  c->SetAxisColour(kRed);
  c->SetWorkingAxis(1);
  c->SetAxisTitle(QStringLiteral("电流  "));
  c->SetAxisColour(kGreen);
  c->SetWorkingAxis(0);
  c->SetSubsetsPerAxis(0, 1);
  c->SetSetting(234, 1);
  c->SetSetting(385, true);
  c->SetSetting(265, true);
  c->SetMissingData(0);
  c->Rebuild();
  c->Unzoom();
}

void Frm_xb::chart_init2() {
  ChartControl* c = Chart1[kWave];
  for (int p = 0; p < kWavePoints; ++p) {
    c->SetValue(0, p, 0);
    c->SetValue(1, p, 0);
    c->SetPointLabel(p, QString::number(p + 1));
  }
  c->SetSubsetLabel(0, QStringLiteral("电压  "));
  c->SetSubsetLabel(1, QStringLiteral("电流  "));
  c->SetAxisTitle(QString());
  c->SetSetting(414, QVariantList{0, 0});
  c->SetSubsetColour(1, kGreen);
  c->SetSubsetColour(0, kRed);
  c->SetSetting(144, QVariantList{9, 9});
  c->SetSetting(268, QStringLiteral("|.0|"));
  c->SetWorkingAxis(0);
  c->SetSetting(265, true);
  c->SetMissingData(-9999);
  c->SetSubsetsPerAxis(0, 17);
  c->SetSetting(234, 1);
  c->SetSetting(385, true);
}

void Frm_xb::Form_Activate() {
  // Called again at each activation through changeEvent, so the three menu entries are put back
  // every time; entry 0 is a separator.
  for (ChartControl* c : Chart1) {
    const char* const entries[] = {"|", "存为默认样式", "恢复默认样式"};
    for (int e = 0; e < 3; ++e) {
      c->SetMenuEntry(e, QString::fromUtf8(entries[e]));
      c->SetMenuEntrySetting(e, 3);
    }
  }
}

void Frm_xb::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
  QDialog::changeEvent(e);
}

void Frm_xb::reject() {
  // Escape does not close the window either.
}

void Frm_xb::closeEvent(QCloseEvent* e) {
  // Only 返回 sets leaving_, so every other close request is refused.
  if (!leaving_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// ---- Reads.

QStringList Frm_xb::Call(const QString& add, int cmd, int registers, int replyLength) {
  // Every failure before a reply ends with abort and a one-item list holding the reason, so
  // callers can tell success only by "ok" in the first item.
  if (!xb.set_port(bench_.InstrumentPort(), bench_.LineSettings()) || !xb.Comm1.SetPortOpen(true)) {
    const QString why = xb.ErrorText().isEmpty() ? xb.Comm1.ErrorText() : xb.ErrorText();
    xb.abort();
    return {why};
  }
  // Cleared so that a message left by an earlier read cannot be shown for this one.
  xb.err_text.clear();
  const auto number = plat::text::ParseDecimal(add);
  const auto address = number ? Module1::AddressByte(*number) : std::nullopt;
  if (!address) {
    xb.abort();
    // An address text that does not parse gives the type-mismatch description; one that parses but
    // that AddressByte rejects gives AddressError's.
    return {number ? Module1::AddressError(*number) : QString::fromUtf8(Module1::kTypeMismatch)};
  }
  // Registers come from cmd split into high and low bytes: 0x2200 gives 0x22, 0x00.
  const char request[] = {static_cast<char>(*address),
                          0x03,
                          static_cast<char>(cmd / 256),
                          static_cast<char>(cmd & 255),
                          0x00,
                          static_cast<char>(registers),
                          0,
                          0};
  Module1::frame_buf = QByteArray(request, sizeof request);
  Module1::seal_crc(Module1::frame_buf);
  // The port was opened just before: nothing stale can wait in it.
  if (!xb.run(replyLength, Module1::frame_buf.left(2), false)) {
    const QString why = xb.ErrorText();
    xb.abort();
    return {why};
  }
  QStringList result;
  if (xb.comm_status != CommExchange::kGood) {
    // Silence leaves no text of its own; the operator is told what happened.
    result << (xb.err_text.isEmpty() && xb.comm_status == CommExchange::kNoReply ? QStringLiteral("通讯超时！")
                                                                                 : xb.err_text);
  } else {
    // On a good reply the list is "ok" followed by the values, so value n sits at index n.
    result << QStringLiteral("ok") << ReplyValues(replyLength);
  }
  // The port is closed here only on the paths that got a reply; the earlier failures went through
  // abort.
  if (xb.Comm1.PortOpen()) xb.Comm1.SetPortOpen(false);
  return result;
}

QStringList Frm_xb::ReplyValues(int replyLength) {
  QStringList values;
  // A table reply gives 51 floats, get_float(0) to get_float(50), each formatted by HarmonicText;
  // a waveform reply gives kWavePoints 16-bit integers.
  if (replyLength == kTableReply)
    for (int i = 1; i <= 51; ++i) values << HarmonicText(Module1::get_float(static_cast<std::int16_t>(i - 1)));
  else
    for (int i = 1; i <= kWavePoints; ++i) values << QString::number(Module1::get_int(i - 1));
  return values;
}

// 102 registers are the 51 floats of a harmonic table, two registers each.
QStringList Frm_xb::callxb(const QString& add, int cmd) { return Call(add, cmd, 102, kTableReply); }

QStringList Frm_xb::callbx(const QString& add, int cmd) { return Call(add, cmd, kWavePoints, kWaveReply); }

void Frm_xb::Command1_Click() {
  if (busy_) return;
  busy_ = true;
  // Disabling 召测谐波, 返回 and 保存为Excel, together with busy_, keeps a second read, the way out and an
  // export from starting while a read waits.
  for (QPushButton* b : {Command1, Command2, Command3}) b->setEnabled(false);
  const QString add = bench_.FirstAddressText();
  auto& sheet = Book1.SheetAt(1);
  ChartControl* wave = Chart1[kWave];
  ChartControl* bars = Chart1[kBars];
  // 百分比 or 绝对值 is read once at the click and decides which harmonic tables are asked for.
  const bool percent = Option2[0]->isChecked();
  const auto failed = [this](const QStringList& r) {
    if (r.value(0) == QStringLiteral("ok")) return false;
    plat::win::MessageBox(this, r.value(0));
    return true;
  };
  // The reads run inside a lambda so the first failure can return out of all of them, after its
  // message, and still reach the lines that re-enable the buttons.
  [&] {
    QStringList r = callbx(add, 0x2200);
    if (failed(r)) return;
    for (int j = 0; j < kWavePoints; ++j) {
      // Voltage waveform values come in tenths: a reading of 2205 is written as 220.5. Value j
      // lands six to a row, so j = 13 goes to column 3, row 27.
      const double v = Module1::Val(r[j + 1]) / 10;
      sheet.SetText(2 + j % 6, kVoltageWaveRow + j / 6, Module1::NumberText(v));
      wave->SetValue(0, j, static_cast<float>(v));
    }
    r = callbx(add, 0x2500);
    if (failed(r)) return;
    for (int j = 0; j < kWavePoints; ++j) {
      // Current values are divided by 1000 for the sheet, while the chart plots the value times
      // 1000, which is the number as read.
      const double v = Module1::Val(r[j + 1]) / 1000;
      sheet.SetText(2 + j % 6, kCurrentWaveRow + j / 6, Module1::NumberText(v));
      wave->SetValue(1, j, static_cast<float>(v * 1000));
    }
    wave->Rebuild();

    for (int subset : {0, 1}) {
      // Voltage uses table 0x2000 (百分比) or 0x2100, and current uses 0x2300 or 0x2400; each fills
      // its own block of rows and its own bar subset.
      const int table = subset == 0 ? (percent ? 0x2000 : 0x2100) : (percent ? 0x2300 : 0x2400);
      const int top = subset == 0 ? kVoltageHarmonicRow : kCurrentHarmonicRow;
      r = callxb(add, table);
      if (failed(r)) return;
      // The total under the block, each order k + 1 at cell k.
      sheet.SetText(2, top + 10, r[1]);
      bars->SetValue(subset, 0, static_cast<float>(NumberOf(r[1])));
      for (int k = 1; k <= kHarmonicCells; ++k) {
        // Value k + 2 goes to cell k and to bar k + 1: k = 7 writes column 4, row top + 1, and bar
        // 8, which is labelled 9.
        sheet.SetText(2 + k % 5, top + k / 5, r[k + 2]);
        bars->SetValue(subset, k + 1, static_cast<float>(NumberOf(r[k + 2])));
      }
    }
    // The bar chart is rebuilt only after both tables have arrived.
    bars->Rebuild();
  }();
  for (QPushButton* b : {Command1, Command2, Command3}) b->setEnabled(true);
  busy_ = false;
}

void Frm_xb::Command3_Click() {
  if (busy_) return;
  // The suggested name carries the time of the click to the second, in the form
  // 谐波数据(yyMMddHHmmss).
  const QString name =
      QStringLiteral("谐波数据") + QDateTime::currentDateTime().toString(QStringLiteral("(yyMMddHHmmss)"));
  // A description and a pattern, each ended by a NUL character.
  const QString filter = QStringLiteral("xlsx") + QChar(u'\0') + QStringLiteral("*.xlsx") + QChar(u'\0');
  const QString path =
      CommDlgs::file_dialog(this, 0, QStringLiteral("另存为"), name, filter, QString(), QStringLiteral("xlsx"));
  // An empty path ends the command without writing anything.
  if (path.isEmpty()) return;
  if (!Book1.ExportExcel(path)) {
    plat::win::MessageBox(this, QStringLiteral("导出谐波数据失败！"));
    return;
  }
  plat::win::MessageBox(this, QStringLiteral("导出谐波数据成功！"));
}

void Frm_xb::Command4_Click() {
  Chart1[kWave]->Unzoom();
  Chart1[kBars]->Unzoom();
}

// ---- Charts.

void Frm_xb::Option1_Click() {
  ChartControl* bars = Chart1[kBars];
  // The filter is cleared first so that 全部 shows every bar. Otherwise kBarPoints / 2 points are
  // listed from first in steps of two: 奇次 shows points 0, 2, 4 (总, 3, 5 ...) and 偶次 shows points
  // 1, 3, 5 (2, 4, 6 ...).
  bars->SetPointFilter(false);
  if (!Option1[0]->isChecked()) {
    // 奇次: the total and the bars labelled with odd orders; 偶次: the even ones.
    const int first = Option1[1]->isChecked() ? 0 : 1;
    bars->SetPointFilter(true);
    for (int k = 0; k < kBarPoints / 2; ++k) bars->SetPointToShow(k, first + 2 * k);
  }
  bars->Unzoom();
}

void Frm_xb::Check2_Click(int index) {
  ChartControl* wave = Chart1[kWave];
  wave->SetSubsetToShow(0, -1);
  // The shown subsets are listed again from the boxes in order, with k counting the checked ones.
  int k = 0;
  for (int s = 0; s < 2; ++s)
    if (Check2[static_cast<std::size_t>(s)]->isChecked()) wave->SetSubsetToShow(k++, s);
  // Unchecking the last curve puts it back: its box is checked again and that curve alone is
  // shown.
  if (k == 0) {
    wave->SetSubsetToShow(0, index);
    Check2[static_cast<std::size_t>(index)]->setChecked(true);
    plat::win::MessageBox(this, QStringLiteral("至少应选择一条曲线！"));
  }
  wave->SetSetting(39, true);
  // The value axis spans the curves shown, not the one just hidden.
  wave->Rebuild();
}

void Frm_xb::Chart1_MouseMove(int chart) {
  ChartControl* c = Chart1[static_cast<std::size_t>(chart)];
  // The mouse's graph x runs from 1 at the first point: gx 3.7 gives point 2, the third.
  const double gx = c->PixelToGraph(0, c->LastMousePos()).x();
  ShowTipAt(chart, static_cast<int>(std::floor(gx - 1)));
}

void Frm_xb::ShowTipAt(int chart, int point) {
  if (chart != kWave && chart != kBars) return;
  ChartControl* c = Chart1[static_cast<std::size_t>(chart)];
  // Positions before the first point or past the last show no tip.
  if (point < 0 || point >= c->Points()) return;
  const QString n = Module1::SingleText(static_cast<float>(Module1::Val(c->PointLabel(point))));
  const QString values = QStringLiteral("电压(") + Module1::SingleText(c->Value(0, point)) +
                         QStringLiteral("), 电流(") + Module1::SingleText(c->Value(1, point)) + QStringLiteral(")");
  QString tip;
  if (chart == kWave) {
    tip = n + QStringLiteral(": ") + values;
  } else {
    // A point the order filter hides keeps the last tip.
    if ((Option1[1]->isChecked() && point % 2 == 1) || (Option1[2]->isChecked() && point % 2 <= 0)) return;
    tip = n + QStringLiteral("次: ") + values;
  }
  // The tip is replaced only when its text changes, and is redrawn at once only when a tip is
  // already showing over this chart.
  if (tip == c->toolTip()) return;
  c->setToolTip(tip);
  if (QToolTip::isVisible() && c->underMouse()) QToolTip::showText(QCursor::pos(), tip, c);
}

void Frm_xb::Chart1_MenuCommand(int chart, int entry) {
  // Entry 0 is the separator. Entry 1 (存为默认样式) saves the chart's current style over its own style
  // file, the one Form_Load reads. Entry 2 (恢复默认样式) first loads the default copy and then saves it
  // over that file.
  if (entry < 1) return;
  ChartControl* c = Chart1[static_cast<std::size_t>(chart)];
  if (entry == 2) {
    const QString from = StylePath(chart, true);
    // Without its default copy the chart's style file stays as it is.
    if (!c->LoadStyle(from)) {
      plat::win::MessageBox(this, QStringLiteral("无法读取默认样式文件：") + QDir::toNativeSeparators(from));
      return;
    }
  }
  const QString to = StylePath(chart, false);
  if (!c->SaveStyle(to)) {
    plat::win::MessageBox(this, QStringLiteral("无法保存样式文件：") + QDir::toNativeSeparators(to));
    return;
  }
  plat::win::MessageBox(this, QStringLiteral("样式设置成功！"));
}
