/*
 * Shared fixtures for the dialog tests. PackTest loads a gallery resource pack, the Chinese one
 * unless a test asks for another, and makes it the resource module; it keeps every pack it loaded
 * so that TearDown frees them all and then clears the module. Page is a dialog whose message map
 * sends the notifications of the gallery controls to handlers that append (id, code) to seen in
 * order, count OK and Cancel, and can refuse a spin step. kPage and kModal are the template
 * numbers handed to Create and to the dialog constructor.
 */
#pragma once
// The gallery packs and a page class that records what reaches it.

#include "platform/dialog/dialog.h"
#include "platform/resources/resources.h"
#include "tests/support/paths/buildpath.h"

#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace gallery {

inline const QString kChinese = testsupport::InBuild(MH_TEST_PACK_DIR "/gallery.dll");
inline const QString kEnglish = testsupport::InBuild(MH_TEST_PACK_DIR "/gallery-en.dll");
inline constexpr int kPage = 300;
inline constexpr int kModal = 301;

// Makes one gallery pack the resource module for the life of a test.
class PackTest : public ::testing::Test {
 protected:
  // The pack goes into packs_ before it becomes the module, so TearDown also frees a pack that a
  // later call replaced. The ASSERT_TRUE only leaves UsePack, so a failed load must not go on to
  // be stored or set.
  void UsePack(const QString& file) {
    plat::res::Module m = plat::res::LoadPack(file);
    ASSERT_TRUE(m) << file.toStdString();
    packs_.push_back(m);
    plat::res::SetResourceModule(m);
  }
  void SetUp() override { UsePack(kChinese); }
  void TearDown() override {
    for (auto m : packs_) plat::res::FreePack(m);
    // Clearing the module means the next test starts with no pack set until its own SetUp loads
    // one.
    plat::res::SetResourceModule({});
  }
  std::vector<plat::res::Module> packs_;
};

class Page : public plat::dlg::Dialog {
 public:
  using Dialog::Dialog;
  using Dialog::keyPressEvent;

  std::vector<std::pair<int, int>> seen;  // (id, code) in order
  int ok = 0;
  int cancel = 0;
  bool veto = false;
  QString buddyAtNotice;  // the buddy's text while the step notice runs
  int noticePos = 0;
  int noticeDelta = 0;
  bool initCalled = false;

 protected:
  const plat::dlg::MessageMap& GetMessageMap() const override {
    using M = plat::dlg::Map<Page>;
    using namespace plat::dlg;
    // Built once on first use and shared by every Page. ClickedRange sends any click from 1201 to
    // 1205 to OnRadio with the clicked id.
    static const MessageMap map{
        M::DeltaPos(1012, &Page::OnDeltaposAddrSpin),       M::Notify(kBnClicked, 1004, &Page::Record),
        M::ClickedRange(1201, 1205, &Page::OnRadio),        M::Notify(kEnChange, 1002, &Page::Record),
        M::Notify(kCbnSelChange, 1003, &Page::Record),      M::Notify(kCbnSelEndOk, 1003, &Page::Record),
        M::Notify(kStnClicked, 1022, &Page::Record),        M::Notify(kLbnSelChange, 1020, &Page::Record),
        M::Notify(kNmReleasedCapture, 1163, &Page::Record), M::Clicked(4, &Page::OnSave),
    };
    return map;
  }
  bool OnInitDialog() override {
    initCalled = true;
    return Dialog::OnInitDialog();
  }
  void OnOK() override { ++ok; }
  void OnCancel() override { ++cancel; }

 private:
  void Record(plat::dlg::Notification& n) { seen.emplace_back(n.id, n.code); }
  void OnRadio(int id) { seen.emplace_back(id, plat::dlg::kBnClicked); }
  void OnSave() { seen.emplace_back(4, plat::dlg::kBnClicked); }
  // The buddy text is read while the notice runs, so a test can tell whether field 1002 already
  // shows the new value at that moment. result becomes 1 when veto is set and 0 otherwise, and the
  // test can then see whether the step was refused.
  void OnDeltaposAddrSpin(plat::dlg::Notification& n) {
    seen.emplace_back(n.id, n.code);
    buddyAtNotice = GetDlgItemText(1002);
    noticePos = n.pos;
    noticeDelta = n.delta;
    n.result = veto ? 1 : 0;
  }
};

}  // namespace gallery
