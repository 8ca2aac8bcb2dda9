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
#include <vector>

#include "driver/viewer_driver.h"

// The Node process behind one back end, there from spawn to kill.
struct BrowserPage;

// `node` runs `script` (page_driver.mjs) with `engine`: "chromium", "firefox" or "webkit"
// (page_driver.mjs says which programs each needs). Firefox's WebGL and WebKit's window need
// DISPLAY. An engine that cannot start fails the spawn with a message naming it.
std::shared_ptr<BrowserPage> browserPage(const std::string &node, const std::string &script,
                                         const std::string &engine);
ViewerBackend browserBackend(const std::shared_ptr<BrowserPage> &page);

// How the page is opened from the next spawn on: "phone" (a phone's 390 x 844 viewport, with
// touch), "viewport W H", "no-webgl" (the browser with WebGL turned off), "no-javascript".
void openPageWith(BrowserPage &page, const std::string &option);
// Waits for the page's load event: for a page that draws no frame, as startViewer waits for one.
Outcome waitForPageLoad(BrowserPage &page);
// The browser's window W x H CSS pixels from now on; touch and a phone's layout stay.
Outcome resizePage(BrowserPage &page, int width, int height);

// What the page shows besides the canvas.
struct PageFacts {
    std::string title;
    int canvasWidth = 0, canvasHeight = 0; // its drawing buffer
    bool canvasShown = false;              // it has a box on the page, and is visible
    int boxWidth = 0, boxHeight = 0;       // the canvas's box, in CSS pixels
    bool controlsShown = false;            // the buttons under the canvas
    std::string status;                    // the line under the canvas
    std::string report;      // a failed renderer check's report, when the page shows one
    bool menuOpens = false;  // a right click's context menu is let through
    int inputListeners = 0;  // key, mouse, touch and wheel listeners on the window and canvas
    int loadMs = -1;         // from opening the page to its first drawn frame; -1 before it
    int pageWidth = 0;       // the page's width in CSS pixels (the window's, less a scroll bar)
    bool pageWider = false;  // the page is wider than that: it scrolls sideways
    bool pageTaller = false; // the page is taller than the window: it scrolls up and down
    std::string text;        // all the text the page shows
};
Outcome readPageFacts(BrowserPage &page, PageFacts &facts);

// Input only a page has: one finger on drawing-area pixel (x, y) ("start", "move"), lifted
// ("end") or its touch cancelled ("cancel"); a press of the page's control `name` (slide,
// camera, end), tapped with a phone's touch; one wheel notch (deltaY < 0 up) over the pointer,
// with how far the page is scrolled after it.
Outcome touchCanvas(BrowserPage &page, const std::string &phase, int x = 0, int y = 0);
Outcome pressControl(BrowserPage &page, const std::string &name);
Outcome turnWheel(BrowserPage &page, int deltaY, int &scrollY);
// The viewer's mouse callback calls since the last asking, "BUTTON STATE X Y" each (STATE 0
// press, 1 release); the first asking starts counting.
Outcome viewerMouseCalls(BrowserPage &page, std::vector<std::string> &calls);
// Every console line of the page so far, "LEVEL: TEXT", of any level.
Outcome consoleLines(BrowserPage &page, std::string &lines);

// Leaves an error in the page's WebGL context, as a renderer fault would: the viewer's next
// frame's check finds it.
Outcome injectRendererError(BrowserPage &page);
