// How the three-phase panel meters' pages look after a poll or a write, in
// either language, as images when MH_RENDER_DIR names a folder.

#include "controls/pluginfolder.h"
#include "instsim/panelmeter.h"
#include "pages/modbus/km2103.h"
#include "pages/modbus/km2103s.h"
#include "pages/modbus/modbusids.h"
#include "platform/text/text.h"
#include "tests/support/pages/pagehost.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pagetest::Host;
using namespace modbusid;

// Renders the three-phase km2103 poll page and the km2103s settings page against a simulated
// Modbus line, built from PanelMeterFunctions, with one panel meter at address 1. Each poll case
// resets the state for its model and language, writes the descriptor tk7.plg into the plug-in
// folder, builds the page from its template number, clicks OK and waits for OK to be enabled again
// before checking the status pane. Keep grabs the host and saves the image only when MH_RENDER_DIR
// is set, so the pane text is what the tests assert. Both tests swap CEditEx's beep for a no-op
// first and clear it at the end.
class PanelLine3 : public instsim::ModbusProtocol {
 public:
  PanelLine3() : ModbusProtocol(instsim::PanelMeterFunctions()) {}
};

// Always expects a non-null grab. The PNG is written only when MH_RENDER_DIR is set: a folder
// /tmp/out and the name km2103_174_en give /tmp/out/km2103_174_en.png.
void Keep(Host& host, const char* name) {
  const QPixmap image = host.grab();
  EXPECT_FALSE(image.isNull());
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    image.save(QString::fromLatin1(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

struct LookCase {
  const char* name;
  const char* model;
  int templ;
  bool english;
};

class Poll3Look : public ::testing::TestWithParam<LookCase> {};

TEST_P(Poll3Look, PollFillsTheTickedValues) {
  const LookCase& c = GetParam();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QString::fromUtf8(c.model), 2, c.english);
  pagetest::Language language(c.english);
  pagetest::LineOf<PanelLine3> line;
  ASSERT_TRUE(line.started);
  instsim::ThreePhaseReadings r;
  r.ub = 12345.6f;
  // Only ub and limitObject are set; the other readings keep the values ThreePhaseReadings starts
  // with.
  r.limitObject = 0x800;
  instsim::AddThreePhasePanel(line.proto, 1, r);
  const QString folder = QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
  QDir().mkpath(folder);
  // Written on every case, whatever its model; Truncate replaces the copy the previous case left.
  QFile plg(folder + QStringLiteral("/tk7.plg"));
  ASSERT_TRUE(plg.open(QIODevice::WriteOnly | QIODevice::Truncate));
  plg.write(plat::text::ToCp936(
      QStringLiteral("<plg><para><tk0><pmpt>新型三相表</pmpt><left>0</left><top>4</top></tk0>"
                     "<tk1><pmpt>线制：</pmpt><left>40</left><top>70</top></tk1>"
                     "<tk6><pmpt>A相电压：</pmpt><left>40</left><top>110</top></tk6>"
                     "<tk9><pmpt>B相电压：</pmpt><left>40</left><top>150</top></tk9>"
                     "<tk12><pmpt>C相电压：</pmpt><left>40</left><top>190</top></tk12>"
                     "<tk15><pmpt>总有功：</pmpt><left>420</left><top>70</top></tk15>"
                     "<tk21><pmpt>极限对象：</pmpt><left>420</left><top>110</top></tk21></para></plg>")));
  plg.close();
  Host host;
  host.resize(920, 620);
  g_appState.m_strModel = QString::fromUtf8(c.model);
  auto page = pagetest::MakePage<km2103>(host, c.templ);
  page->setGeometry(host.holder->rect());
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  // OK being enabled again marks the end of the poll. A timeout fails the case before the pane is
  // read.
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host.Pane(), c.english ? QStringLiteral("Info:call 1:success!") : QStringLiteral("信息: 召测1号表：成功!"));
  Keep(host, c.name);
  // The page is destroyed while the no-op beep is still set; the beep is cleared only afterwards.
  page.reset();
  CEditEx::SetBeep({});
}

// The name generator turns each case's name into its test suffix, so the names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Templates, Poll3Look,
                         ::testing::Values(LookCase{"km2103_174_chn", "KM4133", 174, false},
                                           LookCase{"km2103_174_en", "KM4133", 174, true},
                                           LookCase{"km2103_plugin_chn", "tk37", 219, false},
                                           LookCase{"km2103_plugin_en", "tk37", 219, true},
                                           LookCase{"km2103_226_chn", "KMD733_Modbus", 226, false},
                                           LookCase{"km2103_217_en", "KM6130", 217, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Set3Look : public ::testing::TestWithParam<bool> {};

TEST_P(Set3Look, SettingsPageAfterAWrite) {
  const bool english = GetParam();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QStringLiteral("KM6133"), 2, english);
  pagetest::Language language(english);
  pagetest::LineOf<PanelLine3> line;
  ASSERT_TRUE(line.started);
  instsim::AddThreePhasePanel(line.proto, 1);
  Host host;
  auto page = pagetest::MakePage<km2103s>(host, 1220);
  page->CheckDlgButton(IDC_CHECK0, 1);
  page->CheckDlgButton(IDC_CHECK7, 1);
  // Ticks items 0 and 7 and picks entry 10 of the limit list before OK sends the write to meter 1.
  page->DlgItem<QComboBox>(modbusid::set3::IDC_LIMIT_VALUE)->setCurrentIndex(10);
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host.Pane(), english ? QStringLiteral("Info: set 1--success!") : QStringLiteral("信息: 设置1号表：成功!"));
  Keep(host, english ? "km2103s_1220_en" : "km2103s_1220_chn");
  page.reset();
  CEditEx::SetBeep({});
}

INSTANTIATE_TEST_SUITE_P(Languages, Set3Look, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Chinese"; });

}  // namespace
