/*
 * Holds the model catalogue as constant arrays and answers lookups over them. kNodes gives each
 * tree node its two texts and its parent, indexed by the Node value. kRows lists the 48 tree
 * models in visibility-flag order, followed by two rows only the start-up open knows. PagesOf
 * turns a row's first page and its Tail into tab pages with captions and icons. Find, FlagIndexOf
 * and TranslatedKey scan kRows one row at a time. Plug-in models borrow one of the two kPluginRows
 * by phase, and NodeOfLei maps a descriptor's 1-based lei to a family node.
 */
#include "app/modeltable.h"

#include <array>

namespace models {

namespace {

using N = Node;

// Entries must stay in Node enum order, because InfoOf indexes this array by the enum value; kNone
// has no entry, and each parent comes before its children.
constexpr std::array<NodeInfo, kNodeCount> kNodes{{
    {N::kSinglePhase, "单相仪表", "Single Phase Meter", N::kNone},
    {N::kSingleTransducer, "单相变送器", "Single Phase Transducer", N::kSinglePhase},
    {N::kSinglePower, "单相电参数测量仪", "Single Phase Power Meter", N::kSinglePhase},
    {N::kThreePhase, "三相仪表", "Three Phase Meter", N::kNone},
    {N::kThreeTransducer, "三相变送器", "Three Phase Transducer", N::kThreePhase},
    {N::kThreePower, "三相电参数测量仪", "Three Phase Power Meter", N::kThreePhase},
    {N::kHarmonic, "谐波表", "Harmonic Meter", N::kNone},
    {N::kSpecial, "专用仪表", "Special Tester", N::kNone},
    {N::kBallast, "镇流器测试仪", "Electronic ballast .CFL Tester", N::kSpecial},
    {N::kKmPanel, "KM系列盘表(Modbus)", "KM Panel Meter(Modbus)", N::kNone},
    {N::kKmSingleFunction, "KM单相单功能系列", "KM Single Phase", N::kKmPanel},
    {N::kKm41, "KM41", "KM41", N::kKmPanel},
    {N::kKm61, "KM61系列", "KM61", N::kKmPanel},
    {N::kKm61Single, "单相", "Single Phase", N::kKm61},
    {N::kKm61Three, "三相", "Three Phase", N::kKm61},
    {N::kKm71, "KM71系列", "KM71", N::kKmPanel},
    {N::kKm71Three, "三相", "Three Phase", N::kKm71},
    {N::kPowerModbus, "电参数测量仪(Modbus)", "Power Meter(Modbus)", N::kNone},
    {N::kPluginRoot, "新产品", "New", N::kNone},
    {N::kPluginSingle, "单相", "Single Phase", N::kPluginRoot},
    {N::kPluginThree, "三相", "Three Phase", N::kPluginRoot},
}};

// Short aliases for the tail column, keeping each row of kRows on one line.
constexpr Tail A = Tail::kSet65;
constexpr Tail B = Tail::kSet63;
constexpr Tail S = Tail::kSettings;
constexpr Tail X = Tail::kNone;

// key, English key, node, family, type, first page, template, tail, record off,
// start-up only, start-up keeps key
constexpr ModelRow kRows[] = {
    {"KMD714", nullptr, N::kSingleTransducer, '0', 1, "tk63", 125, B, false, false, false},
    {"6305_06B", nullptr, N::kSinglePower, '0', 2, "tk63", 154, B, false, false, false},
    {"6315_16B", nullptr, N::kSinglePower, '0', 3, "tk63", 157, B, false, false, false},
    {"6310", nullptr, N::kSinglePower, '0', 4, "tk63", 159, B, false, false, false},
    {"R201", nullptr, N::kSinglePower, '0', 6, "tk63", 163, B, false, false, false},
    {"KMD733", nullptr, N::kThreeTransducer, '0', 4, "tk6505", 200, A, false, false, false},
    {"6501", nullptr, N::kThreePower, '0', 1, "tk6502", 189, A, false, false, false},
    {"6502", nullptr, N::kThreePower, '0', 2, "tk6502", 6502, A, false, false, false},
    {"6503", nullptr, N::kThreePower, '0', 3, "tk6503", 193, A, true, false, false},
    {"6504", nullptr, N::kThreePower, '0', 8, "tk6505", 199, A, false, false, false},
    {"6505", nullptr, N::kThreePower, '0', 5, "tk6505", 199, A, false, false, false},
    {"6510", nullptr, N::kThreePower, '0', 6, "tk6505", 199, A, false, false, false},
    {"6567", nullptr, N::kThreePower, '0', 7, "tk6505", 199, A, false, false, false},
    {"R401", nullptr, N::kThreePower, '0', 9, "tk6502", 6502, A, false, false, false},
    {"RA6116", nullptr, N::kHarmonic, '1', 1, "tk1617", 206, X, true, false, false},
    {"DO6117", nullptr, N::kHarmonic, '1', 2, "tk1617", 206, X, true, false, false},
    {"6393", nullptr, N::kBallast, '1', 3, "tk6393", 207, X, true, false, false},
    {"6396", nullptr, N::kBallast, '1', 1, "tk6396", 208, X, true, false, false},
    {"6380", nullptr, N::kSpecial, '1', 5, "tk63", 161, X, false, false, false},
    {"电压表", "Voltage Meter", N::kKmSingleFunction, '2', 1, "km2102", 1210, S, false, false, false},
    {"电流表", "Current Meter", N::kKmSingleFunction, '2', 0, "km2102", 1211, S, false, false, false},
    {"有功功率表", "Watt Meter", N::kKmSingleFunction, '2', 2, "km2102", 1213, S, false, false, false},
    {"功率因数表", "PF Meter", N::kKmSingleFunction, '2', 2, "km2102", 1214, S, false, false, false},
    {"频率表", "Frequency Meter", N::kKmSingleFunction, '2', 2, "km2102", 1215, S, false, false, false},
    {"无功功率表", "Var Meter", N::kKmSingleFunction, '2', 2, "km2102", 1216, S, false, false, false},
    {"电能表", "Power Meter", N::kKmSingleFunction, '2', 3, "km2102", 165, S, false, false, false},
    {"KM4114", nullptr, N::kKm41, '2', 2, "km2102", 173, S, false, false, false},
    {"KM4115", nullptr, N::kKm41, '2', 2, "km2102", 173, S, false, false, true},
    {"KM4133", nullptr, N::kKm41, '2', 2, "km2103", 174, S, false, false, false},
    {"KM6101", nullptr, N::kKm61Single, '2', 1, "km2102", 177, S, false, false, false},
    {"KM6102", nullptr, N::kKm61Single, '2', 0, "km2102", 179, S, false, false, false},
    {"KM6103", nullptr, N::kKm61Single, '2', 2, "km2102", 181, S, false, false, false},
    {"KM6104", nullptr, N::kKm61Single, '2', 2, "km2102", 183, S, false, false, false},
    {"KM6105", nullptr, N::kKm61Single, '2', 2, "km2102", 185, S, false, false, false},
    {"KM6106", nullptr, N::kKm61Single, '2', 2, "km2102", 187, S, false, false, false},
    {"KM6130", nullptr, N::kKm61Three, '2', 2, "km2103", 217, S, false, false, false},
    {"KM6131", nullptr, N::kKm61Three, '2', 2, "km2103", 218, S, false, false, false},
    {"KM6133", nullptr, N::kKm61Three, '2', 2, "km2103", 1219, S, false, false, false},
    {"KM6135", nullptr, N::kKm61Three, '2', 2, "km2103", 191, S, false, false, false},
    {"KM6136", nullptr, N::kKm61Three, '2', 2, "km2103", 1217, S, false, false, false},
    {"KM6137", nullptr, N::kKm61Three, '2', 2, "km2103", 1218, S, false, false, false},
    {"KM7131", nullptr, N::kKm71Three, '2', 2, "km2103", 218, S, false, false, false},
    {"KM7133", nullptr, N::kKm71Three, '2', 2, "km2103", 219, S, false, false, false},
    {"VU3113", nullptr, N::kKmPanel, '2', 2, "km2102", 171, S, false, false, false},
    {"632X", nullptr, N::kPowerModbus, '2', 0, "km2102", 220, S, false, false, true},
    {"KMD733_Modbus", nullptr, N::kPowerModbus, '2', 2, "km2103", 226, S, false, false, false},
    {"KMD714_Modbus", nullptr, N::kPowerModbus, '2', 2, "km2102", 227, S, false, false, false},
    {"6567B_Modbus", nullptr, N::kPowerModbus, '2', 2, "km2103", 226, S, false, false, false},
    // Older function meters that io.65 files may still name.
    {"KM2118", nullptr, N::kNone, '2', 1, "km2102", 1210, S, false, true, false},
    {"KM2119", nullptr, N::kNone, '2', 0, "km2102", 1211, S, false, true, false},
};
// Compilation fails unless the table holds the 48 tree rows plus the two start-up-only rows, so
// adding or removing a tree row also means changing kTreeModelCount.
static_assert(std::size(kRows) == kTreeModelCount + 2);

// Both rows have an empty key and no node, and their Tail is kNone, so a plug-in model opens a
// single page; row 0 serves single phase and row 1 serves three phase.
constexpr ModelRow kPluginRows[] = {
    {"", nullptr, N::kNone, '1', 0, "km2102", 173, X, false, false, false},
    {"", nullptr, N::kNone, '1', 0, "km2103", 219, X, false, false, false},
};

// Indexed by lei minus 1: lei 1 gives kSingleTransducer and lei 12 gives kKm71.
constexpr Node kLeiNodes[] = {
    N::kSingleTransducer, N::kSinglePower, N::kThreeTransducer,  N::kThreePower, N::kSpecial, N::kHarmonic,
    N::kKmPanel,          N::kPowerModbus, N::kKmSingleFunction, N::kKm41,       N::kKm61,    N::kKm71};

// Families whose children are re-sorted after each fill; kExpanded lists those shown expanded.
constexpr Node kSorted[] = {N::kKmSingleFunction, N::kKm41,         N::kKm61Single, N::kKm61Three, N::kKm71,
                            N::kKm71Three,        N::kPluginSingle, N::kPluginThree};
constexpr Node kExpanded[] = {N::kSinglePhase, N::kThreePhase};

// One icon per tab position, used in the same order as the captions in PagesOf; no row yields more
// than four pages.
constexpr int kTabIcons[] = {130, 147, 115, 202};

}  // namespace

// The span covers all 50 rows, the start-up-only ones included; only the first kTreeModelCount
// rows belong in the tree.
std::span<const ModelRow> Rows() { return kRows; }
std::span<const NodeInfo> Nodes() { return kNodes; }

// n must name a real node: kNone equals kNodeCount and has no entry in kNodes.
const NodeInfo& InfoOf(Node n) { return kNodes[static_cast<std::size_t>(n)]; }

QString TextOf(Node n, bool english) {
  const NodeInfo& i = InfoOf(n);
  // The texts are UTF-8 literals, so they are decoded as UTF-8, not Latin-1.
  return QString::fromUtf8(english ? i.english : i.chinese);
}

QString TextOf(const ModelRow& row, bool english) {
  // The English text applies only when the row has an englishKey, so "KM4114" reads the same in
  // both languages.
  return QString::fromUtf8(english && row.englishKey ? row.englishKey : row.key);
}

Captions CaptionsFor(bool english) {
  // The order follows the Captions fields: call, set, single patrol, multi patrol, view, exit.
  if (english) return {"Call", "Set", "Single Cycle", "More Cycle", "Search", "Exit"};
  return {"召测", "设置", "单址巡检", "多址巡检", "查看", "退出"};
}

std::vector<Page> PagesOf(const ModelRow& row, bool english) {
  struct Raw {
    const char* cls;
    int templateId;
  };
  // The row's own first page always leads, whatever its tail.
  std::vector<Raw> raw{{row.pageClass, row.pageTemplate}};
  switch (row.tail) {
    case Tail::kSet65:
      // For example row "6501" gives tk6502/189, tk65S/190, xj/201 and mxj/212, which makes four
      // pages.
      raw.insert(raw.end(), {{"tk65S", 190}, {"xj", 201}, {"mxj", 212}});
      break;
    case Tail::kSet63:
      raw.insert(raw.end(), {{"tk63s", 155}, {"xj1", 205}, {"mxj1", 212}});
      break;
    case Tail::kSettings:
      // The settings page follows the first page's class: "km2103" gets km2103s, and every other
      // class gets km2102s.
      raw.push_back(QByteArray(row.pageClass) == "km2103" ? Raw{"km2103s", 1220} : Raw{"km2102s", 1212});
      break;
    case Tail::kNone:
      break;
  }
  const Captions c = CaptionsFor(english);
  // Only the four tab captions are indexed by page position; view and exit are button captions and
  // are left out here.
  const QString captions[] = {c.call, c.set, c.singlePatrol, c.multiPatrol};
  std::vector<Page> pages;
  for (std::size_t i = 0; i < raw.size(); ++i)
    pages.push_back({QString::fromLatin1(raw[i].cls), raw[i].templateId, captions[i], kTabIcons[i]});
  return pages;
}

const ModelRow* Find(const QString& key, bool startup) {
  for (const ModelRow& r : kRows) {
    // KM2118 and KM2119 are matched only when startup is true.
    if (r.startupOnly && !startup) continue;
    // The first match wins; "电压表" and "Voltage Meter" both return the same row.
    if (key == QString::fromUtf8(r.key) || (r.englishKey && key == QString::fromUtf8(r.englishKey))) return &r;
  }
  return nullptr;
}

int FlagIndexOf(const ModelRow& row) {
  // Rows are compared by address, so only a reference into kRows itself can match. A copy, a
  // plug-in row or a start-up-only row gives -1.
  for (int i = 0; i < kTreeModelCount; ++i)
    if (&kRows[i] == &row) return i;
  return -1;
}

// Any phase other than 3, such as 0, 1 or 2, gets the single-phase row.
const ModelRow& PluginRow(int phase) { return phase == 3 ? kPluginRows[1] : kPluginRows[0]; }

// For example lei 9 gives kKmSingleFunction, while 0 or 13 give kNone.
Node NodeOfLei(int lei) { return (lei >= 1 && lei <= 12) ? kLeiNodes[lei - 1] : Node::kNone; }

std::span<const Node> SortedNodes() { return kSorted; }
std::span<const Node> ExpandedNodes() { return kExpanded; }

QString TranslatedKey(const QString& key, bool toEnglish) {
  for (const ModelRow& r : kRows) {
    // Only rows that carry an English key can translate; for example "KM4114" falls through to the
    // empty result.
    if (!r.englishKey) continue;
    if (toEnglish && key == QString::fromUtf8(r.key)) return QString::fromUtf8(r.englishKey);
    if (!toEnglish && key == QString::fromUtf8(r.englishKey)) return QString::fromUtf8(r.key);
  }
  return {};
}

}  // namespace models
