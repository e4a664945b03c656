// Scene.h - the demo scene: its state, its one-time set-up, the projection, the frame and the
// keyboard controls. The shell calls the four operations; nothing here sees a window.
#pragma once

#include "OpenGLutils/GLHeaders.h"

#include <GL/glu.h>

#include <cstdint>
#include <string>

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

// The C key's cube map reflection, off until C is pressed: the texture made from
// "ReflectCube.jpg" at the first press that finds it (0 until then), whether the object
// reflects it instead of the sphere map, and C's latch.
extern GLuint CubeMapTexture;
extern bool CubeMapReflection;
extern bool CubeMapKeyLatch;

bool LoadSceneTextures();
void DrawCube();
// Where the demo's image Name is loaded from: the working directory, else beside the program.
std::string SceneImageName(const char* Name);
// Makes CubeMapTexture from "ReflectCube.jpg" unless it exists; false, with nothing shown, when
// the image cannot be had or made into a cube map.
bool LoadCubeMapTexture();
// Switches the object's texture generation to the cube map (On) or back to the sphere map.
void UseCubeMapReflection(bool On);
