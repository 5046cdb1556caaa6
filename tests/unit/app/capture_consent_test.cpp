/*
 * Checks how capture answers are kept in settings and how the question is worded. Camera and
 * microphone answers are stored and read back, screen answers are never stored, and the
 * device-label permission has no setting of its own but follows the stored answers. The question's
 * text names the devices asked for, while its title, detail and button labels stay the same in
 * every case.
 */
#include "app/capture_consent.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

using shell::PageCapability;
using testing::FakeSettings;

TEST(CaptureConsent, EachCaptureDeviceIsAnsweredOnceAndDeviceNamesFollowThem) {
  FakeSettings settings;
  for (auto capability : {PageCapability::camera, PageCapability::microphone, PageCapability::screen})
    EXPECT_EQ(remembered_answer(settings, capability), std::nullopt);
  // Before anything is stored, device labels read as refused rather than as not asked.
  EXPECT_EQ(remembered_answer(settings, PageCapability::device_labels), false);

  remember_answer(settings, PageCapability::microphone, true);
  remember_answer(settings, PageCapability::camera, false);
  // Screen capture is the desktop picker's to ask, every time.
  remember_answer(settings, PageCapability::screen, true);
  EXPECT_EQ(remembered_answer(settings, PageCapability::microphone), true);
  EXPECT_EQ(remembered_answer(settings, PageCapability::camera), false);
  EXPECT_EQ(remembered_answer(settings, PageCapability::screen), std::nullopt);
  // Device labels now read as allowed, with the microphone allowed and the camera denied.
  EXPECT_EQ(remembered_answer(settings, PageCapability::device_labels), true);
  // Two stored values: the screen answer wrote nothing.
  EXPECT_EQ(settings.values.size(), 2u);

  remember_answer(settings, PageCapability::microphone, false);
  // With the microphone denied as well, neither stored answer is a yes, so device labels read as
  // refused again.
  EXPECT_EQ(remembered_answer(settings, PageCapability::device_labels), false);
  // A value written by hand, or by a later version, counts as not asked.
  settings.values["camera-access"] = "sometimes";
  // Any stored text other than a recognised answer reads as no answer, so the user would be asked
  // again.
  EXPECT_EQ(remembered_answer(settings, PageCapability::camera), std::nullopt);
}

TEST(CaptureConsent, TheQuestionNamesWhatIsAsked) {
  struct Case {
    std::vector<PageCapability> asked;
    const char* text;
  };
  // With both devices asked, the text names the camera first, in the order given here.
  const Case cases[] = {
      {{PageCapability::microphone}, "Разрешить чату доступ к микрофону?"},
      {{PageCapability::camera}, "Разрешить чату доступ к камере?"},
      {{PageCapability::camera, PageCapability::microphone}, "Разрешить чату доступ к камере и микрофону?"},
  };
  for (const Case& c : cases) {
    const auto question = capture_question(c.asked);
    EXPECT_EQ(question.text, c.text);
    EXPECT_EQ(question.detail, "Mirvo запомнит ответ.");
    EXPECT_EQ(question.title, "Mirvo");
    EXPECT_EQ(question.allow, "Разрешить");
    EXPECT_EQ(question.deny, "Запретить");
  }
}

}  // namespace
}  // namespace mirvo
