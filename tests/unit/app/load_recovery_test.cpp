#include "app/load_recovery.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/page_recovery.hpp"

namespace mirvo {
namespace {

using namespace std::chrono_literals;
using shell::LoadFailure;
using shell::PageEvent;
using shell::PageEventKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char service[] = "https://chat.example/#chat";

PageEvent failed(LoadFailure failure, std::string address = "https://chat.example/#chat/42") {
  return {.kind = PageEventKind::load_failed, .address = std::move(address), .failure = failure};
}

PageEvent loaded(int status, std::string address = "https://chat.example/#chat/42") {
  return {.kind = PageEventKind::loaded, .address = std::move(address), .http_status = status};
}

TEST(IsRetried, OnlyPassingTroubleIsTriedAgain) {
  struct Case {
    PageEvent event;
    bool retried;
  };
  const Case cases[] = {
      {failed(LoadFailure::network), true},
      {loaded(502), true},
      {loaded(503), true},
      {loaded(504), true},
      {failed(LoadFailure::certificate), false},
      {failed(LoadFailure::cancelled), false},
      {failed(LoadFailure::refused), false},
      {failed(LoadFailure::other), false},
      {loaded(200), false},
      {loaded(0), false},
      {loaded(404), false},
      {loaded(500), false},
      {loaded(501), false},
      {loaded(505), false},
      {{.kind = PageEventKind::content_gone}, false},
      {{.kind = PageEventKind::unresponsive}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_retried(c.event), c.retried)
        << "kind " << static_cast<int>(c.event.kind) << " status " << c.event.http_status << " failure "
        << static_cast<int>(c.event.failure);
}

TEST(RetrySchedule, DoublesFromTwoSecondsUpToAMinuteAndStartsOverAfterReset) {
  RetrySchedule schedule([] { return 0.0; });
  std::vector<long long> waits;
  for (int i = 0; i < 8; ++i) waits.push_back(schedule.next_wait().count());
  EXPECT_THAT(waits, ElementsAre(2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000));
  schedule.reset();
  EXPECT_EQ(schedule.next_wait(), 2000ms);
}

TEST(RetrySchedule, JitterLengthensEachWaitByAtMostATenth) {
  double next = 0.5;
  RetrySchedule schedule([&] { return next; });
  EXPECT_EQ(schedule.next_wait(), 2100ms);
  next = 0.999999;
  EXPECT_EQ(schedule.next_wait(), 4399ms);
  next = 7.0;  // a source out of range is held to the tenth
  EXPECT_EQ(schedule.next_wait(), 8800ms);
}

// The recovery with recorded actions, a clock the test moves and no jitter.
struct Recovering : ::testing::Test {
  std::vector<std::string> log;
  RecoveryClock::time_point clock{};
  PageRecovery recovery{service,
                        RecoveryActions{
                            .load = [this](const std::string& a) { log.push_back("load " + a); },
                            .show_offline_page = [this](const std::string& a) { log.push_back("offline " + a); },
                            .arm_timer = [this](std::chrono::milliseconds d) {
                              log.push_back("arm " + std::to_string(d.count()));
                            },
                            .cancel_timer = [this] { log.push_back("cancel"); },
                            .now = [this] { return clock; },
                        },
                        [] { return 0.0; }};

  std::vector<std::string> take() { return std::exchange(log, {}); }
};

TEST_F(Recovering, RetriesTheLastServiceAddressOnTheScheduleUntilThePageArrives) {
  recovery.on_page_event(loaded(200));
  recovery.on_page_event(failed(LoadFailure::network));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/42", "arm 2000"));
  recovery.on_timer();
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/42"));
  recovery.on_page_event(failed(LoadFailure::network));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/42", "arm 4000"));
  recovery.on_timer();
  recovery.on_page_event(loaded(503));
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/42", "offline https://chat.example/#chat/42",
                                  "arm 8000"));
  recovery.on_timer();
  recovery.on_page_event(loaded(200));
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/42", "cancel"));
  EXPECT_FALSE(recovery.pending());
  // The next trouble starts from the first wait again.
  recovery.on_page_event(failed(LoadFailure::network));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/42", "arm 2000"));
}

TEST_F(Recovering, TriesAtOnceOnRequestOnlyWhileATryIsDue) {
  recovery.on_page_event(loaded(200));
  recovery.retry_now();
  recovery.on_timer();
  EXPECT_THAT(take(), IsEmpty());
  recovery.on_page_event(failed(LoadFailure::network));
  take();
  recovery.retry_now();
  EXPECT_THAT(take(), ElementsAre("cancel", "load https://chat.example/#chat/42"));
  // While that try loads, more good news (the network monitor reports twice
  // per change) does not start it over; if the try fails, the next goes at
  // once instead of after the wait.
  recovery.retry_now();
  recovery.retry_now();
  EXPECT_THAT(take(), IsEmpty());
  recovery.on_page_event(failed(LoadFailure::network));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/42", "load https://chat.example/#chat/42"));
  recovery.on_page_event(failed(LoadFailure::network));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/42", "arm 4000"));
}

TEST_F(Recovering, LeavesRefusedCancelledCertificateAndAnsweredLoadsAlone) {
  for (auto event : {failed(LoadFailure::refused), failed(LoadFailure::cancelled), failed(LoadFailure::certificate),
                     failed(LoadFailure::other), loaded(404), loaded(200)})
    recovery.on_page_event(event);
  recovery.retry_now();
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(Recovering, ACancelledTryKeepsWaitingButACertificateErrorEndsIt) {
  recovery.on_page_event(failed(LoadFailure::network));
  recovery.on_page_event(failed(LoadFailure::cancelled));
  EXPECT_TRUE(recovery.pending());
  take();
  recovery.on_page_event(failed(LoadFailure::certificate));
  EXPECT_THAT(take(), ElementsAre("cancel"));
  EXPECT_FALSE(recovery.pending());
}

TEST_F(Recovering, ReloadsTheServiceAfterItsProcessDiesThenWaitsWhenItKeepsDying) {
  const PageEvent gone{.kind = PageEventKind::content_gone, .address = "https://chat.example/#chat/42"};
  for (int i = 0; i < 3; ++i) {
    recovery.on_page_event(gone);
    clock += 5s;
  }
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat", "load https://chat.example/#chat",
                                  "load https://chat.example/#chat"));
  recovery.on_page_event(gone);
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat", "arm 2000"));
  recovery.on_timer();
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat"));
  // A minute after the first reload, a death reloads again at once.
  clock += 60s;
  recovery.on_page_event(gone);
  EXPECT_THAT(take(), ElementsAre("cancel", "load https://chat.example/#chat"));
}

TEST_F(Recovering, ReloadsAHangingPageOncePerHang) {
  const PageEvent hang{.kind = PageEventKind::unresponsive, .address = "https://chat.example/#chat/42"};
  for (int i = 0; i < 4; ++i) {
    recovery.on_page_event(hang);
    clock += 5s;
  }
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/42"));
  recovery.on_page_event(loaded(200));
  recovery.on_page_event(hang);
  recovery.on_page_event(hang);
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/42"));
}

TEST_F(Recovering, AReloadAfterAFailedLoadLoadsTheServiceAgain) {
  const auto reload = [this] { recovery.reload([this] { log.push_back("reload"); }); };
  reload();  // nothing loaded yet: the document on screen is reloaded
  recovery.on_page_event(loaded(200));
  reload();
  EXPECT_THAT(take(), ElementsAre("reload", "reload"));
  // On the local page, waiting for the next try: the try goes now, to the service.
  recovery.on_page_event(failed(LoadFailure::network));
  take();
  reload();
  EXPECT_THAT(take(), ElementsAre("cancel", "load https://chat.example/#chat"));
  EXPECT_FALSE(recovery.pending());
  // After a failure that is not retried, too; a replaced load says nothing.
  recovery.on_page_event(failed(LoadFailure::certificate));
  recovery.on_page_event(failed(LoadFailure::cancelled));
  reload();
  recovery.on_page_event(loaded(200));
  reload();
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat", "reload"));
}

TEST_F(Recovering, LoadsOnlyTheServicesOwnAddresses) {
  // Before anything loaded, a failure anywhere brings back the start address.
  recovery.on_page_event(failed(LoadFailure::network, "https://chat.example:8443/drops"));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat", "arm 2000"));
  recovery.on_timer();
  recovery.on_page_event(loaded(200, "https://chat.example/#chat/7"));
  take();
  // Afterwards the last address of the service's origin that loaded: never
  // the other origin's, never one of the service's that did not load.
  for (const char* address : {"https://chat.example:8443/drops", "http://chat.example/", "https://chat.example/busy"}) {
    recovery.on_page_event(failed(LoadFailure::network, address));
    EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/7", "arm 2000")) << address;
    recovery.on_page_event(loaded(200, "https://chat.example/#chat/7"));
    take();
  }
  // A hang of another document reloads the service too.
  recovery.on_page_event({.kind = PageEventKind::unresponsive, .address = "about:blank"});
  EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/7"));
}

TEST_F(Recovering, ADocumentThatIsNotTheServicesIsReplacedAtOnceAndWhenTheUserAsks) {
  recovery.on_page_event(loaded(200, "https://chat.example/#chat/7"));
  recovery.on_page_event(loaded(200, "blob:https://chat.example/5e1c"));
  recovery.bring_back();
  EXPECT_THAT(take(), IsEmpty());
  for (const char* other : {"about:blank", "https://chat.example:8443/", "blob:https://other.example/1"}) {
    recovery.on_page_event(loaded(200, other));
    EXPECT_THAT(take(), ElementsAre("load https://chat.example/#chat/7")) << other;
  }
  // Past the reload limit the window waits on the schedule, showing the
  // local page; bringing the window forward tries at once.
  recovery.on_page_event(loaded(200, "foo:bar"));
  EXPECT_THAT(take(), ElementsAre("offline https://chat.example/#chat/7", "arm 2000"));
  recovery.bring_back();
  EXPECT_THAT(take(), ElementsAre("cancel", "load https://chat.example/#chat/7"));
  // Once the service is back, bringing the window forward loads nothing.
  recovery.on_page_event(loaded(200, "https://chat.example/#chat/7"));
  take();
  recovery.bring_back();
  EXPECT_THAT(take(), IsEmpty());
}

}  // namespace
}  // namespace mirvo
