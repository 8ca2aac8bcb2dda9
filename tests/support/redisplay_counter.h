#pragma once

// Counts the frames the toolkit asks for: install it as the display handler, let the toolkit
// run its pending work, and read how many redisplays were requested since the last look.
void countRedisplays();
int redisplaysSinceLastLook();
