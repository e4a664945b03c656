// Scene.h - the demo scene: its state, its one-time set-up, the projection, the frame and the
// keyboard controls. The shell calls the four operations; nothing here sees a window.
#pragma once

#include "OpenGLutils/GLHeaders.h"

#include <GL/glu.h>

#include <cstdint>

#include "SceneOps.h"

extern uint32_t ObjectIndex;
extern float SceneDepth;
extern float RotationX;
extern float RotationY;
extern float LightAmbient[4];
extern float LightDiffuse[4];
extern float LightPosition[4];
extern bool LightingEnabled;
extern bool LightingKeyLatch;
extern uint32_t ObjectKeyLatch;  // true is stored as all bits set
extern uint32_t SweepStart;
extern uint32_t SweepEnd;
extern uint32_t SweepStartStep;
extern uint32_t SweepEndStep;
extern GLUquadricObj* SceneQuadric;
extern GLuint ReflectTexture;
extern GLuint BackgroundTexture;

bool LoadSceneTextures();
void DrawCube();
