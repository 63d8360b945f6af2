/*
 * Builds the script that gives a page `window.__shell`. In the page, a call takes the next number,
 * waits in `pending` under it and is posted as the key followed by JSON; the shell later settles
 * it through `__answer` or, for JSON text that may come in pieces, `__answerText`. Events and
 * channel messages come in through `__emit` and `__channel`, which look up their handlers by
 * number in `listeners` and `channels`. The maps, the counters and the key are held in the closure
 * of one function, and the C++ code below supplies that function's arguments.
 */
#include "shell/bridge_script.h"

#include "common/json.h"
#include "shell/ipc_message.h"

namespace shell {
namespace {

// Calls are numbered by the page; the shell answers each number once through __answer.
// A listener is registered here before the shell is asked, so an event sent while the
// request travels is not lost; a refused listen removes it again. A channel is a callback
// the page hands to one command (by its number) for the answers that command sends later.
constexpr std::string_view script_body = R"js(
(function (label, handlerName, key) {
  'use strict';
  if (window.__shell) return;
  var pending = new Map();
  var listeners = new Map();
  var nextCall = 1;
  var nextListener = 1;
  var channels = new Map();
  var nextChannel = 1;

  function errorText(error) {
    return String(error && error.message !== undefined ? error.message : error);
  }

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  // With `take`, the answer (an array) is handed to it piece by piece as it arrives, each
  // piece's elements in order, and the call resolves with true once all are taken; `take`
  // returning false stops the call: it resolves with false and the rest is left unread.
  function invoke(cmd, args, take) {
    return new Promise(function (resolve, reject) {
      var id = nextCall++;
      var message;
      try {
        message = isBytes(args)
          ? JSON.stringify({ id: id, cmd: String(cmd), bytes: true })
          : JSON.stringify({ id: id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(errorText(error));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject, parts: 0, value: null, take: typeof take === 'function' ? take : null });
      try {
        window.webkit.messageHandlers[handlerName].postMessage(key + message);
      } catch (error) {
        pending.delete(id);
        reject(errorText(error));
      }
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    var id = nextListener++;
    listeners.set(id, handler);
    return invoke('plugin:event|listen', { event: event, handler: id }).then(
      function () {
        return function unlisten() {
          if (!listeners.delete(id)) return;
          invoke('plugin:event|unlisten', { event: event, eventId: id }).catch(function () {});
        };
      },
      function (error) {
        listeners.delete(id);
        throw error;
      });
  }

  function channel(handler) {
    if (typeof handler !== 'function') throw new TypeError('channel needs a handler function');
    var id = nextChannel++;
    channels.set(id, handler);
    return id;
  }

  function closeChannel(id) {
    channels.delete(id);
  }

  function answer(id, ok, value) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value); else call.reject(value);
  }

  // An answer comes whole or in pieces, each an array of the next elements of the answer's.
  // A piece out of turn means one went missing: the call fails once and the rest is dropped.
  // Answers whether the call takes further pieces, so that the shell sends no more once it
  // is settled or its taker stopped.
  function answerText(id, ok, text, part, more) {
    var call = pending.get(id);
    if (!call) return false;
    if (part !== call.parts) {
      answer(id, false, 'a piece of the answer went missing');
      return false;
    }
    var value;
    try {
      value = JSON.parse(text);
    } catch (error) {
      answer(id, false, errorText(error));
      return false;
    }
    call.parts += 1;
    if (call.take && ok) {
      var going;
      try {
        going = call.take(value) !== false;
      } catch (error) {
        answer(id, false, errorText(error));
        return false;
      }
      if (!going || !more) answer(id, true, going);
      return going && !!more;
    }
    if (part > 0 || more) {
      var whole = call.value || (call.value = []);
      for (var i = 0; i < value.length; i++) whole.push(value[i]);
      if (more) return true;
      value = whole;
    }
    answer(id, !!ok, value);
    return false;
  }

  // A handler's error is reported on its own, so that it stops neither the shell's script nor
  // the handlers after it.
  function callHandler(handler, payload) {
    if (!handler) return;
    try {
      handler(payload);
    } catch (error) {
      setTimeout(function () { throw error; });
    }
  }

  function emit(event, payload, ids) {
    ids.forEach(function (id) {
      callHandler(listeners.get(id), payload);
    });
  }

  function deliver(id, payload) {
    callHandler(channels.get(id), payload);
  }

  Object.defineProperty(window, '__shell', {
    value: Object.freeze({
      label: label,
      invoke: invoke,
      listen: listen,
      channel: channel,
      closeChannel: closeChannel,
      __answer: answer,
      __answerText: answerText,
      __emit: emit,
      __channel: deliver,
    }),
    writable: false,
    configurable: false,
  });
})()js";

}  // namespace

// The text of `script_body` stops right after the opening parenthesis of the function's call, so
// it is a complete script only with the arguments and the closing parenthesis added here. Their
// order must match `function (label, handlerName, key)`. Running the result again in the same
// window changes nothing, because the function returns at once when `window.__shell` exists, so
// the first label and key stay in force. For an answer in pieces without a taker, [1,2] as part 0
// with more to come and [3] as part 1 without more resolve the call with [1,2,3].
std::string bridge_script(std::string_view label, std::string_view key) {
  // Each value passes through Json to become a literal, so that a quote or backslash in a label
  // stays part of the string instead of ending it and breaking the script. The handler name is
  // taken from the constant in the header, so the name that the page looks up under
  // `window.webkit.messageHandlers` has a single source; a handler registered under another name
  // would make each call reject when it posts.
  return std::string(script_body) + to_script_literal(Json(std::string(label))) + "," +
         to_script_literal(Json(std::string(ipc_handler_name))) + "," + to_script_literal(Json(std::string(key))) +
         ");\n";
}

}  // namespace shell
