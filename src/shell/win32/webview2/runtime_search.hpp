// The portable half of finding an installed WebView2 runtime: version texts,
// the release channels and the order in which they are searched. Header-only
// and free of Windows types, so that it is unit-tested on any platform.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::webview2 {

// A four-part runtime version such as 145.0.3800.47.
struct RuntimeVersion {
  std::array<std::uint32_t, 4> parts{};
  auto operator<=>(const RuntimeVersion&) const = default;
};

// The oldest runtime that the loader accepts.
inline constexpr RuntimeVersion minimum_runtime_version{{86, 0, 616, 0}};

// Exactly four dot-separated decimal numbers; anything else is no version.
inline std::optional<RuntimeVersion> parse_runtime_version(std::string_view text) {
  RuntimeVersion version;
  std::size_t part = 0;
  std::size_t digits = 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + std::uint64_t(c - '0');
      if (++digits > 9) return std::nullopt;
    } else if (c == '.' && digits > 0 && part < 3) {
      version.parts[part++] = std::uint32_t(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (part != 3 || digits == 0) return std::nullopt;
  version.parts[3] = std::uint32_t(value);
  return version;
}

inline std::string to_string(const RuntimeVersion& version) {
  std::string text;
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    if (i) text += '.';
    text += std::to_string(version.parts[i]);
  }
  return text;
}

// An installed runtime registers its versioned folder
// (...\EdgeWebView\Application\<version>); the last component is the version.
inline std::optional<RuntimeVersion> version_of_runtime_folder(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  const auto slash = folder.find_last_of("\\/");
  return parse_runtime_version(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

// Most stable first; the values are the numbers that WEBVIEW2_RELEASE_CHANNELS uses.
enum class ReleaseChannel { stable = 0, beta = 1, dev = 2, canary = 3 };

inline constexpr std::array<ReleaseChannel, 4> all_release_channels{
    ReleaseChannel::stable, ReleaseChannel::beta, ReleaseChannel::dev, ReleaseChannel::canary};

inline constexpr std::uint32_t channel_bit(ReleaseChannel channel) { return 1u << unsigned(channel); }
inline constexpr std::uint32_t every_channel = 0xF;

// The EdgeUpdate application id under which each channel registers.
inline constexpr std::string_view channel_guid(ReleaseChannel channel) {
  switch (channel) {
    case ReleaseChannel::stable: return "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    case ReleaseChannel::beta: return "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
    case ReleaseChannel::dev: return "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
    case ReleaseChannel::canary: return "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
  }
  return {};
}

// Appended to the version text of a preview channel ("... beta").
inline constexpr std::string_view channel_suffix(ReleaseChannel channel) {
  switch (channel) {
    case ReleaseChannel::stable: return "";
    case ReleaseChannel::beta: return " beta";
    case ReleaseChannel::dev: return " dev";
    case ReleaseChannel::canary: return " canary";
  }
  return {};
}

inline std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "0,2" style lists of channel numbers. An entry that is not one of 0 to 3
// counts as the stable channel.
inline std::uint32_t parse_release_channels(std::string_view text) {
  std::uint32_t mask = 0;
  while (true) {
    const auto comma = text.find(',');
    const auto entry = trim(text.substr(0, comma));
    const bool known = entry.size() == 1 && entry[0] >= '0' && entry[0] <= '3';
    mask |= known ? channel_bit(ReleaseChannel(entry[0] - '0')) : channel_bit(ReleaseChannel::stable);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return mask;
}

// The overrides that shape the search, as texts read from the environment or
// the policies; absent when neither sets them.
struct ChannelOverrides {
  std::optional<std::string> release_channels;
  std::optional<std::string> channel_search_kind;
  // The older form of the search kind, read only when no search kind is set.
  std::optional<std::string> release_channel_preference;
};

// The channels to try, in order: most stable first unless an override asks
// for the least stable first, restricted to the channels an override allows.
inline std::vector<ReleaseChannel> channel_search_order(const ChannelOverrides& overrides) {
  const std::uint32_t allowed =
      overrides.release_channels ? parse_release_channels(*overrides.release_channels) : every_channel;
  bool least_stable_first = false;
  if (overrides.channel_search_kind)
    least_stable_first = trim(*overrides.channel_search_kind) == "1";
  else if (overrides.release_channel_preference)
    least_stable_first = trim(*overrides.release_channel_preference) == "1";

  std::vector<ReleaseChannel> order;
  for (auto channel : all_release_channels)
    if (allowed & channel_bit(channel)) order.push_back(channel);
  if (least_stable_first) std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace mirvo::webview2
