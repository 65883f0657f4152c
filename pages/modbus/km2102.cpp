/*
 * Runs the poll page of the single-phase panel meters. The constructor hands the shared layout and
 * register list to CModbusPollPage, and OnInitDialog picks which items are ticked and enabled for
 * the current model. Decode turns each reply into a label text, and for eight items also a record
 * column. PrintItems lays the ticked items out on paper. An Item value is both a position in the
 * layout's lists and the step number Decode receives.
 */
#include "pages/modbus/km2102.h"

#include "link/appstate.h"
#include "pages/modbus/modbusformat.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusregs.h"
#include "print/textprinter.h"

MH_IMPLEMENT_DYNCREATE(km2102)

using namespace modbusid;

namespace {

// Ordered as the layout's values and items lists, so kShunt, the seventeenth, pairs with IDC_SHUNT
// and IDC_CHECK17.
enum Item {
  kU,
  kI,
  kP,
  kPf,
  kF,
  kQ,
  kPt,
  kCt,
  kMeterAddr,
  kBaud,
  kUpper,
  kLower,
  kLimit,
  kPermit,
  kEnergy,
  kMinutes,
  kShunt,
};

// Record columns: time, address, the six measurements, energy, time counted.
constexpr int kColFirstMeasurement = 2;
// Measurement k of kU..kQ lands in column 2 + k, so kU is column 2 and kQ column 7; energy and
// time take the last two of the ten columns.
constexpr int kColEnergy = 8;
constexpr int kColMinutes = 9;

// The energy meter's type code: it counts energy whatever its template says.
constexpr int kTypeEnergyMeter = 3;

// Printed four to a line below the title; energy, time and shunt share a last line.
constexpr int kPrintX = 70;
// Ticked item k sits at x = 70 + 180 * (k % 4), y = -100 - 25 * (k / 4): the sixth (k = 5) goes to
// x = 250, y = -125.
constexpr int kPrintDx = 180;
constexpr int kPrintY = -100;
constexpr int kPrintDy = 25;
constexpr int kPrintLastLineY = -125;

const CPollPage::Layout& PageLayout() {
  // columnCaptions pairs the eight empty columns with the boxes of kU..kQ, kEnergy and kMinutes,
  // the items Decode writes to columns 2 to 9.
  static const CPollPage::Layout layout{
      .values = {IDC_U, IDC_I, IDC_P, IDC_PF, IDC_F, IDC_Q, IDC_PT, IDC_CT, IDC_METER_ADDR, IDC_BAUD, IDC_UPPER,
                 IDC_LOWER, IDC_LIMIT, IDC_PERMIT, IDC_ENERGY, IDC_TIME, IDC_SHUNT},
      .captions = {},
      .items = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7,
                IDC_CHECK8, IDC_CHECK9, IDC_CHECK10, IDC_CHECK11, IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15,
                IDC_CHECK17},
      .columns = {{"时间", "Time"},
                  {"地址", "Addr"},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""}},
      .report = {},  // no report sheet: the readings print as text
      .titleSize = 28,
      .startCaption = CPollPage::IDC_START_CAPTION,
      .saveFilter = "",
      .basicStep = false,
      .postHeader = true,
      .headerOnlyAtFirstRow = true,
      // The value columns are captioned with the items' check boxes as they read at Call.
      .columnCaptions = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK14,
                         IDC_CHECK15},
  };
  return layout;
}

const CModbusPollPage::Items& PageItems() {
  // kLimit is 12, so kU through kLower fall below this bound, while the limit, permit, energy,
  // time and shunt items do not.
  static const CModbusPollPage::Items items{
      .registers = modbusreg::kSinglePhasePoll,
      .zeroOnTimeOutBelow = kLimit,
      .pluginGroupHeight = 380,
  };
  return items;
}

float Value() { return g_appState.GetFloatBE(0); }
// A one-register value is its low byte.
int Byte() { return g_appState.m_rxBuf[4]; }

}  // namespace

km2102::km2102() : CModbusPollPage(PageLayout(), PageItems()) {}

km2102::~km2102() = default;

bool km2102::OnInitDialog() {
  CModbusPollPage::OnInitDialog();
  m_lblTitle.setText(g_appState.m_strModelTitle);
  // Ratios, address and rate are asked for on purpose, not at every poll.
  for (int item : {kPt, kCt, kMeterAddr, kBaud}) CheckDlgButton(ItemBox(item), 0);
  const QString& model = g_appState.m_strModel;
  // Energy and time counting are enabled only for these two model keys; every other model has both
  // boxes disabled.
  const bool counts = model == QLatin1String("KM4115") || model == QLatin1String("KMD714_Modbus");
  EnableDlgItem(ItemBox(kEnergy), counts);
  EnableDlgItem(ItemBox(kMinutes), counts);
  // Runs after the model check, so an energy meter of any model has its energy box enabled and
  // ticked again.
  if (g_appState.m_nModelType == kTypeEnergyMeter) {
    EnableDlgItem(ItemBox(kEnergy), true);
    CheckDlgButton(ItemBox(kEnergy), 1);
  }
  // Comes last, so a KM4114 ends with energy and time unticked even when its type code is the
  // energy meter's.
  if (model == QLatin1String("KM4114")) {
    CheckDlgButton(ItemBox(kEnergy), 0);
    CheckDlgButton(ItemBox(kMinutes), 0);
  }
  (void)ApplyPluginLayout();
  return true;
}

void km2102::Decode(int step) {
  // The label is looked up once for every step; items outside the record pass -1 as their column.
  const int label = ValueLabel(step);
  switch (step) {
    case kU:
    case kI:
    case kP:
    case kPf:
    case kF:
    case kQ:
      Show(label, kColFirstMeasurement + step, modbusformat::Number(Value()));
      break;
    case kPt:
    case kCt:
    case kUpper:
    case kLower:
      Show(label, -1, modbusformat::Number(Value()));
      break;
    case kMeterAddr:
      Show(label, -1, QString::number(Byte()));
      break;
    case kBaud:
      Show(label, -1, modbusformat::BaudText(Byte()));
      break;
    case kLimit:
      // The limit object is read with GetUIntBE and named through the single-phase table; a code
      // missing from it shows as its number.
      Show(label, -1, modbusformat::LimitText(modbustext::kSinglePhaseLimits, g_appState.GetUIntBE(3, 0)));
      break;
    case kPermit:
      Show(label, -1, modbusformat::PermitText(Byte()));
      break;
    case kEnergy:
      Show(label, kColEnergy, modbusformat::Energy(Value()));
      break;
    case kMinutes:
      Show(label, kColMinutes, modbusformat::Minutes(Value()));
      break;
    case kShunt:
      Show(label, -1, modbusformat::ShuntText(Byte()));
      break;
    default:
      break;
  }
}

void km2102::PrintItems(CTextPrinter& tp) {
  int k = 0;
  // The grid covers kU through kPermit; energy, time and shunt are kept for a line of their own.
  for (int item = kU; item <= kPermit; ++item) {
    if (!IsItemTicked(item)) continue;
    tp.m_dc.TextOut(kPrintX + kPrintDx * (k % 4), kPrintY - kPrintDy * (k / 4), PrintedItem(item));
    ++k;
  }
  // Worked example: with six items ticked above, k is 6 and y is -125 - 25 = -150, one step below
  // the second grid line at -125.
  const int y = kPrintLastLineY - kPrintDy * (k / 4);
  int onLastLine = 0;
  for (int item : {kEnergy, kMinutes, kShunt}) {
    if (!IsItemTicked(item)) continue;
    // At most three entries, at x = 70, 250 and 430.
    tp.m_dc.TextOut(kPrintX + kPrintDx * onLastLine, y, PrintedItem(item));
    ++onLastLine;
  }
}
