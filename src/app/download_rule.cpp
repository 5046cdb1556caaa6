#include "app/download_rule.hpp"

#include <algorithm>

#include "app/page_boundary.hpp"

namespace mirvo {
namespace {

// Enough for every frame of a busy page; a frame that navigates without end
// pushes out only its own older entries, never the one it is downloading.
constexpr std::size_t kept_frame_navigations = 256;
constexpr std::size_t kept_service_reports = 16;

void remember(std::deque<std::string>& addresses, std::string address, std::size_t kept) {
  addresses.push_back(std::move(address));
  if (addresses.size() > kept) addresses.pop_front();
}

// Takes `address` out of `addresses`: true when it was there.
bool take(std::deque<std::string>& addresses, const std::string& address) {
  const auto found = std::ranges::find(addresses, address);
  if (found == addresses.end()) return false;
  addresses.erase(found);
  return true;
}

}  // namespace

bool DownloadRule::service_started(const std::string& initiator) const {
  // Over plain http anyone on the network could answer for the host.
  return service_.is_secure() && service_.matches(initiator);
}

void DownloadRule::pair_menu(Clock::time_point now) {
  if (!menu_target_ || !menu_shown_) return;
  const auto apart = menu_target_->at > *menu_shown_ ? menu_target_->at - *menu_shown_
                                                     : *menu_shown_ - menu_target_->at;
  if (apart <= menu_pairing) menu_allowance_ = MenuTarget{std::move(menu_target_->address), now};
  menu_target_.reset();
  menu_shown_.reset();
}

void DownloadRule::note(const shell::DownloadClue& clue, Clock::time_point now) {
  switch (clue.kind) {
    case shell::DownloadClueKind::page_started:
      if (speaks_for_service(clue.requester, service_)) remember(service_reports_, clue.address, kept_service_reports);
      return;
    case shell::DownloadClueKind::frame_navigation:
      remember(frame_navigations_, clue.address, kept_frame_navigations);
      return;
    case shell::DownloadClueKind::menu_target:
      // A new menu closes the one before, and its allowance with it. A menu
      // over a frame of another site, or over nothing to save, allows nothing.
      menu_allowance_.reset();
      if (clue.address.empty() || !speaks_for_service(clue.requester, service_)) {
        menu_target_.reset();
        return;
      }
      menu_target_ = MenuTarget{clue.address, now};
      pair_menu(now);
      return;
    case shell::DownloadClueKind::menu_shown:
      menu_shown_ = now;
      pair_menu(now);
      return;
    case shell::DownloadClueKind::menu_closed:
      if (!speaks_for_service(clue.requester, service_)) return;
      menu_target_.reset();
      menu_shown_.reset();
      menu_allowance_.reset();
      return;
    case shell::DownloadClueKind::menu_chosen:
      // The backend's own menu entry: the user's choice itself.
      menu_allowance_ = MenuTarget{clue.address, now};
      return;
  }
}

shell::DownloadAnswer DownloadRule::decide(const shell::DownloadStart& download, Clock::time_point now) {
  using shell::DownloadAnswer;
  if (download.frame == shell::FrameKind::child) return DownloadAnswer::refuse;
  if (take(frame_navigations_, download.address)) return DownloadAnswer::refuse;
  if (menu_allowance_ && now - menu_allowance_->at > menu_allowance_lifetime) menu_allowance_.reset();
  // Saving a link or an image is the user's own choice, whatever site it is
  // on; the user also picks where it goes.
  if (menu_allowance_ && menu_allowance_->address == download.address) {
    menu_allowance_.reset();
    return DownloadAnswer::ask_where;
  }
  // An engine that names the starting document (the Referer) is believed
  // over any report: another site's download of the same address is not the
  // service's because the service once linked to it.
  if (!download.initiator.empty())
    return service_started(download.initiator) ? DownloadAnswer::save : DownloadAnswer::refuse;
  if (take(service_reports_, download.address)) return DownloadAnswer::save;
  // A blob: address names the origin of the document that made it, and only
  // the service's documents can make one of its origin.
  const auto address = url::parse(download.address);
  if (address && service_.is_secure() && service_.owns_blob(*address)) return DownloadAnswer::save;
  return DownloadAnswer::refuse;
}

}  // namespace mirvo
