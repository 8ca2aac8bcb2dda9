#pragma once

// Display handler: draws the cylinders, the wood board and the teapot, then swaps buffers.
// Aborts with an assertion report when the renderer has an error pending.
void display();
