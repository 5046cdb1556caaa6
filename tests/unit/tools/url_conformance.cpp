// Runs the URL parser over JSON lines for comparison with expected results.
//
//   url-conformance < cases.jsonl
//     each line {"input": "...", "base": "..." or null} gives one line:
//     {"failure": true}, or the URL's href and API getters.
//   url-conformance --navigation SERVICE_URL < targets.txt
//     each line, a navigation target, gives "allow", "external <href>",
//     "refuse" (kept out and handed to no one) or "failure", as the main
//     window's navigation rule decides it.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/navigation.hpp"
#include "shell/url/url.hpp"

namespace {

using nlohmann::json;

json describe(const mirvo::url::Url& url) {
  return json{
      {"href", url.href()},         {"protocol", url.protocol()}, {"username", url.username},
      {"password", url.password},   {"host", url.host_and_port()}, {"hostname", url.hostname()},
      {"port", url.port_text()},    {"pathname", url.pathname()}, {"search", url.search()},
      {"hash", url.hash()},
  };
}

json run_case(const json& test) {
  const json failure = json{{"failure", true}};
  if (!test.is_object() || !test.contains("input") || !test["input"].is_string()) return failure;
  std::optional<mirvo::url::Url> base;
  if (test.contains("base") && test["base"].is_string()) {
    auto parsed = mirvo::url::parse(test["base"].get<std::string>());
    if (!parsed) return failure;
    base = std::move(*parsed);
  }
  auto url = mirvo::url::parse(test["input"].get<std::string>(), base ? &*base : nullptr);
  if (!url) return failure;
  return describe(*url);
}

int run_conformance() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    json test = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (test.is_discarded()) {
      std::cerr << "url-conformance: not a JSON line: " << line << "\n";
      return 2;
    }
    std::cout << run_case(test).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  }
  return 0;
}

int run_navigation(std::string_view service_url) {
  auto service = mirvo::url::parse(service_url);
  if (!service) {
    std::cerr << "url-conformance: SERVICE_URL does not parse: " << service.error().message << "\n";
    return 2;
  }
  const mirvo::ServiceOrigin origin(*service);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    auto target = mirvo::url::parse(line);
    if (!target) {
      std::cout << "failure\n";
      continue;
    }
    auto decision = mirvo::decide_navigation(*target, origin);
    if (decision.allow) {
      std::cout << "allow\n";
    } else if (decision.external_url.empty()) {
      std::cout << "refuse\n";
    } else {
      std::cout << "external " << decision.external_url << "\n";
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return run_conformance();
  if (argc == 3 && std::string_view(argv[1]) == "--navigation") return run_navigation(argv[2]);
  std::cerr << "usage: url-conformance [--navigation SERVICE_URL] < input\n";
  return 2;
}
