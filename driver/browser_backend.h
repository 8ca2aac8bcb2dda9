#pragma once

// The viewer driver's browser back end: the browser build's page (build-web/site/), served on
// 127.0.0.1 and opened in one browser engine by driver/browser/page_driver.mjs, a Node process
// this back end talks to over a pipe, one line each way: headless Chromium or Firefox through
// puppeteer-core, or WebKitGTK's MiniBrowser through WebKitWebDriver.
// Launch.program names the site folder; the rest of Launch does not apply to a page.
// Keys go to the page as the keyboard's keys, the pointer as mouse events on the canvas, frames
// are screenshots of the canvas. The page's Module.onExit gives the exit status, and a failed
// renderer check (the page's abort report) counts as SIGABRT. Its "standard error" is what the
// viewer wrote there (the page's console errors, less Emscripten's notes about its GL
// emulation) and any page error.
#include <memory>
#include <string>

#include "driver/viewer_driver.h"

// The Node process behind one back end, there from spawn to kill.
struct BrowserPage;

// `node` runs `script` (page_driver.mjs) with `engine`: "chromium", "firefox" or "webkit"
// (page_driver.mjs says which programs each needs). Firefox's WebGL and WebKit's window need
// DISPLAY. An engine that cannot start fails the spawn with a message naming it.
std::shared_ptr<BrowserPage> browserPage(const std::string &node, const std::string &script,
                                         const std::string &engine);
ViewerBackend browserBackend(const std::shared_ptr<BrowserPage> &page);

// What the page shows besides the canvas.
struct PageFacts {
    std::string title;
    int canvasWidth = 0, canvasHeight = 0;
    bool canvasShown = false;
    std::string status;     // the line under the canvas
    std::string report;     // a failed renderer check's report, when the page shows one
    bool menuOpens = false; // a right click's context menu is let through
    int inputListeners = 0; // key, mouse, touch and wheel listeners on the window and canvas
    int loadMs = -1;        // from opening the page to its first drawn frame; -1 before it
};
Outcome readPageFacts(BrowserPage &page, PageFacts &facts);

// Leaves an error in the page's WebGL context, as a renderer fault would: the viewer's next
// frame's check finds it.
Outcome injectRendererError(BrowserPage &page);
