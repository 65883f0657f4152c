/*
 * Checks that MessageBox passes its caption and type to the recording responder and returns that
 * responder's answer. A missing caption becomes the application name, and an empty caption stays
 * empty.
 */
#include "platform/window/msgbox.h"

#include "tests/support/common/boxrecorder.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::win;

TEST(MessageBox, ResponderSeesCaptionTextAndTypeAndAnswers) {
  testsupport::BoxRecorder boxes;
  SetAppName("meterhost");
  boxes.Answer(kIdCancel);
  EXPECT_EQ(MessageBox(nullptr, "通讯中，请停止通讯再选择！", std::nullopt, kBoxOkCancel | kBoxDefaultButton2),
            kIdCancel);
  EXPECT_EQ(MessageBox(nullptr, "saved", QString(), kBoxOk), kIdOk);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[0].caption, "meterhost") << "no caption given: the application's name";
  EXPECT_EQ(boxes.calls[0].type, kBoxOkCancel | kBoxDefaultButton2);
  EXPECT_EQ(boxes.calls[1].caption, "") << "an empty caption stays empty";
  // The name is cleared so later tests don't see it.
  SetAppName({});
}

}  // namespace
