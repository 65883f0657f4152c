// The DDE service as other programs see it on the session bus: requests,
// advise signals, one server per bus name, and no bus at all.

#include "app/ddedatadlg.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/dde/dde.h"
#include "tests/support/dde/ddetestkit.h"
#include "tests/support/common/boxrecorder.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace plat::dde;
using ddetest::BusClient;

// Points the layer at a bus address for the life of the object.
class BusAddressOverride {
 public:
  // Keeps the current value before overwriting it so the destructor can put it back. Nested
  // overrides therefore have to end in the reverse order of their creation.
  explicit BusAddressOverride(const QByteArray& address) : old_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  }
  ~BusAddressOverride() { qputenv("DBUS_SESSION_BUS_ADDRESS", old_); }

 private:
  QByteArray old_;
};

// A data row with gaps, as a page hands it over.
const QStringList kRow = [] {
  // The list gets one empty string per record field, and only some are filled. Index 3 stays
  // empty, so item p4 reads "", and indices 8 to 19 stay empty too.
  QStringList row(CAppState::kRecordFields);
  row[0] = "2024_05_06 07:08:09";
  row[1] = "12";
  row[2] = "220.1";
  row[4] = "5.002";
  row[5] = "1.2K";
  row[6] = "0.998";
  row[7] = "50.0";
  row[20] = "last";
  return row;
}();

class DdeBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops every test at once with the kNoBus message when no session bus address is known,
    // rather than letting each request fail on its own.
    ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
    ddetest::ResetRunState();
    g_appState.m_bRecord = true;
  }

  // A window that must come up serving.
  std::unique_ptr<CDdeDataDlg> Serve() {
    // Uses EXPECT rather than ASSERT, so the window is returned even if it failed to serve.
    // m_hDdeWnd is the handle HandOver posts rows to.
    auto dlg = std::make_unique<CDdeDataDlg>();
    EXPECT_TRUE(dlg->Create(CDdeDataDlg::IDD, nullptr));
    EXPECT_TRUE(g_commPort.m_hDdeWnd == dlg->GetSafeHwnd()) << "the DDE server did not start";
    return dlg;
  }

  static void HandOver(const QStringList& row) {
    // QStringList::value gives an empty string past the list's end. A short row, such as the
    // three-field header, therefore clears every later field.
    for (int i = 0; i < CAppState::kRecordFields; ++i) g_appState.m_strRecord[i] = row.value(i);
    // The row only reaches the server when the posted timer is handled, so every caller waits
    // afterwards for a sign that it was taken.
    plat::win::PostTimer(g_commPort.m_hDdeWnd, IDT_RECORD_READY);
  }
};

TEST_F(DdeBusTest, ClientReadsTheItemsOfTheLastRow) {
  auto dlg = Serve();
  BusClient client;
  ASSERT_TRUE(client.IsConnected());

  // Before any row the items are there, empty.
  BusClient::Answer before = client.Request("p5");
  EXPECT_TRUE(before.ok) << before.error.toStdString();
  EXPECT_EQ(before.text, "");

  // A row counter of 2 makes the next row count as data. The header test shows the counter
  // reaching 2 only after a header has been handed over.
  g_appState.m_nDdeRow = 2;
  HandOver(kRow);
  // The server clearing the first record field is the sign that the row has been consumed.
  ASSERT_TRUE(ddetest::WaitFor([] { return g_appState.m_strRecord[0].isEmpty(); }));

  struct Case {
    const char* item;
    bool ok;
    QString text;
  };
  // Items p1 to p21 map to kRow[0] to kRow[20]. p22 is the new-row flag. p23, p0, the upper-case
  // P1 and the empty name all answer with the dde.Error.NoData error.
  const Case cases[] = {
      {"p1", true, "2024_05_06 07:08:09"},
      {"p3", true, "220.1"},
      {"p4", true, ""},
      {"p21", true, "last"},
      {"p22", true, "1"},
      {"p23", false, {}},
      {"p0", false, {}},
      {"P1", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    BusClient::Answer a = client.Request(c.item);
    EXPECT_EQ(a.ok, c.ok) << c.item;
    // On success the text is compared; on failure the error name is compared instead.
    EXPECT_EQ(c.ok ? a.text : a.error, c.ok ? c.text : QString("dde.Error.NoData")) << c.item;
  }
}

TEST_F(DdeBusTest, OnlyTheTopicPara1IsOnTheBus) {
  auto dlg = Serve();
  BusClient client;
  // The second argument is the object path; only /para1 is served.
  BusClient::Answer a = client.Request("p1", "/para2");
  EXPECT_FALSE(a.ok);
  EXPECT_FALSE(a.error.isEmpty());
}

TEST_F(DdeBusTest, EveryDataRowIsAdvisedItemByItemAndP22Flips) {
  auto dlg = Serve();
  BusClient client;
  ASSERT_TRUE(client.Subscribe());

  g_appState.m_nDdeRow = 2;
  HandOver(kRow);
  // Each data row yields 22 advises: the 21 fields in item order, then p22.
  ASSERT_TRUE(ddetest::WaitFor([&] { return client.advises.size() >= 22; })) << client.advises.size();
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(client.advises[i].first, QStringLiteral("p%1").arg(i + 1));
    EXPECT_EQ(client.advises[i].second, kRow[i]) << "p" << i + 1;
  }
  EXPECT_EQ(client.advises[21], std::make_pair(QString("p22"), QString("1")));

  // The same values again: only "p22" tells the client it is a new row.
  HandOver(kRow);
  // The second row adds advises 22 to 43. Its p22 is "0" against the first row's "1", so the
  // client sees a change even though every field value is identical.
  ASSERT_TRUE(ddetest::WaitFor([&] { return client.advises.size() >= 44; }));
  EXPECT_EQ(client.advises[43], std::make_pair(QString("p22"), QString("0")));
  EXPECT_EQ(client.advises[22].second, kRow[0]);
}

TEST_F(DdeBusTest, HeaderIsNotPublished) {
  auto dlg = Serve();
  BusClient client;
  ASSERT_TRUE(client.Subscribe());
  HandOver({"时间", "地址", "电压"});
  ASSERT_TRUE(ddetest::WaitFor([] { return g_appState.m_nDdeRow == 2; }));
  // Something the client will see after anything the header could have sent.
  HandOver(kRow);
  ASSERT_TRUE(ddetest::WaitFor([&] { return client.advises.size() >= 22; }));
  // Exactly 22 advises, all from kRow, shows that the header row produced none.
  EXPECT_EQ(client.advises.size(), 22u);
  EXPECT_EQ(client.Request("p1").text, kRow[0]);
}

TEST_F(DdeBusTest, SecondServerFailsWithTheMessageAndTheFirstGoesOn) {
  auto first = Serve();
  g_appState.m_nDdeRow = 2;
  HandOver(kRow);
  ASSERT_TRUE(ddetest::WaitFor([] { return g_appState.m_strRecord[0].isEmpty(); }));

  testsupport::BoxRecorder boxes;
  {
    // Scoped so that the failed window is destroyed before the client asks the first one for data.
    CDdeDataDlg second;
    ASSERT_TRUE(second.Create(CDdeDataDlg::IDD, nullptr)) << "the window stays, without service";
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "DDE SERVER初始化失败!");
    // The low four bits of the box type select the button set.
    EXPECT_EQ(boxes.calls[0].type & 0x0F, plat::win::kBoxOk);
    EXPECT_TRUE(g_commPort.m_hDdeWnd == first->GetSafeHwnd()) << "rows still go to the first window";
  }
  // Ending the failed window ends nothing of the first one.
  BusClient client;
  EXPECT_EQ(client.Request("p3").text, "220.1");
  EXPECT_TRUE(g_commPort.m_hDdeWnd == first->GetSafeHwnd());
}

TEST_F(DdeBusTest, NameHeldByAnotherProgramFailsTheWindow) {
  BusClient other("ddetest-other-server");
  // Another connection holding the well-known name "dde.tk" makes the dialog's own registration
  // fail.
  ASSERT_TRUE(other.Connection().registerService("dde.tk"));
  testsupport::BoxRecorder boxes;
  g_commPort.m_hDdeWnd = plat::win::Hwnd();
  CDdeDataDlg dlg;
  ASSERT_TRUE(dlg.Create(CDdeDataDlg::IDD, nullptr));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), "DDE SERVER初始化失败!");
  EXPECT_FALSE(g_commPort.m_hDdeWnd) << "no page may hand rows to a window that serves nothing";
  // A zero instance shows the layer was shut down again after the failed registration.
  EXPECT_EQ(g_ddeInst, 0u);
}

TEST_F(DdeBusTest, WithoutABusTheWindowSaysSoAtOnce) {
  QTemporaryDir dir;
  // A socket path in a fresh temporary directory that nothing listens on, so connecting fails at
  // once instead of waiting for a timeout.
  BusAddressOverride none(("unix:path=" + dir.filePath("no-bus")).toUtf8());
  testsupport::BoxRecorder boxes;
  g_commPort.m_hDdeWnd = plat::win::Hwnd();
  CDdeDataDlg dlg;
  ASSERT_TRUE(dlg.Create(CDdeDataDlg::IDD, nullptr));
  EXPECT_EQ(boxes.LastText(), "DDE SERVER初始化失败!");
  EXPECT_FALSE(g_commPort.m_hDdeWnd);
}

TEST_F(DdeBusTest, AStandardClientReadsAnItem) {
  auto dlg = Serve();
  g_appState.m_nDdeRow = 2;
  HandOver(kRow);
  ASSERT_TRUE(ddetest::WaitFor([] { return g_appState.m_strRecord[0].isEmpty(); }));
  QProcess send;
  // Calls the method Request of interface dde.Topic on object /para1. With --print-reply the
  // answer prints as: string "220.1".
  send.start("dbus-send", {"--session", "--print-reply", "--dest=dde.tk", "/para1", "dde.Topic.Request", "string:p3"});
  ASSERT_TRUE(send.waitForStarted()) << "dbus-send (package dbus) is missing";
  ASSERT_TRUE(ddetest::WaitFor([&] { return send.state() == QProcess::NotRunning; }));
  EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
  EXPECT_TRUE(send.readAllStandardOutput().contains("string \"220.1\""));
}

// --- the layer alone

HData Echo(unsigned type, unsigned, Hsz, Hsz item) {
  (void)item;
  // Accepts every connect with a flag of 1 and answers every other transaction with empty data.
  return type == kXtypConnect ? HData::Flag(1) : HData();
}

TEST(DdeLayer, NoBusIsAFailedInitialisation) {
  QTemporaryDir dir;
  BusAddressOverride none(("unix:path=" + dir.filePath("no-bus")).toUtf8());
  // Seeded with 99 so the test can show that a failed Initialize writes 0. Uninitialize of 0 then
  // reports failure.
  Instance inst = 99;
  EXPECT_FALSE(Initialize(&inst, Echo, kCbfFailPokes | kCbfFailExecutes));
  EXPECT_EQ(inst, 0u);
  EXPECT_FALSE(Uninitialize(inst));
}

// An instance on the bus for each test.
class DdeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
    ASSERT_TRUE(Initialize(&inst, Echo, 0));
  }
  // Runs even after a failed assertion, so no instance keeps the bus name into the next test.
  void TearDown() override { Uninitialize(inst); }
  Instance inst = 0;
};

TEST_F(DdeLayerTest, OneOwnerPerServiceUntilItUnregisters) {
  Instance& a = inst;
  Instance b = 0;
  ASSERT_TRUE(Initialize(&b, Echo, 0));
  const Hsz sa = CreateStringHandle(a, "tk"), ta = CreateStringHandle(a, "para1");
  const Hsz sb = CreateStringHandle(b, "tk"), tb = CreateStringHandle(b, "para1");
  // Instance a takes the service name; b's registration of the same name is refused while a holds
  // it.
  EXPECT_TRUE(NameService(a, sa, {ta}, kDnsRegister));
  EXPECT_FALSE(NameService(b, sb, {tb}, kDnsRegister));
  EXPECT_FALSE(PostAdvise(b, tb, sb)) << "a server without its name publishes nothing";
  // Unregistering with an empty service handle releases what a registered.
  EXPECT_TRUE(NameService(a, Hsz{}, {}, kDnsUnregister));
  EXPECT_TRUE(NameService(b, sb, {tb}, kDnsRegister));
  // Ending instance b gives its name back without an explicit unregister.
  EXPECT_TRUE(Uninitialize(b));
  // Closing the instance gave the name back.
  EXPECT_TRUE(NameService(a, sa, {ta}, kDnsRegister));
}

TEST_F(DdeLayerTest, StringHandlesAreSharedAndCounted) {
  const Hsz a = CreateStringHandle(inst, "p1");
  const Hsz b = CreateStringHandle(inst, "p1");
  EXPECT_TRUE(a);
  // Creating the same string twice yields the same handle and counts two references. After the
  // first free, the string is still readable through b. After the second free it is gone, and a
  // third free fails.
  EXPECT_EQ(a, b);
  EXPECT_NE(CreateStringHandle(inst, "P1"), a) << "names are case-sensitive on the bus";
  EXPECT_TRUE(FreeStringHandle(inst, a));
  EXPECT_EQ(QueryString(inst, b), "p1");
  EXPECT_TRUE(FreeStringHandle(inst, b));
  EXPECT_EQ(QueryString(inst, b), "");
  EXPECT_FALSE(FreeStringHandle(inst, b));
}

TEST_F(DdeLayerTest, TopicsMustBeObjectPathElements) {
  const Hsz service = CreateStringHandle(inst, "tk");
  // D-Bus object path elements allow only letters, digits and underscores and may not be empty. So
  // "para/1" and "" are refused and "para_1" is accepted.
  EXPECT_FALSE(NameService(inst, service, {CreateStringHandle(inst, "para/1")}, kDnsRegister));
  EXPECT_FALSE(NameService(inst, service, {CreateStringHandle(inst, "")}, kDnsRegister));
  EXPECT_TRUE(NameService(inst, service, {CreateStringHandle(inst, "para_1")}, kDnsRegister));
}

}  // namespace
