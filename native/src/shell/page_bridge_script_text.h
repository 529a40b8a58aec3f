#pragma once
// Text of the script injected at document start into every page. The marker
// /*QB_VALUES*/ is replaced by a JSON object (see page_bridge_script.cpp);
// nothing else is filled in, so no page-controlled text ever becomes code.
namespace qb {

inline constexpr const char* kPageBridgeScriptText = R"QBJS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__QUILLBRIGHT__')) return;
  var values = /*QB_VALUES*/;
  // The WebView2 host runs this script in every document of its window,
  // frames and error pages among them; only a document of the app's own
  // origin gets the command channel.
  if (values.appOrigin && window.location.origin !== values.appOrigin) return;
  var pending = new Map();
  var nextId = 1;

  function settle(id, ok, text) {
    var entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    if (!ok) {
      entry.reject(String(text));
      return;
    }
    var value;
    try {
      value = JSON.parse(text);
    } catch (e) {
      entry.reject('Invalid reply to ' + entry.cmd + ': ' + e.message);
      return;
    }
    entry.resolve(value);
  }

  // The loopback mode's token arrives once in the page address; it is kept
  // for the tab so that reloads of other routes still carry it, and taken out
  // of the address bar so it is not copied around.
  function loopbackToken() {
    var token = null;
    try {
      var params = new URLSearchParams(window.location.search);
      token = params.get('token');
      if (token) {
        window.sessionStorage.setItem('quillbright-token', token);
        params.delete('token');
        var rest = params.toString();
        window.history.replaceState(window.history.state, '',
          window.location.pathname + (rest ? '?' + rest : '') + window.location.hash);
      } else {
        token = window.sessionStorage.getItem('quillbright-token');
      }
    } catch (e) {
      // Storage can be unavailable; the token from the address still works.
    }
    return token || '';
  }

  var send;
  if (values.transport === 'http') {
    var token = loopbackToken();
    send = function (id, cmd, args) {
      var headers = { 'Content-Type': 'application/json' };
      headers[values.tokenHeader] = token;
      window.fetch(values.invokePath, {
        method: 'POST',
        headers: headers,
        body: JSON.stringify({ cmd: cmd, args: args }),
        credentials: 'omit',
        cache: 'no-store'
      }).then(function (response) {
        return response.text().then(function (body) {
          var ok = response.ok && response.headers.get(values.outcomeHeader) === 'ok';
          settle(id, ok, body);
        });
      }, function (err) {
        settle(id, false, String((err && err.message) || err));
      });
    };
  } else if (values.transport === 'webview2') {
    // Every document gets a token of its own, and answers carry it back: an
    // answer meant for the page shown before a navigation, whose ids the
    // new page reuses, is dropped here even if the host sent it late.
    var documentToken = '';
    try {
      var bytes = new Uint8Array(16);
      window.crypto.getRandomValues(bytes);
      for (var i = 0; i < bytes.length; i++) documentToken += (bytes[i] + 256).toString(16).slice(1);
    } catch (e) {
      documentToken = String(Date.now()) + String(Math.random()).slice(2);
    }
    var webview = window.chrome && window.chrome.webview;
    if (webview) {
      webview.addEventListener('message', function (event) {
        if (typeof event.data !== 'string') return;
        var answer;
        try {
          answer = JSON.parse(event.data);
        } catch (e) {
          return;
        }
        if (!answer || answer.doc !== documentToken || typeof answer.id !== 'number') return;
        settle(answer.id, answer.ok === true, answer.text);
      });
    }
    send = function (id, cmd, args) {
      if (!webview) {
        settle(id, false, 'The command channel is not available');
        return;
      }
      webview.postMessage(JSON.stringify({ id: id, cmd: cmd, args: args, doc: documentToken }));
    };
  } else {
    send = function (id, cmd, args) {
      var handlers = window.webkit && window.webkit.messageHandlers;
      var handler = handlers && handlers[values.messageHandler];
      if (!handler) {
        settle(id, false, 'The command channel is not available');
        return;
      }
      handler.postMessage(JSON.stringify({ id: id, cmd: cmd, args: args }));
    };
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      var payload = args === undefined || args === null ? {} : args;
      pending.set(id, { cmd: String(cmd), resolve: resolve, reject: reject });
      try {
        send(id, String(cmd), payload);
      } catch (e) {
        settle(id, false, String((e && e.message) || e));
      }
    });
  }

  Object.defineProperty(window, '__QUILLBRIGHT__', {
    value: Object.freeze({
      windowLabel: values.windowLabel,
      os: Object.freeze(values.os),
      invoke: invoke,
      reply: settle
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
)QBJS";

}  // namespace qb
