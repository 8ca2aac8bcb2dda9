// The toolkit's input in the browser build, mended where Emscripten's GLUT (3.1.6,
// src/library_glut.js) hands the viewer something freeglut would not; given to the link with
// --js-library (cmake/web-page.cmake), after the toolkit's own library, so these win:
// - a motion callback gets the pointer's new position; the toolkit's gives the one before it,
//   so a drag's last movement before the release was never applied;
// - a wheel notch over the canvas is a button 3 (up) or 4 (down) press and release, as freeglut
//   gives it; the toolkit sends the press alone, from a listener on the window that the browser
//   makes passive, so its preventDefault logged an error per notch and the page scrolled;
// - a button pressed outside the canvas (on the page's controls, say) is not the viewer's: the
//   toolkit counted it, and a move while it was down zoomed;
// - one finger on the canvas is the left button, and a cancelled touch releases it;
// - the page's controls hand the viewer a key or a right click (Module.viewerKey,
//   Module.viewerClick), as the keyboard and the mouse do.
// Wheel and touch are heard on the canvas, with listeners that may cancel the browser's own
// scrolling and its mouse events made from a touch. glutInit is otherwise the toolkit's: the
// same listeners, all removed when the runtime ends, and the canvas shrunk to 1 x 1 then.

Object.assign(LibraryManager.library.$GLUT, {
  // Only a real change of position is a motion, as in the toolkit.
  onMousemove: function(event) {
    var lastX = Browser.mouseX;
    var lastY = Browser.mouseY;
    Browser.calculateMouseEvent(event);
    if (Browser.mouseX == lastX && Browser.mouseY == lastY) return;
    if (GLUT.buttons == 0 && event.target == Module['canvas'] && GLUT.passiveMotionFunc) {
      event.preventDefault();
      GLUT.saveModifiers(event);
      {{{ makeDynCall('vii', 'GLUT.passiveMotionFunc') }}}(Browser.mouseX, Browser.mouseY);
    } else if (GLUT.buttons != 0 && GLUT.motionFunc) {
      event.preventDefault();
      GLUT.saveModifiers(event);
      {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(Browser.mouseX, Browser.mouseY);
    }
  },

  // A button pressed outside the canvas is not the viewer's (the page's own controls, say):
  // freeglut hears a press in its window only, and its release wherever the pointer is then.
  onMouseButtonDown: function(event) {
    if (event.target != Module['canvas']) return;
    Browser.calculateMouseEvent(event);
    GLUT.buttons |= (1 << event['button']);
    if (GLUT.mouseFunc) {
      event.preventDefault();
      GLUT.saveModifiers(event);
      {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(event['button'], 0/*GLUT_DOWN*/, Browser.mouseX, Browser.mouseY);
    }
  },
  onMouseButtonUp: function(event) {
    if (!(GLUT.buttons & (1 << event['button']))) return;
    Browser.calculateMouseEvent(event);
    GLUT.buttons &= ~(1 << event['button']);
    if (GLUT.mouseFunc) {
      event.preventDefault();
      GLUT.saveModifiers(event);
      {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(event['button'], 1/*GLUT_UP*/, Browser.mouseX, Browser.mouseY);
    }
  },

  // A press and a release of the button, where the pointer is.
  click: function(button) {
    if (GLUT.mouseFunc) {
      {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, 0/*GLUT_DOWN*/, Browser.mouseX, Browser.mouseY);
      {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, 1/*GLUT_UP*/, Browser.mouseX, Browser.mouseY);
    }
  },

  // The standard wheel event, on the canvas: a positive deltaY scrolls down. A sideways scroll
  // is no notch of this wheel.
  onWheel: function(event) {
    event.preventDefault();
    if (event.deltaY == 0) return;
    Browser.calculateMouseEvent(event);
    GLUT.saveModifiers(event);
    GLUT.click(event.deltaY < 0 ? 3 : 4);
  },

  // The first finger down on the canvas is followed until it lifts or its touch is cancelled;
  // its moves come as mouse events on the canvas, which the mouse handlers take as they are.
  finger: null,
  touchHandler: function(event) {
    if (event.cancelable) event.preventDefault(); // a touchcancel never is

    var types = {touchstart: 'mousedown', touchmove: 'mousemove', touchend: 'mouseup',
                 touchcancel: 'mouseup'};
    for (var i = 0; i < event.changedTouches.length; i++) {
      var touch = event.changedTouches[i];
      if (event.type == 'touchstart' && GLUT.finger === null) {
        GLUT.finger = touch.identifier;
      } else if (touch.identifier !== GLUT.finger) {
        continue;
      }
      if (event.type == 'touchend' || event.type == 'touchcancel') {
        GLUT.finger = null;
      }
      Module['canvas'].dispatchEvent(new MouseEvent(types[event.type], {
        bubbles: true, cancelable: true, view: window, button: 0,
        screenX: touch.screenX, screenY: touch.screenY,
        clientX: touch.clientX, clientY: touch.clientY,
      }));
    }
  },

  // A key pressed and released, by its character code (112 'p', 27 ESC).
  key: function(code) {
    if (GLUT.keyboardFunc) {
      {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code, Browser.mouseX, Browser.mouseY);
    }
    if (GLUT.keyboardUpFunc) {
      {{{ makeDynCall('viii', 'GLUT.keyboardUpFunc') }}}(code, Browser.mouseX, Browser.mouseY);
    }
  },

  // Every input listener: where, what, the handler, and its options.
  listeners: function() {
    var canvas = Module['canvas'];
    var onCanvas = {capture: true, passive: false};
    return [
      [window, 'keydown', GLUT.onKeydown, true],
      [window, 'keyup', GLUT.onKeyup, true],
      [window, 'mousemove', GLUT.onMousemove, true],
      [window, 'mousedown', GLUT.onMouseButtonDown, true],
      [window, 'mouseup', GLUT.onMouseButtonUp, true],
      [canvas, 'wheel', GLUT.onWheel, onCanvas],
      [canvas, 'touchstart', GLUT.touchHandler, onCanvas],
      [canvas, 'touchmove', GLUT.touchHandler, onCanvas],
      [canvas, 'touchend', GLUT.touchHandler, onCanvas],
      [canvas, 'touchcancel', GLUT.touchHandler, onCanvas],
    ];
  },

  // Input stops: at the end of the runtime, and when the page has stopped the viewer on an error.
  stopInput: function() {
    GLUT.listeners().forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    delete Module['viewerKey'];
    delete Module['viewerClick'];
    delete Module['stopInput'];
  },
});

// No glutInit__sig here: the toolkit's own stands. Emscripten 3.1.6 gives it 'vii'; later ones
// (3.1.69) write pointers as 'p', give it 'vpp', and refuse a library that names another.
mergeInto(LibraryManager.library, {
  glutInit__deps: ['$Browser', '$GLUT'],
  glutInit__proxy: 'sync',
  glutInit: function(argcp, argv) {
    GLUT.initTime = Date.now();
    GLUT.listeners().forEach(function(l) { l[0].addEventListener(l[1], l[2], l[3]); });
    Module['viewerKey'] = GLUT.key;
    Module['viewerClick'] = GLUT.click;
    Module['stopInput'] = GLUT.stopInput;

    Browser.resizeListeners.push(function(width, height) {
      if (GLUT.reshapeFunc) {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      }
    });

    __ATEXIT__.push(function() {
      GLUT.stopInput();
      Module['canvas'].width = Module['canvas'].height = 1;
    });
  },
});
