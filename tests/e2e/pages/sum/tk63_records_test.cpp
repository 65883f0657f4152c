// Record files and the DDE hand-off of the 63xx poll page: one header and one
// row per good address, in code page 936 with CR LF, each column followed by
// a comma, in the program folder under the model's name and the start time.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "pages/sum/sumids.h"
#include "platform/text/text.h"
#include "tests/support/common/filesizelimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <ostream>

namespace {

using pagetest::PollFixture;
using pagetest::WaitFor;

const QString kHeader = QStringLiteral("时间,地址,电压：,电流：,功率：,频率：, PF：,电能,累积时间,");
// The row of meter 1 with the simulator's default readings, after its time.
const QString kRowTail = QStringLiteral(",1,220.00,5.00,1045,50.0,0.950,12.500,1时30分 0秒,");

class RecordTest : public PollFixture {
 protected:
  void SetUp() override {
    PollFixture::SetUp();
    RemoveRecords();
  }
  void TearDown() override {
    PollFixture::TearDown();
    RemoveRecords();
  }
  static QStringList Records() { return QDir::current().entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name); }
  static void RemoveRecords() {
    for (const QString& f : Records()) QFile::remove(f);
  }
  static QByteArray Read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Runs a cycle over meter 1 until it has made `rows` rows, then stops it.
  void Cycle(int rows) {
    SetCycle(1, 1, 300);
    const std::size_t before = Dde().rows.size();
    Call();
    ASSERT_TRUE(WaitFor([&] { return dde->rows.size() >= before + 1 + static_cast<std::size_t>(rows); }));
    ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
    ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  }
  // The file's lines, each with its CR LF, the rows' times checked and cut off.
  static QStringList Lines(const QByteArray& bytes) {
    QStringList out;
    const QRegularExpression time(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    for (QByteArray line : bytes.split('\n')) {
      if (line.isEmpty()) continue;
      EXPECT_TRUE(line.endsWith('\r')) << "line without CR LF";
      QString text = plat::text::FromCp936(line.chopped(1));
      if (time.match(text).hasMatch()) text = QStringLiteral("<time>") + text.mid(19);
      out << text;
    }
    return out;
  }
};

TEST_F(RecordTest, FileHoldsTheHeaderAndTheRowsInCodePage936WithCrLf) {
  Open(125, 1);
  Meter(1);
  Dde();
  g_appState.m_bRecord = true;
  Cycle(2);
  const QStringList files = Records();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^KMD714_\\d{14}\\.txt$")).match(files[0]).hasMatch())
      << files[0].toStdString();
  EXPECT_EQ(g_appState.m_strRecordFile, QDir::current().filePath(files[0]));

  const QByteArray bytes = Read(files[0]);
  // Byte for byte: the header and every row after its time.
  QByteArray expected = plat::text::ToCp936(kHeader) + "\r\n";
  const QList<QByteArray> lines = bytes.split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0] + '\n', expected);
  for (int i = 1; i < lines.size() - 1; ++i) {
    EXPECT_EQ(lines[i].mid(19), plat::text::ToCp936(kRowTail) + "\r") << "row " << i;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(lines[i].left(19)))
                    .hasMatch());
  }
  EXPECT_TRUE(bytes.endsWith("\r\n"));

  // The DDE window got the header and the same rows.
  ASSERT_GE(dde->rows.size(), 3u);
  EXPECT_EQ(dde->rows[0].join(u',') + u',', kHeader);
  EXPECT_EQ(dde->rows[1].mid(1).join(u','), kRowTail.mid(1).chopped(1));
  EXPECT_TRUE(dde->inRecordFile[1]) << "the DDE window is told the row is on disk";
}

TEST_F(RecordTest, RowsAreInTheFileWhileTheCycleRuns) {
  Open(157, 3);
  Meter(1);
  g_appState.m_bRecord = true;
  SetCycle(1, 1, 50);
  Call();
  ASSERT_TRUE(WaitFor([] { return Records().size() == 1 && Read(Records()[0]).count('\n') >= 3; }));
  EXPECT_TRUE(page->IsCycling());
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
}

TEST_F(RecordTest, EachCycleStartsANewFileUnlessTheRowsRunOn) {
  Open(157, 3);
  Meter(1);
  Dde();
  g_appState.m_bRecord = true;
  Cycle(1);
  pagetest::Pump(1100);  // a new second, a new name
  Cycle(1);
  QStringList files = Records();
  ASSERT_EQ(files.size(), 2);
  for (const QString& f : files) {
    const QStringList lines = Lines(Read(f));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("时间,地址,电压：,电流：,功率：,频率：, PF：,电能,累积时间,"));
    EXPECT_EQ(lines.size(), 2) << "one header and one row per file";
  }

  // "连续衔接": the rows run on in the open file, behind a second header.
  RemoveRecords();
  page.reset();
  Open(157, 3);
  g_appState.m_bRecord = true;
  Cycle(1);
  g_appState.m_bDdeContinue = true;
  g_appState.m_nDdeRow = 5;  // the DDE window has counted rows
  pagetest::Pump(1100);
  Cycle(1);
  files = Records();
  ASSERT_EQ(files.size(), 1);
  const QStringList lines = Lines(Read(files[0]));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], lines[2]);
  EXPECT_EQ(lines[3].left(8), QStringLiteral("<time>,1"));
}

TEST_F(RecordTest, FileOfTheSameSecondIsContinuedNotEmptied) {
  Open(157, 3);
  Meter(1);
  g_appState.m_bRecord = true;
  // Whatever second the cycle starts in, its file holds an earlier line.
  const QDateTime now = QDateTime::currentDateTime();
  for (int s = 0; s < 30; ++s) {
    QFile f(CRecordFile::PathFor(QDir::currentPath(), QStringLiteral("KMD714"), now.addSecs(s)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier\r\n");
  }
  Cycle(1);
  const QString file = QFileInfo(g_appState.m_strRecordFile).fileName();
  const QStringList lines = Lines(Read(file));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("earlier"));
}

TEST_F(RecordTest, CycleThatRecordsOpensAFileEvenWhenTheRowsRunOn) {
  Open(157, 3);
  Meter(1);
  g_appState.m_bRecord = true;
  g_appState.m_bDdeContinue = true;
  g_appState.m_nDdeRow = 7;  // rows counted before recording was switched on
  Cycle(1);
  const QStringList files = Records();
  ASSERT_EQ(files.size(), 1);
  const QStringList lines = Lines(Read(files[0]));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].left(6), QStringLiteral("时间,地址,"));
}

TEST_F(RecordTest, ModelTitleBecomesASafeFileName) {
  Open(157, 3, false, QStringLiteral("../plug\\in/x"));
  Meter(1);
  g_appState.m_bRecord = true;
  Cycle(1);
  const QStringList files = Records();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("_plug_in_x_"))) << files[0].toStdString();
  EXPECT_EQ(QFileInfo(g_appState.m_strRecordFile).absolutePath(), QDir::currentPath());
}

TEST_F(RecordTest, FileThatCannotBeOpenedIsReportedAndTheRowsStillReachTheDdeWindow) {
  Open(157, 3);
  Meter(1);
  Dde();
  g_appState.m_bRecord = true;
  g_appState.m_szAppDir = QDir::current().filePath(QStringLiteral("no/such/folder"));
  Cycle(2);
  EXPECT_EQ(host->panes.filter(QStringLiteral("信息: 记录文件无法打开")).size(), 1)
      << host->panes.join(u'\n').toStdString();
  EXPECT_GE(dde->rows.size(), 3u);
  EXPECT_FALSE(dde->inRecordFile[1]) << "a row in no file is the DDE window's to keep";
  EXPECT_TRUE(Records().isEmpty());
}

// A disk that fills up costs the file its rows, never a half row, and the
// operator is told; the exchange still reads as it went and the DDE window
// still gets every row.
TEST_F(RecordTest, RowTheFileCannotTakeIsReportedAndStillReachesTheDdeWindow) {
  Open(157, 3);
  Meter(1);
  Dde();
  g_appState.m_bRecord = true;
  SetCycle(1, 1, 100);
  Call();
  ASSERT_TRUE(WaitFor([] { return Records().size() == 1 && !Read(Records()[0]).isEmpty(); }));
  const QByteArray header = Read(Records()[0]);
  std::size_t rowsBefore = 0;
  {
    testsupport::FileSizeLimit full(static_cast<rlim_t>(header.size() + 5));
    ASSERT_TRUE(WaitFor([&] { return dde->rows.size() >= 3; }));
    rowsBefore = dde->rows.size();
    EXPECT_TRUE(WaitFor([this] {
      return host->Pane() == QStringLiteral("信息: 召测1号表：成功!  信息: 记录文件写入失败！");
    })) << host->Pane().toStdString();
    EXPECT_EQ(Read(Records()[0]), header) << "no part of a row may stay in the file";
  }
  // With room again the rows go on behind the last whole line.
  ASSERT_TRUE(WaitFor([&] { return dde->rows.size() >= rowsBefore + 2; }));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  const QStringList lines = Lines(Read(Records()[0]));
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<time>,1,220.00,"))) << lines[1].toStdString();
  EXPECT_EQ(lines[1].count(u','), lines[0].count(u',')) << "a whole row follows the header";
}

TEST_F(RecordTest, SinglePollWritesNoFileAndHandsTheHeaderOnlyWhileTheRowsStart) {
  Open(157, 3);
  Meter(1);
  Dde();
  g_appState.m_bRecord = true;
  g_appState.m_nDdeRow = 1;
  PollOnce();
  ASSERT_EQ(dde->rows.size(), 2u);
  EXPECT_EQ(dde->rows[0].value(0), QStringLiteral("时间"));
  EXPECT_EQ(dde->rows[1].value(1), QStringLiteral("1"));

  g_appState.m_nDdeRow = 5;
  PollOnce();
  ASSERT_EQ(dde->rows.size(), 3u) << "only the row";
  EXPECT_EQ(dde->rows[2].value(1), QStringLiteral("1"));
  EXPECT_FALSE(dde->inRecordFile[2]) << "a single poll's row is in no file";
  EXPECT_TRUE(Records().isEmpty());
}

TEST_F(RecordTest, EnglishColumnsTakeTheTemplatesCaptions) {
  Open(125, 1, true);
  Meter(1);
  Dde();
  PollOnce();
  ASSERT_FALSE(dde->rows.empty());
  EXPECT_EQ(dde->rows[0], (QStringList{"Time", "Addr", "U:", "I:", "P:", "F:", " PF:", "Wh", "Time(Wh)"}));
}

// A cycle without delay: each address is shown and recorded while the next
// address's first request is on the line. Two meters whose PT and CT ratios
// are the other way round, so a value shown against the wrong item or
// recorded under the wrong address reads differently; Stop comes between two
// addresses, and the address that ended last still reaches the pane, the DDE
// window and the file.
struct OwnItemCase {
  const char* name;
  float pt, ct;  // meter 1's; meter 2 has them the other way round
  const char* ptText;
  const char* ctText;
  friend void PrintTo(const OwnItemCase& c, std::ostream* os) { *os << c.name; }
};

class Tk63OwnItems : public RecordTest, public ::testing::WithParamInterface<OwnItemCase> {};

TEST_P(Tk63OwnItems, EachValueIsShownAgainstItsOwnItemAndRecordedUnderItsAddress) {
  const OwnItemCase& c = GetParam();
  Open(125, 1);
  instsim::Readings one = pagetest::Basic({220.0f, 5.0f, 1045.0f, 50.0f, 0.95f});
  one.ptRatio = c.pt;
  one.ctRatio = c.ct;
  one.energy = 11.5f;
  instsim::Readings two = pagetest::Basic({110.0f, 5.0f, 1045.0f, 50.0f, 0.95f});
  two.ptRatio = c.ct;
  two.ctRatio = c.pt;
  two.energy = 22.25f;
  Meter(1, instsim::Profile::SinglePhase(), one);
  Meter(2, instsim::Profile::SinglePhase(), two);
  g_appState.m_bRecord = true;
  Dde();
  SetCycle(1, 2, 0);
  Call();
  ASSERT_TRUE(WaitFor([this] { return dde->rows.size() >= 6; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  QCoreApplication::sendPostedEvents();

  // The labels hold the address the pane names last.
  const QRegularExpressionMatch last =
      QRegularExpression(QStringLiteral("^信息: 召测(\\d)号表：成功!$")).match(host->Pane());
  ASSERT_TRUE(last.hasMatch()) << host->Pane().toStdString();
  const bool first = last.captured(1) == QStringLiteral("1");
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_PT), QString::fromUtf8(first ? c.ptText : c.ctText));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_CT), QString::fromUtf8(first ? c.ctText : c.ptText));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_U), QString::fromUtf8(first ? "220.00" : "110.00"));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_ENERGY), QString::fromUtf8(first ? "11.500" : "22.250"));

  // Every address the meters answered whole has its row, under its address,
  // in the DDE window and in the file alike.
  std::size_t answered = 0;
  for (const auto& e : line.sim.Log())
    if (e.direction == instsim::Direction::Out && e.bytes.size() == 12) ++answered;
  QStringList handed;
  for (std::size_t i = 1; i < dde->rows.size(); ++i) {
    const QStringList& row = dde->rows[i];
    const bool one = row.value(1) == QStringLiteral("1");
    EXPECT_EQ(row.value(2), QString::fromUtf8(one ? "220.00" : "110.00")) << "row " << i;
    EXPECT_EQ(row.value(7), QString::fromUtf8(one ? "11.500" : "22.250")) << "row " << i;
    handed << row.mid(1).join(u',');
  }
  EXPECT_EQ(static_cast<std::size_t>(handed.size()), answered) << "an address that ended has no row";
  ASSERT_EQ(Records().size(), 1);
  QStringList written = Lines(Read(Records()[0])).mid(1);
  for (QString& row : written) row = row.mid(QStringLiteral("<time>,").size()).chopped(1);
  EXPECT_EQ(written, handed);
}

INSTANTIATE_TEST_SUITE_P(Ratios, Tk63OwnItems,
                         ::testing::Values(OwnItemCase{"PtAboveCt", 100.0f, 2.5f, "100.0", "2.5"},
                                           OwnItemCase{"CtAbovePt", 2.5f, 100.0f, "2.5", "100.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page ends (the program is closed) between two addresses of a cycle
// without delay: the address that ended last is in the file and the DDE
// window all the same.
TEST_F(RecordTest, PageEndedBetweenTwoAddressesKeepsTheLastRow) {
  Open(125, 1);
  Meter(1);
  Meter(2);
  g_appState.m_bRecord = true;
  Dde();
  SetCycle(1, 2, 0);
  Call();
  ASSERT_TRUE(WaitFor([this] { return dde->rows.size() >= 4; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  page.reset();
  QCoreApplication::sendPostedEvents();
  std::size_t answered = 0;
  for (const auto& e : line.sim.Log())
    if (e.direction == instsim::Direction::Out && e.bytes.size() == 12) ++answered;
  ASSERT_EQ(Records().size(), 1);
  EXPECT_EQ(static_cast<std::size_t>(Lines(Read(Records()[0])).size()), 1 + answered);
  EXPECT_EQ(dde->rows.size(), 1 + answered);
}

}  // namespace
