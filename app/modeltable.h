#pragma once
// Every instrument model meterhost knows, as data: where it sits in the model
// tree, which bit of the visibility flags shows it, and which page classes and
// dialog templates open for it. The frame's tree fill and model switch read
// these tables; nothing else decides what a model opens.

#include <QString>

#include <span>
#include <vector>

namespace models {

// Family nodes of the tree in tree order; a parent always comes before its
// children. The plug-in nodes are not built-in families and come last.
enum class Node {
  kSinglePhase,
  kSingleTransducer,
  kSinglePower,
  kThreePhase,
  kThreeTransducer,
  kThreePower,
  kHarmonic,
  kSpecial,
  kBallast,
  kKmPanel,
  kKmSingleFunction,
  kKm41,
  kKm61,
  kKm61Single,
  kKm61Three,
  kKm71,
  kKm71Three,
  kPowerModbus,
  kPluginRoot,
  kPluginSingle,
  kPluginThree,
  kNone,
};
inline constexpr int kBuiltInNodeCount = static_cast<int>(Node::kPluginRoot);
inline constexpr int kNodeCount = static_cast<int>(Node::kNone);

struct NodeInfo {
  Node node;
  const char* chinese;
  const char* english;
  Node parent;  // kNone for a root
};

// Which tabs follow a model's first page.
enum class Tail {
  kNone,
  kSet65,     // the 65xx family's settings and patrol pages
  kSet63,     // the 63xx family's settings and patrol pages
  kSettings,  // the Modbus settings page matching the first page's class
};

struct ModelRow {
  const char* key;         // the tree text and model key in Chinese
  const char* englishKey;  // the English key where it differs, else nullptr
  Node node;               // family node in the tree; kNone: not in the tree
  char family;             // '0', '1' or '2': chooses menu, toolbar and tabs
  int type;                // type code the pages read from m_nModelType
  const char* pageClass;   // class of the first tab
  int pageTemplate;        // its dialog template
  Tail tail;
  bool recordOff;        // the record check box is disabled for this model
  bool startupOnly;      // known only to the start-up open, never in the tree
  bool startupKeepsKey;  // at start-up the key also becomes m_strModel (a "yb" alias)
};

// The 48 built-in models of the tree, in visibility-flag order, followed by the
// rows the start-up open knows in addition.
std::span<const ModelRow> Rows();
inline constexpr int kTreeModelCount = 48;

std::span<const NodeInfo> Nodes();
const NodeInfo& InfoOf(Node n);
QString TextOf(Node n, bool english);
QString TextOf(const ModelRow& row, bool english);

// A page of a model's tab set.
struct Page {
  QString cls;
  int templateId;
  QString caption;
  int icon;
};

// Captions of the four tab positions and the buttons, in either language.
struct Captions {
  QString call, set, singlePatrol, multiPatrol, view, exit;
};
Captions CaptionsFor(bool english);

// The pages of a row in tab order.
std::vector<Page> PagesOf(const ModelRow& row, bool english);

// Looks a key up among the tree models; with startup also among the rows the
// start-up open knows. Chinese and English keys both match. Null when unknown.
const ModelRow* Find(const QString& key, bool startup);
// Position of a model in the visibility flags, -1 when it has none.
int FlagIndexOf(const ModelRow& row);

// The generic Modbus pages of descriptor plug-ins, by phase.
const ModelRow& PluginRow(int phase);

// Parent of a plug-in by its descriptor's "lei"; kNone for values that name
// no family.
Node NodeOfLei(int lei);

// Families whose children are sorted after every fill, and those shown
// expanded.
std::span<const Node> SortedNodes();
std::span<const Node> ExpandedNodes();

// The seven function meters' keys in the other language; empty when the key
// is not one of them.
QString TranslatedKey(const QString& key, bool toEnglish);

}  // namespace models
