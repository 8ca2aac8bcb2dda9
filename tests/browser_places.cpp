#include "tests/browser_places.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr int exitWaitMs = 5000;

std::string siteMissing() {
    struct stat info = {};
    const bool built = stat((webSite() + "/index.html").c_str(), &info) == 0 &&
                       stat((webSite() + "/simple-demo.wasm").c_str(), &info) == 0;
    return built ? "" : "no page in " + webSite() + ": make web builds it";
}

// A page in one browser engine; the place is named after its engine.
Place pagePlace(const std::string &engine) {
    Place p;
    p.name = engine;
    p.unavailable = siteMissing;
    p.backend = [engine](const std::vector<std::string> &) {
        return browserBackend(browserPage(NODE, PAGE_DRIVER, engine));
    };
    p.program = webSite();
    p.wood = WOOD_PPM; // packed into the page's data as it is
    p.exitWaitMs = exitWaitMs;
    return p;
}

// Chromium renders through SwiftShader, which rasterises edges a little otherwise than
// llvmpipe: at most 1 % of the pixels may differ from the native frame by more than 10 % of
// full range in a channel (as ImageMagick's compare -fuzz 10% counts them), and a probe's
// colour by as much.
Place chromiumPlace() {
    Place p = pagePlace("chromium");
    p.channelTolerance = 25;
    p.differingShare = 0.01;
    return p;
}

// Firefox (headless, over WebDriver BiDi) and WebKitGTK's MiniBrowser (over WebDriver, in a
// window of its own on the suite's X server) draw their WebGL with llvmpipe through the X
// server's GL, as the native viewer does: their first frame is the native one to the pixel.
// MiniBrowser's window takes the screen's lock (tests/CMakeLists.txt).
Place firefoxPlace() {
    return pagePlace("firefox");
}

Place webkitPlace() {
    return pagePlace("webkit");
}

} // namespace

const std::string &webSite() {
    static const std::string site = WEB_SITE;
    return site;
}

std::vector<Place> browserPlaces() {
    return {chromiumPlace(), firefoxPlace(), webkitPlace()};
}

// WebKitGTK's MiniBrowser keeps its window at least 447 CSS pixels wide, and its WebDriver's
// touch pointer reaches the page as mouse events.
std::vector<Place> phonePlaces() {
    return {chromiumPlace(), firefoxPlace()};
}

// WebDriver BiDi (Firefox's) has no action that cancels a touch.
std::vector<Place> touchCancellingPlaces() {
    return {chromiumPlace()};
}

std::shared_ptr<BrowserPage> placePage(const Place &place) {
    return browserPage(NODE, PAGE_DRIVER, place.name);
}

PageFacts pageFacts(BrowserPage &page) {
    PageFacts f;
    EXPECT_TRUE(ok(readPageFacts(page, f)));
    return f;
}
