// scene_draw.cpp - one frame: the environment-mapped object in front of the background quad,
// and the partial disk's sweep.
//
// With no quadric (the set-up stopped because "BG.jpg" did not load), objects 1 to 5 are not
// drawn and the partial disk's sweep stands still, as it does whenever the disk is not drawn;
// the cube needs no quadric and is drawn as usual.
#include "Scene.h"

#ifndef GL_TEXTURE_CUBE_MAP
#define GL_TEXTURE_CUBE_MAP 0x8513
#endif

namespace {

// The sweep advances only in frames that draw the partial disk. Unsigned arithmetic throughout:
// the start never passes the end, so the difference taken by the caller never wraps.
void AdvanceSweep() {
  SweepStart += SweepStartStep;
  SweepEnd += SweepEndStep;
  if (SweepStart > 359u) {
    SweepStartStep = 0;
    SweepStart = 0;
    SweepEndStep = 1;
    SweepEnd = 0;
  }
  if (SweepEnd > 359u) {
    SweepStartStep = 1;
    SweepEndStep = 0;
  }
}

void DrawObject() {
  if (ObjectIndex == 0) {
    DrawCube();
    return;
  }
  if (ObjectIndex > 5u || SceneQuadric == nullptr) return;
  switch (ObjectIndex) {
    case 1:  // GLU builds the cylinder and the cone from z = 0 to z = 3; centre them.
      glTranslatef(0.0f, 0.0f, -1.5f);
      gluCylinder(SceneQuadric, 1.0, 1.0, 3.0, 32, 32);
      break;
    case 2: gluDisk(SceneQuadric, 0.5, 1.5, 32, 32); break;
    case 3: gluSphere(SceneQuadric, 1.3, 32, 32); break;
    case 4:
      glTranslatef(0.0f, 0.0f, -1.5f);
      gluCylinder(SceneQuadric, 1.0, 0.0, 3.0, 32, 32);
      break;
    case 5:
      AdvanceSweep();
      gluPartialDisk(SceneQuadric, 0.5, 1.5, 32, 32, static_cast<double>(SweepStart),
                     static_cast<double>(SweepEnd - SweepStart));
      break;
  }
}

void DrawBackground() {
  // clang-format off
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(-13.3f, -10.0f, 10.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(13.3f, -10.0f, 10.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(13.3f, 10.0f, 10.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(-13.3f, 10.0f, 10.0f);
  glEnd();
  // clang-format on
}

}  // namespace

void DrawCube() {
  // clang-format off
  glBegin(GL_QUADS);
  // front
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, -1.0f, 1.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, -1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 1.0f, 1.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
  // back
  glNormal3f(0.0f, 0.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(-1.0f, -1.0f, -1.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(1.0f, 1.0f, -1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(1.0f, -1.0f, -1.0f);
  // top
  glNormal3f(0.0f, 1.0f, 0.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, 1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 1.0f, -1.0f);
  // bottom
  glNormal3f(0.0f, -1.0f, 0.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(-1.0f, -1.0f, -1.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(1.0f, -1.0f, -1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(1.0f, -1.0f, 1.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(-1.0f, -1.0f, 1.0f);
  // right
  glNormal3f(1.0f, 0.0f, 0.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, -1.0f, -1.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 1.0f, -1.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(1.0f, 1.0f, 1.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(1.0f, -1.0f, 1.0f);
  // left
  glNormal3f(-1.0f, 0.0f, 0.0f);
  glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, -1.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex3f(-1.0f, -1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
  glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
  glEnd();
  // clang-format on
}

void DrawScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  // Object and background both sit under the depth translation, so Page Up/Down move both.
  glTranslatef(0.0f, 0.0f, SceneDepth);

  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glBindTexture(GL_TEXTURE_2D, ReflectTexture);
  // The C key's cube map takes precedence over the 2D texture while it is enabled.
  if (CubeMapReflection) {
    glEnable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, CubeMapTexture);
  }
  // Given before the rotations, the light stays fixed to the viewer and does not turn with the
  // object.
  glLightfv(GL_LIGHT1, GL_POSITION, LightPosition);

  glPushMatrix();
  glRotatef(RotationX, 1.0f, 0.0f, 0.0f);
  glRotatef(RotationY, 0.0f, 1.0f, 0.0f);
  DrawObject();
  glPopMatrix();

  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  if (CubeMapReflection) {
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_CUBE_MAP);
  }
  glBindTexture(GL_TEXTURE_2D, BackgroundTexture);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -24.0f);
  DrawBackground();
  glPopMatrix();
}
