#pragma once

// Flips scene.animating and installs idle() as the idle handler while it is 1.
void toggleAnimation();

// Animation step: slides the teapot 0.005 along x, back to -0.5 past 0.5, and asks for a frame.
void idle();
