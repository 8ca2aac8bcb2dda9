// The page's recorder, which the page driver's front (front.mjs) serves as it is, the first
// script of the page's head, for every engine. It records in the page itself: the input listeners
// added to the window and the canvas and not removed (what the page leaves behind after its end),
// and, for the engines whose console the driver cannot hear (WebKit's), what the page wrote to
// its console, console.error's lines and its uncaught errors apart.
(() => {
  const record = { errors: [], console: [], listeners: new Map() };
  window.pageRecord = record;
  const text = value => (value instanceof Error ? value.message : String(value));
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const write = console[level].bind(console);
    console[level] = (...values) => {
      const line = values.map(text).join(' ');
      record.console.push(`${level}: ${line}`);
      if (level === 'error') {
        record.errors.push(line);
      }
      write(...values);
    };
  }
  window.addEventListener('error', event => {
    if (event.target !== window) {
      record.errors.push(`request failed: ${event.target.src || event.target.href}`);
    } else if (event.error?.name !== 'ExitStatus') {
      record.errors.push(`page error: ${event.message}`);
    }
  }, true);
  window.addEventListener('unhandledrejection',
    event => record.errors.push(`page error: ${text(event.reason)}`));
  // WebKit's automation releases a middle or right button as a mouseup of button 0 (with the
  // button still in `buttons`): told which button it lets go, the driver's release is put right
  // before the page's own listeners hear it.
  window.addEventListener('mouseup', event => {
    const button = record.release;
    record.release = undefined;
    if (!event.isTrusted || button === undefined || event.button === button) {
      return;
    }
    event.stopImmediatePropagation();
    const { clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey } = event;
    event.target.dispatchEvent(new MouseEvent('mouseup', {
      bubbles: true, cancelable: true, composed: true, view: window, button,
      buttons: event.buttons & ~[1, 4, 2][button],
      clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey,
    }));
  }, true);
  const { addEventListener: add, removeEventListener: remove } = EventTarget.prototype;
  const key = (type, options) =>
    `${type} ${typeof options === 'boolean' ? options : Boolean(options?.capture)}`;
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    const held = record.listeners.get(this) ?? new Map();
    record.listeners.set(this, held);
    const same = held.get(key(type, options)) ?? new Set();
    held.set(key(type, options), same.add(listener));
    return add.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    record.listeners.get(this)?.get(key(type, options))?.delete(listener);
    return remove.call(this, type, listener, options);
  };
})();
