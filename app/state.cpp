/*
 * Gives the shared scene state its storage, starting from the header's default values.
 */
#include "app/state.h"

SceneState scene;
