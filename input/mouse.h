#pragma once

// Mouse-button handler: every press anchors the drag; a right press also resets the zoom to 2.0.
void mouse(int button, int state, int x, int y);

// Motion handler: vertical movement since the anchor zooms, 0.005 per pixel, never below 0.
void motion(int x, int y);
