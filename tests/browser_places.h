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

// The driver for the place's engine, for a case that talks to the page itself.
std::shared_ptr<BrowserPage> placePage(const Place &place);
