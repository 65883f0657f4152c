// A record line is in the file whole or not at all: a disk that fills up in
// the middle of a line must not leave half a row for the next one to run on.

#include "pages/common/recordfile.h"

#include "platform/text/text.h"
#include "tests/support/common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using testsupport::FileSizeLimit;

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LimitCase {
  const char* name;
  int roomAfterHeader;  // bytes the file may still grow by after the header
  bool rowFits;
  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class RecordLine : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RecordLine, IsInTheFileWholeOrNotAtAll) {
  const LimitCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("KMD714_20261214120000.txt"));
  const QString header = QStringLiteral("时间,地址,电压,");
  const QString row = QStringLiteral("2026_12_14 12:00:00,1,220.00,");

  CRecordFile file;
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(file.WriteLine(header));
  const QByteArray afterHeader = Contents(path);
  bool written = false;
  {
    FileSizeLimit limit(static_cast<rlim_t>(afterHeader.size() + c.roomAfterHeader));
    written = file.WriteLine(row);
  }
  EXPECT_EQ(written, c.rowFits);
  const QByteArray expected = c.rowFits ? afterHeader + plat::text::ToCp936(row) + "\r\n" : afterHeader;
  EXPECT_EQ(Contents(path), expected) << "the file must end with a whole line";

  // Once there is room again, the next row follows the last whole line.
  ASSERT_TRUE(file.WriteLine(row));
  EXPECT_EQ(Contents(path), expected + plat::text::ToCp936(row) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, RecordLine,
                         ::testing::Values(LimitCase{"RoomForTheRow", 1000, true},
                                           LimitCase{"RoomForHalfTheRow", 12, false},
                                           LimitCase{"RoomForAllButTheLineEnd", 30, false},
                                           LimitCase{"NoRoomAtAll", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFile, FullDeviceIsAFailedWrite) {
  CRecordFile file;
  ASSERT_TRUE(file.Open(QStringLiteral("/dev/full")));
  EXPECT_FALSE(file.WriteLine(QStringLiteral("1,2,3,")));
}

TEST(RecordFile, ClosedFileWritesNothing) {
  CRecordFile file;
  EXPECT_FALSE(file.WriteLine(QStringLiteral("1,2,3,")));
}

}  // namespace
