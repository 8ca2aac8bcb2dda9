#pragma once

// Keyboard handler: ESC quits with status 0, lower-case p starts or stops the animation.
void keyboard(unsigned char key, int x, int y);
