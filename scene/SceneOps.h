// SceneOps.h - the scene's four operations, all that the shell sees of the scene (Scene.h has
// the rest: its state and drawing helpers).
#pragma once

#include <cstdint>

void InitScene();
void ResizeScene(int32_t Width, int32_t Height);
void DrawScene();
void HandleKeys();
