/*
 * Tests the bridge between page scripts and the shell. make_key hex-encodes random bytes, and
 * page_script embeds that key into the script for one Transport. parse_request accepts only JSON
 * messages that carry the key and well-typed fields, and reply_message builds the JSON answer that
 * echoes the request id. Together they form a request and reply round trip guarded by the key.
 */
#include "shell/page_bridge.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace mirvo::shell::bridge {
namespace {

TEST(PageBridge, TheKeyIsEveryRandomByteInHex) {
  std::array<std::uint8_t, key_bytes> random{};
  // Byte i is i*17+15, giving 0x0f, 0x20, 0x31 and so on, so both digits and letters appear. The
  // expected text has 32 lower-case hex characters, two per byte, and byte 15 is 270, which wraps
  // to 0x0e.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 17 + 0x0F);
  EXPECT_EQ(make_key(random), "0f2031425364758697a8b9cadbecfd0e");
}

TEST(PageBridge, TheScriptSealsTheKeyForEachTransport) {
  for (Transport t : {Transport::webkit_reply, Transport::webview2_message}) {
    const std::string script = page_script("k3y", t);
    EXPECT_NE(script.find("'k3y'"), std::string::npos);
    // The @KEY@ placeholder must be fully replaced, and the key must appear single-quoted.
    EXPECT_EQ(script.find("@KEY@"), std::string::npos);
  }
  EXPECT_NE(page_script("k", Transport::webview2_message).find("__MIRVO_BRIDGE__"), std::string::npos);
  // WebKitGTK: the page's world gets the entry point and no key at all.
  EXPECT_NE(page_world_entry().find("__MIRVO_BRIDGE__"), std::string::npos);
  // Searching for "KEY" catches both the placeholder and any key-named text in the entry script.
  EXPECT_EQ(page_world_entry().find("KEY"), std::string::npos);
  // Each transport must post through its own channel.
  EXPECT_NE(page_script("k", Transport::webkit_reply).find("messageHandlers.mirvo"), std::string::npos);
  EXPECT_NE(page_script("k", Transport::webview2_message).find("chrome.webview"), std::string::npos);
}

TEST(PageBridge, OnlyWellFormedRequestsWithTheKeyPass) {
  // id holds the raw JSON text of the number ("7"), and args_json holds the source text of the
  // args value.
  const auto ok = parse_request(R"({"key":"K","id":7,"cmd":"plugin:opener|open_url","args":{"url":"https://a/"}})", "K");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->id, "7");
  EXPECT_EQ(ok->command, "plugin:opener|open_url");
  EXPECT_EQ(ok->args_json, R"({"url":"https://a/"})");
  // When args is absent, args_json defaults to "{}".
  EXPECT_EQ(parse_request(R"({"key":"K","id":1,"cmd":"x"})", "K")->args_json, "{}");

  // Dropped: a missing, wrong, empty or non-string key; a missing id or one given as a string; a
  // non-string cmd; a top-level array; text that is not JSON; empty text.
  for (const char* dropped : {
           R"({"id":1,"cmd":"x","args":{}})",
           R"({"key":"k","id":1,"cmd":"x"})",
           R"({"key":"","id":1,"cmd":"x"})",
           R"({"key":1,"id":1,"cmd":"x"})",
           R"({"key":"K","cmd":"x"})",
           R"({"key":"K","id":"1","cmd":"x"})",
           R"({"key":"K","id":1,"cmd":5})",
           R"(["K",1,"x"])",
           R"(not json)",
           "",
       }) {
    EXPECT_FALSE(parse_request(dropped, "K")) << dropped;
  }
}

TEST(PageBridge, TheSendingDocumentIsReadWhenTheMessageCarriesIt) {
  // document is optional. When present it must be an object with a string url and a boolean top,
  // which is read into top_level.
  EXPECT_FALSE(parse_request(R"({"key":"K","id":1,"cmd":"x"})", "K")->document);
  const auto top = parse_request(R"({"key":"K","id":1,"cmd":"x","document":{"url":"https://a/p","top":true}})", "K");
  ASSERT_TRUE(top && top->document);
  EXPECT_EQ(top->document->url, "https://a/p");
  EXPECT_TRUE(top->document->top_level);
  const auto frame = parse_request(R"({"key":"K","id":1,"cmd":"x","document":{"url":"https://b/","top":false}})", "K");
  ASSERT_TRUE(frame && frame->document);
  EXPECT_FALSE(frame->document->top_level);
  // A document field that is there but malformed drops the message.
  for (const char* dropped : {
           R"({"key":"K","id":1,"cmd":"x","document":"https://a/"})",
           R"({"key":"K","id":1,"cmd":"x","document":{"url":"https://a/"}})",
           R"({"key":"K","id":1,"cmd":"x","document":{"url":"https://a/","top":"true"}})",
           R"({"key":"K","id":1,"cmd":"x","document":{"url":7,"top":true}})",
       }) {
    EXPECT_FALSE(parse_request(dropped, "K")) << dropped;
  }
}

TEST(PageBridge, RepliesCarryTheValueOrTheErrorText) {
  // Surrounding whitespace in the value text is dropped. In every reply the keys come in
  // alphabetical order: error, id, ok, value.
  EXPECT_EQ(reply_message("3", std::string("null")), R"({"id":3,"ok":true,"value":null})");
  EXPECT_EQ(reply_message("4", std::string(R"( {"a":[1,2]} )")), R"({"id":4,"ok":true,"value":{"a":[1,2]}})");
  // A value that is not JSON never reaches the page as it is.
  EXPECT_EQ(reply_message("4", std::string(R"({"a":1}, "b")")), R"({"id":4,"ok":true,"value":null})");
  // The error text is quoted as a JSON string, so its embedded quotes become \".
  EXPECT_EQ(reply_message("5", std::unexpected(std::string("Command \"x\" not allowed by ACL"))),
            R"({"error":"Command \"x\" not allowed by ACL","id":5,"ok":false})");
  // Ill-formed UTF-8 in an error text is replaced, so the reply stays JSON.
  EXPECT_EQ(reply_message("6", std::unexpected(std::string("bad \xC3 byte"))),
            "{\"error\":\"bad \xEF\xBF\xBD byte\",\"id\":6,\"ok\":false}");
}

TEST(PageBridge, TheReplyEchoesTheIdAsThePageWroteIt) {
  // id 1.5e0 is kept as written, not normalised to 1.5, because id holds source text. args_json
  // loses the spaces around the array but keeps those inside it.
  const auto request = parse_request(R"({"key":"K","id":1.5e0,"cmd":"x","args": [1, {"b":2}] })", "K");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, "1.5e0");
  EXPECT_EQ(request->args_json, R"([1, {"b":2}])");
  EXPECT_EQ(reply_message(request->id, std::string("true")), R"({"id":1.5e0,"ok":true,"value":true})");
}

}  // namespace
}  // namespace mirvo::shell::bridge
