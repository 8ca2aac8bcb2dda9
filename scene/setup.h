#pragma once

// One-time scene setup; needs the window's rendering context to be current.
void init();
