"""The chat pages the bench's stand-in serves, as routes of harness.StandIn.

Each page reports {kind: 'rendered'} once the frame that shows its messages
has been painted: a requestAnimationFrame callback runs just before a frame
is painted, and a task queued from it runs after that paint.

  inline   one document whose inline script builds 300 short messages
  history  what a chat client does: a small document, its stylesheet and
           script (cacheable, as a client's bundles are), and the history
           fetched as JSON (80 messages with authors, avatars, links and
           replies) rendered by the script
"""
import json

RENDERED = """
  function reportRendered() {
    requestAnimationFrame(function () {
      setTimeout(function () {
        fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'rendered', top: true})});
      }, 0);
    });
  }
"""

INLINE_PAGE = """<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Чат</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
 body { margin: 0; font: 15px/1.4 sans-serif; display: flex; flex-direction: column; height: 100vh; }
 header { padding: 12px 16px; background: #0d6efd; color: #fff; font-weight: bold; }
 main { flex: 1; overflow-y: auto; padding: 8px 16px; background: #f4f6f8; }
 .msg { max-width: 70%; margin: 6px 0; padding: 8px 12px; border-radius: 12px; background: #fff;
        box-shadow: 0 1px 2px rgba(0,0,0,.15); }
 .msg.out { margin-left: auto; background: #d8e8ff; }
 .msg time { display: block; font-size: 11px; color: #777; text-align: right; }
 footer { display: flex; gap: 8px; padding: 8px 16px; border-top: 1px solid #ddd; }
 footer textarea { flex: 1; resize: none; height: 40px; }
</style></head><body>
<header>Общий чат</header><main id="log"></main>
<footer><textarea placeholder="Сообщение"></textarea><button>Отправить</button></footer>
<script>
(function () {""" + RENDERED + """
  var words = 'привет как дела сегодня встреча в три часа hello see you the report is ready ok thanks'.split(' ');
  var log = document.getElementById('log');
  for (var i = 0; i < 300; i++) {
    var m = document.createElement('div');
    m.className = 'msg' + (i % 3 ? '' : ' out');
    var text = [];
    for (var j = 0; j < 4 + (i * 7) % 19; j++) text.push(words[(i * 13 + j * 5) % words.length]);
    m.textContent = text.join(' ');
    var t = document.createElement('time');
    t.textContent = (9 + (i >> 5)) + ':' + String(i % 60).padStart(2, '0');
    m.appendChild(t);
    log.appendChild(m);
  }
  log.scrollTop = log.scrollHeight;
  addEventListener('load', reportRendered);
})();
</script></body></html>"""

HISTORY_PAGE = """<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Чат</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/static/app.css"><script defer src="/static/app.js"></script>
</head><body>
<aside id="chats"></aside>
<section><header id="title">Общий чат</header><main id="log" aria-live="polite"></main>
<footer><textarea placeholder="Сообщение"></textarea><button>Отправить</button></footer></section>
</body></html>"""

HISTORY_CSS = """
body { margin: 0; font: 15px/1.4 system-ui, sans-serif; display: grid; grid-template-columns: 260px 1fr;
       height: 100vh; color: #1c1e21; }
aside { overflow-y: auto; border-right: 1px solid #e3e6ea; background: #fafbfc; }
aside .chat { display: flex; gap: 10px; align-items: center; padding: 10px 12px; }
aside .chat.active { background: #e7f0ff; }
section { display: flex; flex-direction: column; min-width: 0; }
header { padding: 12px 16px; border-bottom: 1px solid #e3e6ea; font-weight: 600; }
main { flex: 1; overflow-y: auto; padding: 8px 16px; background: linear-gradient(#f4f6f8, #eef1f5); }
.msg { display: flex; gap: 10px; margin: 8px 0; max-width: 75%; }
.msg.out { margin-left: auto; flex-direction: row-reverse; }
.avatar { flex: none; width: 36px; height: 36px; border-radius: 50%; display: grid; place-items: center;
          color: #fff; font-weight: 600; font-size: 13px; }
.bubble { padding: 8px 12px; border-radius: 14px; background: #fff; box-shadow: 0 1px 2px rgba(0,0,0,.12); }
.msg.out .bubble { background: #d8e8ff; }
.bubble .author { font-size: 13px; font-weight: 600; margin-bottom: 2px; }
.bubble blockquote { margin: 4px 0; padding: 2px 8px; border-left: 3px solid #0d6efd; color: #555; font-size: 13px; }
.bubble a { color: #0d6efd; }
.bubble .meta { display: flex; justify-content: flex-end; gap: 6px; font-size: 11px; color: #777; }
.reactions span { display: inline-block; padding: 0 6px; margin-right: 4px; border-radius: 10px; background: #eef1f5; }
footer { display: flex; gap: 8px; padding: 8px 16px; border-top: 1px solid #e3e6ea; }
footer textarea { flex: 1; resize: none; height: 40px; }
"""

HISTORY_JS = """(function () {""" + RENDERED + """
  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text) e.textContent = text;
    return e;
  }
  function avatar(author) {
    var a = element('div', 'avatar', author.name.split(' ').map(function (w) { return w[0]; }).join(''));
    a.style.background = 'hsl(' + author.hue + ', 55%, 45%)';
    return a;
  }
  function render(history) {
    var chats = document.getElementById('chats');
    history.chats.forEach(function (chat, i) {
      var row = element('div', 'chat' + (i ? '' : ' active'));
      row.appendChild(avatar(chat));
      row.appendChild(element('span', '', chat.name));
      chats.appendChild(row);
    });
    var log = document.getElementById('log');
    var fragment = document.createDocumentFragment();
    history.messages.forEach(function (m) {
      var author = history.authors[m.author];
      var row = element('div', 'msg' + (m.author === history.me ? ' out' : ''));
      row.appendChild(avatar(author));
      var bubble = element('div', 'bubble');
      bubble.appendChild(element('div', 'author', author.name));
      if (m.reply !== null) bubble.appendChild(element('blockquote', '', history.messages[m.reply].text));
      var text = element('div', '', m.text + ' ');
      if (m.link) {
        var a = element('a', '', m.link);
        a.href = m.link;
        text.appendChild(a);
      }
      bubble.appendChild(text);
      if (m.reactions.length) {
        var reactions = element('div', 'reactions');
        m.reactions.forEach(function (r) { reactions.appendChild(element('span', '', r)); });
        bubble.appendChild(reactions);
      }
      var meta = element('div', 'meta');
      meta.appendChild(element('time', '', new Date(m.at * 1000).toISOString().slice(11, 16)));
      bubble.appendChild(meta);
      row.appendChild(bubble);
      fragment.appendChild(row);
    });
    log.appendChild(fragment);
    log.scrollTop = log.scrollHeight;
    reportRendered();
  }
  fetch('/api/history?chat=general&limit=80', {headers: {Accept: 'application/json'}})
    .then(function (r) { return r.json(); }).then(render);
})();
"""


def history_json(count=80):
    words = ("привет как дела сегодня встреча в три часа отчёт готов посмотрите пожалуйста "
             "hello see you the report is ready ok thanks").split()
    names = ["Анна Смирнова", "Иван Петров", "Olga Kim", "Дмитрий Соколов", "Mark Lee", "Елена Новикова"]
    authors = [{"name": name, "hue": (i * 57) % 360} for i, name in enumerate(names)]
    messages = []
    for i in range(count):
        text = " ".join(words[(i * 13 + j * 5) % len(words)] for j in range(5 + (i * 7) % 23))
        messages.append({
            "id": 10000 + i, "author": (i * 5) % len(names), "at": 1765700000 + i * 97, "text": text,
            "link": f"https://docs.example.com/page/{i}" if i % 9 == 4 else None,
            "reply": i - 3 if i % 11 == 7 else None,
            "reactions": ["👍 2", "🎉 1"][: (i % 4) // 2 + (i % 5 == 0)] if i % 3 == 0 else [],
        })
    chats = [{"name": name, "hue": (i * 83) % 360} for i, name in enumerate(
        ["Общий чат", "Проект Мирво", "Design", "Поддержка", "Random", "Отдел продаж", "Ops", "Книжный клуб"])]
    return json.dumps({"me": 1, "authors": authors, "chats": chats, "messages": messages}, ensure_ascii=False)


def routes(page):
    html = [("Content-Type", "text/html; charset=utf-8")]
    if page == "inline":
        return {"/": (200, html, INLINE_PAGE)}
    # The client's bundles are cached for a year, as hashed bundles are; the
    # page and the history are fetched every time.
    bundle = [("Cache-Control", "public, max-age=31536000, immutable")]
    return {
        "/": (200, html, HISTORY_PAGE),
        "/static/app.css": (200, [("Content-Type", "text/css; charset=utf-8")] + bundle, HISTORY_CSS),
        "/static/app.js": (200, [("Content-Type", "text/javascript; charset=utf-8")] + bundle, HISTORY_JS),
        "/api/history": (200, [("Content-Type", "application/json; charset=utf-8")], history_json()),
    }
