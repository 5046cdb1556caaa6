// The WebView2 transport's page script, run in a real JavaScript engine
// (JavaScriptCore, through its GLib API) under a double of window.chrome.webview
// whose postMessage and addEventListener are native, as the runtime's are.
// The script shares its world with the page there, so the page's code runs
// beside it with replaced built-ins, hunting for the key.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/page_bridge.hpp"

namespace mirvo::shell::bridge {
namespace {

using gtk::GCharPtr;
using gtk::GObjectPtr;

constexpr char key[] = "0123456789abcdef0123456789abcdef";

// Replaces every built-in that the bridge could call on its way to the host
// and notes what each replacement is handed: receivers, arguments, results,
// function sources and own properties two levels deep. Setters on
// Object.prototype note objects that get such fields assigned. hunt() puts
// everything back and returns the notes as one array of strings.
constexpr char hostile_page[] = R"js((() => {
  const seen = [], apply = Reflect.apply, construct = Reflect.construct, ownKeys = Reflect.ownKeys;
  const describe = Reflect.getOwnPropertyDescriptor, define = Reflect.defineProperty;
  const sourceOf = Function.prototype.toString;
  function note(value, depth) {
    try {
      if (typeof value === 'string') { seen[seen.length] = value; return; }
      if (typeof value === 'function') seen[seen.length] = apply(sourceOf, value, []);
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null || depth > 2) return;
      for (const name of ownKeys(value)) {
        if (typeof name === 'string') seen[seen.length] = name;
        const field = describe(value, name);
        if (field && 'value' in field) note(field.value, depth + 1);
      }
    } catch (e) {}
  }
  function noteAll(...values) { for (const v of values) note(v, 0); }
  const restore = [];
  function replace(owner, name, descriptor) {
    const original = describe(owner, name);
    restore[restore.length] = () => original ? define(owner, name, original) : delete owner[name];
    descriptor.configurable = true;
    define(owner, name, descriptor);
  }
  const spy = original => ({writable: true, value: function (...args) {
    noteAll(this, args);
    const result = new.target ? construct(original, args) : apply(original, this, args);
    noteAll(result);
    return result;
  }});
  replace(Object.prototype, 'toJSON', {writable: true, value: function () { noteAll(this); return this; }});
  for (const name of ['key', 'id', 'cmd', 'args', 'resolve', 'reject', 'message'])
    replace(Object.prototype, name, {set(value) {
      noteAll(this, value);
      define(this, name, {value, writable: true, enumerable: true, configurable: true});
    }});
  for (const [owner, names] of [
      [JSON, ['stringify', 'parse']], [Array.prototype, ['push', 'join', 'concat']],
      [Function.prototype, ['call', 'apply', 'bind']], [Map.prototype, ['set', 'get', 'delete']],
      [String.prototype, ['concat', 'replace', 'toString']],
      [Object, ['defineProperty', 'freeze', 'create', 'assign', 'keys']], [Promise.prototype, ['then']],
      [globalThis, ['String', 'Promise', 'Map', 'Error', 'TypeError']]])
    for (const name of names) replace(owner, name, spy(owner[name]));
  globalThis.hunt = () => { for (const undo of restore.reverse()) undo(); return seen; };
})();)js";

enum class Document { top_level, child_frame };

class WebView2Double {
 public:
  // A child frame's `top` is another window; document-creation scripts run
  // in both.
  explicit WebView2Double(Document document = Document::top_level) : context_(jsc_context_new()) {
    GObjectPtr<JSCValue> global(jsc_context_get_global_object(context_.get()));
    jsc_context_set_value(context_.get(), "window", global.get());
    GObjectPtr<JSCValue> other_window(jsc_value_new_object(context_.get(), nullptr, nullptr));
    jsc_context_set_value(context_.get(), "top",
                          document == Document::top_level ? global.get() : other_window.get());
    GObjectPtr<JSCValue> webview(jsc_value_new_object(context_.get(), nullptr, nullptr));
    add_function(webview.get(), "postMessage", G_CALLBACK(&WebView2Double::post));
    add_function(webview.get(), "addEventListener", G_CALLBACK(&WebView2Double::listen));
    GObjectPtr<JSCValue> chrome(jsc_value_new_object(context_.get(), nullptr, nullptr));
    jsc_value_object_set_property(chrome.get(), "webview", webview.get());
    jsc_context_set_value(context_.get(), "chrome", chrome.get());
  }

  GObjectPtr<JSCValue> run(const std::string& code) {
    GObjectPtr<JSCValue> value(jsc_context_evaluate(context_.get(), code.c_str(), -1));
    if (JSCException* exception = jsc_context_get_exception(context_.get())) {
      ADD_FAILURE() << jsc_exception_get_message(exception) << " in " << code.substr(0, 80);
      jsc_context_clear_exception(context_.get());
    }
    return value;
  }

  std::string text(const std::string& code) {
    GCharPtr text(jsc_value_to_string(run(code).get()));
    return text.get();
  }

  // Hands `data` to the listeners as the data of a message event.
  void deliver(const std::string& data) {
    GObjectPtr<JSCValue> event(jsc_value_new_object(context_.get(), nullptr, nullptr));
    GObjectPtr<JSCValue> text(jsc_value_new_string(context_.get(), data.c_str()));
    jsc_value_object_set_property(event.get(), "data", text.get());
    for (auto& listener : listeners_)
      GObjectPtr<JSCValue>(jsc_value_function_call(listener.get(), JSC_TYPE_VALUE, event.get(), G_TYPE_NONE));
  }

  std::vector<std::string> posted;

 private:
  void add_function(JSCValue* object, const char* name, GCallback callback) {
    GObjectPtr<JSCValue> function(jsc_value_new_function(context_.get(), name, callback, this, nullptr, G_TYPE_NONE,
                                                         2, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    jsc_value_object_set_property(object, name, function.get());
  }

  static void post(JSCValue* message, JSCValue*, WebView2Double* self) {
    GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : g_strdup("(not a string)"));
    self->posted.emplace_back(text.get());
  }

  static void listen(JSCValue* type, JSCValue* listener, WebView2Double* self) {
    GCharPtr name(jsc_value_to_string(type));
    if (std::string(name.get()) == "message" && jsc_value_is_function(listener))
      self->listeners_.push_back(gtk::retain(listener));
  }

  GObjectPtr<JSCContext> context_;
  std::vector<GObjectPtr<JSCValue>> listeners_;
};

TEST(WebView2PageScript, PageCodeThatReplacesBuiltInsNeverSeesTheKey) {
  WebView2Double webview;
  webview.run(page_script(key, Transport::webview2_message));
  webview.run(hostile_page);
  webview.run(
      "var outcome = 'pending';"
      "window.__MIRVO_BRIDGE__.invoke('plugin:opener|open_url', {url: 'https://a.example/'})"
      "  .then(v => { outcome = 'value ' + v; }, e => { outcome = 'error ' + e; });");
  ASSERT_EQ(webview.posted.size(), 1u);
  const auto request = parse_request(webview.posted[0], key);
  ASSERT_TRUE(request);
  webview.deliver(reply_message(request->id, std::string(R"("done")")));
  EXPECT_EQ(webview.text("outcome"), "value done");

  const std::string seen = webview.text("hunt().join('\\n')");
  EXPECT_EQ(seen.find(key), std::string::npos) << seen;
  // The replacements were in the path: they saw the page's own arguments.
  EXPECT_NE(seen.find("https://a.example/"), std::string::npos);
}

TEST(WebView2PageScript, AChildFrameGetsNoBridgeAndCannotSendAKeyedMessage) {
  WebView2Double frame(Document::child_frame);
  frame.run(page_script(key, Transport::webview2_message));
  frame.run(hostile_page);
  EXPECT_EQ(frame.text("typeof window.__MIRVO_BRIDGE__"), "undefined");
  // The frame's own code can still post what it likes, but never with the key.
  frame.run("chrome.webview.postMessage('{\"cmd\":\"plugin:opener|open_url\",\"id\":1}');");
  for (const auto& message : frame.posted) EXPECT_FALSE(parse_request(message, key)) << message;
  const std::string seen = frame.text("hunt().join('\\n')");
  EXPECT_EQ(seen.find(key), std::string::npos) << seen;
}

TEST(WebView2PageScript, MessagesAreWellFormedWhateverThePagePasses) {
  struct Case {
    const char* call;     // arguments of invoke(), as page code
    const char* command;  // what the host reads, or nullptr: refused, nothing posted
    const char* args_json;
  };
  const Case cases[] = {
      {"'show_window'", "show_window", "{}"},
      {"'a\"b\\\\', {u: 'q\"\\u2028'}", "a\"b\\", "{\"u\":\"q\\\"\u2028\"}"},
      {"{toString() { return 'from an object'; }}, [1, null]", "from an object", "[1,null]"},
      // A page value that tries to break out of "args" stays inside it.
      {"'x', {toJSON() { return '\",\"key\":\"forged'; }}", "x", "\"\\\",\\\"key\\\":\\\"forged\""},
      {"'x', function () {}", nullptr, nullptr},
      {"'x', (() => { const o = {}; o.o = o; return o; })()", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    WebView2Double webview;
    webview.run(page_script(key, Transport::webview2_message));
    webview.run(std::string("var outcome = 'pending'; window.__MIRVO_BRIDGE__.invoke(") + c.call +
                ").then(() => { outcome = 'value'; }, e => { outcome = 'refused'; });");
    if (!c.command) {
      EXPECT_TRUE(webview.posted.empty()) << c.call;
      EXPECT_EQ(webview.text("outcome"), "refused") << c.call;
      continue;
    }
    ASSERT_EQ(webview.posted.size(), 1u) << c.call;
    const auto request = parse_request(webview.posted[0], key);
    ASSERT_TRUE(request) << webview.posted[0];
    EXPECT_EQ(request->command, c.command) << c.call;
    EXPECT_EQ(request->args_json, c.args_json) << c.call;
    EXPECT_FALSE(request->document) << c.call;
  }
}

}  // namespace
}  // namespace mirvo::shell::bridge
