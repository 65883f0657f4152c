/*
 * Builds the parameter dialog from the kParamRows table, with one caption, one box and one 设置
 * button per row. Each button's operation goes through RunButton, which opens the instrument port
 * with the verification window's current settings and address, runs the operation and closes the
 * port. 召测 reads every row with TX, which sends a function-0x03 request and decodes the reply
 * through ParamText. Each 设置 goes through para_setI, para_setL or para_setf into Write, which
 * sends a function-0x10 frame. Requests and replies pass through Module1's shared frame_buf and
 * rx_data, so busy_ keeps to one operation at a time.
 */
#include "calbench/frm_qt.h"

#include "calbench/facebutton.h"
#include "calbench/frm_jd.h"
#include "calbench/module1.h"
#include "calbench/shadowtitle.h"
#include "calbench/twips.h"
#include "platform/dialog/font.h"
#include "platform/text/text.h"
#include "platform/window/msgbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

using twips::Place;
using twips::Tw;

namespace {

// A run-time error inside a button's operation: its description ends the operation.
struct RunTimeError {
  // Thrown out of TX, ReadAll, WriteRow and Write and caught only in RunButton, so one failure
  // abandons the rest of the operation.
  QString description;
};

const char kInvalidValue[] = "无效的属性值";

// High and Low split reg into the two address bytes of each request; tp decides both the read
// length and how ParamText decodes the reply.
struct ParamRow {
  const char* caption;
  std::uint16_t reg;
  std::uint8_t tp;      // 2: 16-bit, 3: 32-bit, 4: float
  bool list;            // a list whose value is the entry's position; else a value text
  const char* entries;  // '|' between entries
  const char* initial;  // text of a value row at load
  int x, y;             // twips, the caption's place
};

// Left column: 报警上限 ... 测量模式; right column: 电能控制 and the KMD716 frame.
constexpr ParamRow kParamRows[Frm_qt::kRows] = {
    {"电能控制：", 0x1F55, 2, true, "启动|停止|清零", "", 4800, 960},
    {"报警对象：", 0x1F80, 3, true, "无|电压报警|电流报警|有功功率报警|功率因数报警|频率报警报警", "", 240, 3360},
    {"报警上限：", 0x1900, 4, false, "01|05|10|100", "", 240, 960},
    {"报警下限：", 0x1902, 4, false, "01|05|10|100", "", 240, 1560},
    {"电压倍率：", 0x1F00, 4, false, "01|05|10|100", "1", 240, 2160},
    {"电流倍率：", 0x1F02, 4, false, "", "1", 240, 2760},
    {"测量模式：", 0x1F60, 2, true, "AC|DC|RMS", "", 240, 3960},
    {"电流档位：", 0x1F70, 2, true, "固定低档|固定高档|自动切换挡位", "", 4800, 1920},
    {"电流CF：", 0x1F71, 2, true, "CF3|CF6", "", 4800, 2520},
};

// The number the meter reports for each 报警对象 entry, by position: a read of 4 selects entry 3.
// WriteRow sends the same numbers as floor(2^(position - 1)).
constexpr std::int32_t kAlarmObjects[] = {0, 1, 2, 4, 8, 16};

const QColor kBackground(224, 224, 224);
const QColor kCaption(0, 0, 192);
const QColor kSetFace(128, 0, 0);
const QColor kEnergyFace(0, 0, 192);
const QColor kCallFace(192, 64, 0);
const QColor kExitFace(64, 64, 64);

std::uint8_t High(std::uint16_t reg) { return static_cast<std::uint8_t>(reg >> 8); }
std::uint8_t Low(std::uint16_t reg) { return static_cast<std::uint8_t>(reg & 0xFF); }

}  // namespace

Frm_qt::Frm_qt(Frm_jd& bench, QWidget* parent) : QDialog(parent), qt(kReplyWaitMs), bench_(bench) {
  qt.keep_err_text = false;
  // The caption's brackets hold the program's title.
  setWindowTitle(QStringLiteral("设置[") + plat::win::AppName() + QStringLiteral("]"));
  setFont(plat::dlg::DialogFont(QStringLiteral("宋体"), 9));
  setFixedSize(Tw(9240), Tw(5265));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kBackground);
  setPalette(pal);
  setAutoFillBackground(true);
  BuildControls();
}

Frm_qt::~Frm_qt() { qt.abort(); }

void Frm_qt::BuildControls() {
  Title = Place(new ShadowTitle(QStringLiteral("参数设置"), Qt::white, kCallFace, Tw(60), this), 0, 60, 9240, 600);
  QFont big = plat::dlg::DialogFont(QStringLiteral("宋体"), 22);
  big.setBold(true);
  Title->setFont(big);
  FaceButton2 = Place(new FaceButton(QStringLiteral("退出"), kExitFace, this), 7920, 150, 1080, 420);
  connect(FaceButton2, &QAbstractButton::clicked, this, [this] { close(); });

  // Lowering Frame1 and then the outer frame puts the outer frame at the bottom, Frame1 above it,
  // and every control built afterwards on top of both.
  auto* frame = Place(new QGroupBox(this), 120, 720, 9000, 4380);
  frame->lower();
  Frame1 = Place(new QGroupBox(QStringLiteral("KMD716设置"), this), 4680, 1560, 4380, 1500);
  Frame1->lower();
  frame->lower();

  // Each row is laid out from its caption's place: the caption sits 60 twips lower, the box 1140
  // twips right and 设置 3240 twips right. For 电能控制 at (4800, 960), the box starts at 5940 and the
  // button at 8040.
  for (int r = 0; r < kRows; ++r) {
    const ParamRow& param = kParamRows[r];
    auto* caption = Place(new QLabel(QString::fromUtf8(param.caption), this), param.x, param.y + 60, 1140, 300);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, kCaption);
    caption->setPalette(pal);
    auto* box = Place(new QComboBox(this), param.x + 1140, param.y, 2040, 420);
    const QString entries = QString::fromUtf8(param.entries);
    if (!entries.isEmpty()) box->addItems(entries.split(u'|'));
    // List rows start on their first entry and send the selected position. Value rows are
    // editable, do not add typed text as entries, and start with the initial text, so 电压倍率 and
    // 电流倍率 show 1.
    if (param.list) {
      box->setCurrentIndex(0);
    } else {
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      box->setEditText(QString::fromUtf8(param.initial));
    }
    Combo2[static_cast<std::size_t>(r)] = box;
    auto* set = Place(new FaceButton(QStringLiteral("设置"), r == kEnergy ? kEnergyFace : kSetFace, this),
                      param.x + 3240, param.y, 900, 420);
    FaceButton1[static_cast<std::size_t>(r)] = set;
    connect(set, &QAbstractButton::clicked, this, [this, r] { WriteRow(r); });
  }
  Call = Place(new FaceButton(QStringLiteral("召测"), kCallFace, this), 5880, 3600, 2040, 600);
  connect(Call, &QAbstractButton::clicked, this,
          [this] { RunButton([this](std::uint8_t address) { ReadAll(address); }); });
}

void Frm_qt::SetButtonsEnabled(bool on) {
  for (FaceButton* b : FaceButton1) b->setEnabled(on);
  Call->setEnabled(on);
  FaceButton2->setEnabled(on);
}

void Frm_qt::reject() {
  // Escape closes the window as 退出 does, but never under a running exchange.
  if (!busy_) QDialog::reject();
}

void Frm_qt::closeEvent(QCloseEvent* e) {
  // Closing is refused while an operation runs, including the title bar's close; 退出 is disabled
  // then as well.
  if (busy_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void Frm_qt::RunButton(const std::function<void(std::uint8_t)>& operation) {
  // busy_ is checked and set before anything else, so a click that arrives while an exchange waits
  // is dropped instead of starting a second operation on the shared buffers.
  if (busy_) return;
  busy_ = true;
  SetButtonsEnabled(false);
  try {
    // The port is taken from the verification window at each click, so a change made there applies
    // to the next button. When set_port gives no error text, the port's own error text is shown.
    if (!qt.set_port(bench_.InstrumentPort(), bench_.LineSettings()) || !qt.Comm1.SetPortOpen(true))
      throw RunTimeError{qt.ErrorText().isEmpty() ? qt.Comm1.ErrorText() : qt.ErrorText()};
    const double first = Module1::Val(bench_.FirstAddressText());
    const auto address = Module1::AddressByte(first);
    // An address that AddressByte rejects ends the operation with AddressError's description
    // before anything is sent.
    if (!address) throw RunTimeError{Module1::AddressError(first)};
    address_ = *address;
    operation(*address);
    // Only the path without an error closes the port here; an error goes through qt.abort()
    // instead.
    if (qt.Comm1.PortOpen()) qt.Comm1.SetPortOpen(false);
  } catch (const RunTimeError& e) {
    qt.abort();
    plat::win::MessageBox(this, e.description);
  }
  // The buttons come back in either case; on the error path this happens after the message box is
  // dismissed.
  busy_ = false;
  SetButtonsEnabled(true);
}

QString Frm_qt::TX(std::uint8_t addr, std::uint8_t tp, std::uint8_t CMD_H, std::uint8_t CMD_L) {
  // A fail_count of -1 marks reads stopped by the operator: every later TX of the same 召测 returns
  // empty at once, until ReadAll resets the count.
  if (fail_count == -1) return {};
  // Asks before the next read whenever the count of failures stands at 5, 11, 17 and so on; Cancel
  // stops all remaining reads.
  if (fail_count % 6 == 5) {
    const QString ask = QStringLiteral("通讯失败：") + QString::number(fail_count) + QStringLiteral("次,继续吗？");
    if (plat::win::MessageBox(this, ask, std::nullopt, plat::win::kBoxOkCancel) != plat::win::kIdOk) {
      fail_count = -1;
      return {};
    }
  }
  // Function 0x03 for one register (tp 2) or two (tp 3 and 4) from the register address, with two
  // zero bytes at the end before seal_crc seals the frame.
  const char request[] = {static_cast<char>(addr),
                          0x03,
                          static_cast<char>(CMD_H),
                          static_cast<char>(CMD_L),
                          0x00,
                          static_cast<char>(tp == 2 ? 1 : 2),
                          0,
                          0};
  Module1::frame_buf = QByteArray(request, sizeof request);
  Module1::seal_crc(Module1::frame_buf);
  qt.Comm1.SetSThreshold(8);
  Module1::rx_data.clear();
  // A 16-bit reply is 7 bytes (address, function, byte count, two data bytes, two CRC bytes) and a
  // 32-bit or float reply is 9. The frame's first two bytes are passed as the header.
  if (!qt.run(tp == 2 ? 7 : 9, Module1::frame_buf.left(2))) throw RunTimeError{qt.ErrorText()};
  // A reply that came but was not good counts as a failure, not as an error that ends the
  // operation.
  if (qt.comm_status != CommExchange::kGood) {
    ++fail_count;
    return {};
  }
  return ParamText(tp);
}

QString Frm_qt::ParamText(std::uint8_t tp) {
  switch (tp) {
    case 2:
      return QString::number(Module1::get_int(0));
    case 3:
      return QString::number(Module1::get_long(0));
    default:
      return Module1::SingleText(Module1::get_float(0));
  }
}

void Frm_qt::ReadAll(std::uint8_t a) {
  // Each 召测 starts the count from 0, so neither the question in TX nor a stop from an earlier 召测
  // carries over.
  fail_count = 0;
  // Each parameter whose read gave nothing counts, whatever ended it (no
  // answer, or the operator stopping the reads).
  int failed = 0;
  auto read = [&](int row) {
    const ParamRow& param = kParamRows[row];
    QString r = TX(a, param.tp, High(param.reg), Low(param.reg));
    if (r.isEmpty()) ++failed;
    return r;
  };
  auto box = [this](int row) { return Combo2[static_cast<std::size_t>(row)]; };

  QString r = read(kEnergy);
  // A reply of 0 selects the second entry; any other value selects the first.
  if (!r.isEmpty()) box(kEnergy)->setCurrentIndex(Module1::Val(r) == 0 ? 1 : 0);
  r = read(kAlarmObject);
  if (!r.isEmpty()) {
    // A value that is not in kAlarmObjects leaves the box as it was.
    for (std::size_t k = 0; k < std::size(kAlarmObjects); ++k)
      if (Module1::Val(r) == kAlarmObjects[k]) box(kAlarmObject)->setCurrentIndex(static_cast<int>(k));
  }
  // The four value rows take the reply text as it comes, so a failed read empties the box.
  for (int row : {kAlarmHigh, kAlarmLow, kVoltageRatio, kCurrentRatio}) box(row)->setEditText(read(row));
  for (int row : {kMode, kRange, kCrest}) {
    r = read(row);
    if (r.isEmpty()) continue;
    const double n = Module1::Val(r);
    // A position the list does not have is the meter's answer, not ours to guess at.
    if (n < 0 || n >= box(row)->count()) throw RunTimeError{QString::fromUtf8(kInvalidValue)};
    box(row)->setCurrentIndex(static_cast<int>(n));
  }
  // Reached only when no row threw; failed counts the rows whose TX returned empty.
  plat::win::MessageBox(
      this, failed == 0 ? QStringLiteral("成功!")
                        : QStringLiteral("召测参数：") + QString::number(failed) + QStringLiteral("个参数失败!"));
}

void Frm_qt::WriteRow(int row) {
  RunButton([this, row](std::uint8_t) {
    const ParamRow& param = kParamRows[row];
    QComboBox* box = Combo2[static_cast<std::size_t>(row)];
    const int position = box->currentIndex();
    // List rows send the entry's position in their own encoding; every other row sends a float
    // parsed from the box text.
    switch (row) {
      case kEnergy:
        // 电能控制 sends position + 1: 启动 sends 1, 停止 2 and 清零 3.
        para_setI(High(param.reg), Low(param.reg), static_cast<std::int16_t>(position + 1));
        break;
      case kAlarmObject:
        // 报警对象 is a 32-bit value: position 0 gives floor(0.5) = 0, position 3 gives 4 and position
        // 5 gives 16, the numbers ReadAll matches in kAlarmObjects.
        para_setL(High(param.reg), Low(param.reg), static_cast<std::int32_t>(std::floor(std::pow(2.0, position - 1))));
        break;
      case kMode:
      case kRange:
      case kCrest:
        para_setI(High(param.reg), Low(param.reg), static_cast<std::int16_t>(position));
        break;
      default: {
        // Text that is not a decimal number ends with the type-mismatch description, and a number
        // beyond float range ends with the overflow one, both before anything is sent.
        const auto v = plat::text::ParseDecimal(box->currentText());
        if (!v) throw RunTimeError{QString::fromUtf8(Module1::kTypeMismatch)};
        if (std::abs(*v) > std::numeric_limits<float>::max()) throw RunTimeError{QString::fromUtf8(Module1::kOverflow)};
        para_setf(High(param.reg), Low(param.reg), static_cast<float>(*v));
        break;
      }
    }
  });
}

// The frame holds the address of the current RunButton, function 0x10, the register address, the
// register count (data bytes / 2), the byte count, the data and two zero bytes sealed by seal_crc.
// That makes 11 bytes for 2 data bytes and 13 for 4, the lengths the callers pass.
bool Frm_qt::Write(int length, std::uint8_t CMD_H, std::uint8_t CMD_L, const QByteArray& data) {
  QByteArray f;
  f.append(static_cast<char>(address_));
  f.append(static_cast<char>(0x10));
  f.append(static_cast<char>(CMD_H));
  f.append(static_cast<char>(CMD_L));
  f.append('\0');
  f.append(static_cast<char>(data.size() / 2));
  f.append(static_cast<char>(data.size()));
  f.append(data);
  f.append(2, '\0');
  Module1::frame_buf = f;
  Module1::seal_crc(Module1::frame_buf);
  qt.Comm1.SetSThreshold(length);
  Module1::rx_data.clear();
  // The reply to a function-0x10 write is 8 bytes; a reply that is not good shows 设置失败！ instead of
  // throwing.
  if (!qt.run(8, Module1::frame_buf.left(2))) throw RunTimeError{qt.ErrorText()};
  const bool good = qt.comm_status == CommExchange::kGood;
  plat::win::MessageBox(this, good ? QStringLiteral("设置成功！") : QStringLiteral("设置失败！"));
  return good;
}

bool Frm_qt::para_setI(std::uint8_t CMD_H, std::uint8_t CMD_L, std::int16_t fshu) {
  // High byte first: 300 gives the bytes 0x01, 0x2C.
  const char data[] = {static_cast<char>((fshu / 256) & 0xFF), static_cast<char>(fshu & 255)};
  return Write(11, CMD_H, CMD_L, QByteArray(data, 2));
}

bool Frm_qt::para_setL(std::uint8_t CMD_H, std::uint8_t CMD_L, std::int32_t fshu) {
  // The upper register is always written as 0.
  const char data[] = {0, 0, static_cast<char>((fshu / 256) & 0xFF), static_cast<char>(fshu % 256)};
  return Write(13, CMD_H, CMD_L, QByteArray(data, 4));
}

bool Frm_qt::para_setf(std::uint8_t CMD_H, std::uint8_t CMD_L, float fshu) {
  // put_float leaves the value's bytes in float_bytes, and they go out from b[3] down to b[0], the
  // reverse of their order there.
  Module1::put_float(fshu);
  const auto& b = Module1::float_bytes;
  const char data[] = {static_cast<char>(b[3]), static_cast<char>(b[2]), static_cast<char>(b[1]),
                       static_cast<char>(b[0])};
  return Write(13, CMD_H, CMD_L, QByteArray(data, 4));
}
