// Record files and the DDE hand-off of the 63xx poll page: one header and one
// row per good address, in code page 936 with CR LF, each column followed by
// a comma, in the program folder under the model's name and the start time.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "platform/text/text.h"
#include "tests/support/common/filesizelimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

}  // namespace
