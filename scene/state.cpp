/*
 * Defines the single instance behind the header's extern declaration.
 */
#include "scene/state.h"

SceneState scene;
