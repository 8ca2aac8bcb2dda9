#pragma once

// The browser build's page (make web) in each browser engine as a place of the shared suites:
// Chromium, Firefox and WebKitGTK, each place named after its engine. The browser end-to-end
// tests and the page's own checks run over these same places.
#include <memory>
#include <string>
#include <vector>

#include "driver/browser_backend.h"
#include "tests/support/place.h"

// The page's folder, as make web builds it.
const std::string &webSite();

// Every browser engine's place; one whose page is not built says so (Place::unavailable).
std::vector<Place> browserPlaces();

// The engines that can be a phone held upright: a 390 x 844 CSS-pixel screen with touch.
std::vector<Place> phonePlaces();

// The engines whose automation can cancel a touch, as a browser does when a call comes in.
std::vector<Place> touchCancellingPlaces();

// The driver for the place's engine, for a case that talks to the page itself.
std::shared_ptr<BrowserPage> placePage(const Place &place);

// What the page says once the viewer has ended cleanly.
constexpr const char *endedMessage = "The viewer has ended. Reload the page to start it again.";

// What the page shows now; a failure to read it fails the case.
PageFacts pageFacts(BrowserPage &page);
