// key_state.cpp - the key state table shared by the shell and the scene.
#include "KeyState.h"

uint32_t KeyState[256] = {};
