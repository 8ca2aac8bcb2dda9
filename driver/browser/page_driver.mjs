// The browser half of the viewer driver's browser back end (driver/browser_backend.cpp):
// serves the browser build's site/ on 127.0.0.1, opens it in one browser engine and answers one
// command a line on standard input with one line on standard output. Replies start with "ok" or
// "error"; nothing else is written to standard output. What an engine cannot do at all is
// answered "error ENGINE cannot ...". The commands, their grammar and the page command's words
// are protocol.txt's (protocol.mjs); the files beside this one each do one job: front.mjs serves the
// site with page-recorder.js at the top of the page, chromium.mjs, firefox.mjs and webkit.mjs
// open each engine, page_commands.mjs holds what each command does.
// Usage: node page_driver.mjs [ENGINE]   ENGINE: chromium (the default), firefox or webkit
//   chromium  Debian's chromium, headless, through puppeteer-core (CDP); CHROMIUM may name it
//   firefox   Debian's firefox-esr, headless, through puppeteer-core (WebDriver BiDi); FIREFOX
//             may name it. Its WebGL needs DISPLAY: an X server, though no window opens there
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (webdriver.mjs), in a real window
//             on DISPLAY's X server; MINIBROWSER and WEBKIT_WEBDRIVER may name them
// Commands: see protocol.txt.
import { killPage, pageCommands, stop } from './page_commands.mjs';
import { readGrammar, serveLines } from './protocol.mjs';

// The driver went away: leave nothing running.
serveLines(readGrammar(), pageCommands(), stop);
// Told to end, the browser goes at once, as puppeteer's is in a session of its own, where the
// end of a test run does not reach it.
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
  process.once(signal, () => {
    killPage();
    process.exit(128 + number);
  });
}
