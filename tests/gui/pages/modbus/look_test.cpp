// How the panel meters' pages look: made from their templates in either
// language with the values of a poll shown, as images when MH_RENDER_DIR
// names a folder.

#include "controls/pluginfolder.h"
#include "instsim/panelmeter.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/km2102s.h"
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

// Renders the single-phase km2102 poll page for ten template and model cases, and the km2102s
// settings page in both languages. Each runs against a simulated Modbus line built from PanelLine,
// with one panel meter at address 1. Each poll case resets the state for its model, type and
// language, writes tk1.plg into the plug-in folder, builds the page from its template, clicks OK
// and waits for OK to be enabled again, then checks the status pane. Cases with cycle set also
// click the cycle button before the grab. Keep saves the grab as a PNG only when MH_RENDER_DIR
// names a folder.
class PanelLine : public instsim::ModbusProtocol {
 public:
  PanelLine() : ModbusProtocol(instsim::PanelMeterFunctions()) {}
};

void Keep(Host& host, const char* name) {
  const QPixmap image = host.grab();
  EXPECT_FALSE(image.isNull());
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    image.save(QString::fromLatin1(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// type is passed to ResetState beside the model. cycle defaults to false, so a case that lists
// five values never clicks the cycle button.
struct LookCase {
  const char* name;
  const char* model;
  int templ;
  int type;
  bool english;
  bool cycle = false;
};

class PanelPollLook : public ::testing::TestWithParam<LookCase> {
 protected:
  // The beep is set in SetUp and cleared in TearDown, so it is cleared even when an ASSERT ends
  // the test early.
  void SetUp() override {
    CEditEx::SetBeep([] {});
  }
  void TearDown() override { CEditEx::SetBeep({}); }
};

TEST_P(PanelPollLook, PollFillsTheTickedValues) {
  const LookCase& c = GetParam();
  pagetest::ResetState(QString::fromUtf8(c.model), c.type, c.english);
  pagetest::Language language(c.english);
  pagetest::LineOf<PanelLine> line;
  ASSERT_TRUE(line.started);
  instsim::PanelReadings r;
  r.u = 231.4f;
  r.energy = 1234.5f;
  // Meter 1 answers with u = 231.4 and energy = 1234.5; the other readings keep their
  // PanelReadings values.
  instsim::AddSinglePhasePanel(line.proto, 1, r);
  // The plug-in meter of the first case describes its own layout.
  const QString folder = QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
  QDir().mkpath(folder);
  // The plug-in cases use the key tk11, and the number after its first digit names this file.
  QFile plg(folder + QStringLiteral("/tk1.plg"));
  ASSERT_TRUE(plg.open(QIODevice::WriteOnly | QIODevice::Truncate));
  plg.write(plat::text::ToCp936(
      QStringLiteral("<plg><para><tk0><pmpt>新型电压表</pmpt><left>0</left><top>4</top></tk0>"
                     "<tk1><pmpt>电压：</pmpt><left>40</left><top>70</top></tk1>"
                     "<tk2><pmpt>电流：</pmpt><left>40</left><top>110</top></tk2>"
                     "<tk5><pmpt>频率：</pmpt><left>40</left><top>150</top></tk5>"
                     "<tk11><pmpt>上限：</pmpt><left>420</left><top>70</top></tk11>"
                     "<tk12><pmpt>下限：</pmpt><left>420</left><top>110</top></tk12>"
                     "<tk15><pmpt>电能：</pmpt><left>420</left><top>150</top></tk15></para></plg>")));
  plg.close();
  Host host;
  host.resize(920, 620);
  g_appState.m_strModel = QString::fromUtf8(c.model);
  auto page = pagetest::MakePage<km2102>(host, c.templ);
  page->setGeometry(host.holder->rect());
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host.Pane(), c.english ? QStringLiteral("Info:call 1:success!") : QStringLiteral("信息: 召测1号表：成功!"));
  // The button is clicked only after the poll succeeded, so the grab shows the page with cycling
  // switched on. Nothing is asserted about the cycle itself.
  if (c.cycle) {
    ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  }
  Keep(host, c.name);
  page.reset();
}

// Covers templates 173, 1210, 171, 165, 220 and 227 with their models and types. The 1210_en and
// 173_chn cases also turn cycling on.
INSTANTIATE_TEST_SUITE_P(Templates, PanelPollLook,
                         ::testing::Values(LookCase{"km2102_plugin_chn", "tk11", 173, 0, false},
                                           LookCase{"km2102_plugin_en", "tk11", 173, 0, true},
                                           LookCase{"km2102_1210_chn", "电压表", 1210, 1, false},
                                           LookCase{"km2102_1210_en", "Voltage Meter", 1210, 1, true, true},
                                           LookCase{"km2102_173_chn", "KM4115", 173, 2, false, true},
                                           LookCase{"km2102_173_en", "KM4115", 173, 2, true},
                                           LookCase{"km2102_171_chn", "VU3113", 171, 2, false},
                                           LookCase{"km2102_165_en", "Power Meter", 165, 3, true},
                                           LookCase{"km2102_220_chn", "632X", 220, 0, false},
                                           LookCase{"km2102_227_en", "KMD714_Modbus", 227, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class PanelSetLook : public ::testing::TestWithParam<bool> {};

TEST_P(PanelSetLook, SettingsPageAfterAWrite) {
  const bool english = GetParam();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QStringLiteral("KM4115"), 2, english);
  pagetest::Language language(english);
  pagetest::LineOf<PanelLine> line;
  ASSERT_TRUE(line.started);
  instsim::AddSinglePhasePanel(line.proto, 1);
  Host host;
  auto page = pagetest::MakePage<km2102s>(host, 1212);
  page->CheckDlgButton(IDC_CHECK0, 1);
  page->CheckDlgButton(IDC_CHECK2, 1);
  // Ticks items 0 and 2, types 5 into the PT field and picks entry 1 of the energy list before OK
  // sends the write.
  pagetest::Type(*page, IDC_PT_VALUE, QStringLiteral("5"));
  page->DlgItem<QComboBox>(IDC_ENERGY_VALUE)->setCurrentIndex(1);
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host.Pane(), english ? QStringLiteral("Info: set 1--success!") : QStringLiteral("信息: 设置1号表：成功!"));
  Keep(host, english ? "km2102s_1212_en" : "km2102s_1212_chn");
  page.reset();
  CEditEx::SetBeep({});
}

// Parameter false runs the page in Chinese and is named Chinese; true runs it in English.
INSTANTIATE_TEST_SUITE_P(Languages, PanelSetLook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Chinese"; });

}  // namespace
