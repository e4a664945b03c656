// consumer.cpp - a program of its own that links OpenGLutils: it makes its window and GL
// context with SDL2, loads swatch.bmp from a file and from its embedded resource, and checks
// every texel of level 0 against the picture (4 x 4, texel (x, y) from the bottom is
// R = 60x + 10, G = 60y + 20, B = 200 - 20(x + y)).
// Usage: consumer DIR_WITH_SWATCH_BMP   (exit 0 when both textures are right)
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OpenGLutils.h"

namespace {

int CheckTexture(const char* What, bool Loaded, GLuint Texture) {
  if (!Loaded || !Texture) {
    std::printf("%s: not loaded\n", What);
    return 1;
  }
  glBindTexture(GL_TEXTURE_2D, Texture);
  GLint Width = 0, Height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &Height);
  if (Width != 4 || Height != 4) {
    std::printf("%s: level 0 is %d x %d\n", What, Width, Height);
    return 1;
  }
  std::vector<unsigned char> Texels(4 * 4 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, Texels.data());
  int Wrong = 0;
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) {
      const unsigned char* T = &Texels[static_cast<size_t>((Y * 4 + X) * 3)];
      int R = 60 * X + 10, G = 60 * Y + 20, B = 200 - 20 * (X + Y);
      if (T[0] != R || T[1] != G || T[2] != B) {
        std::printf("%s: texel (%d, %d) is %d %d %d, not %d %d %d\n", What, X, Y, T[0], T[1], T[2],
                    R, G, B);
        ++Wrong;
      }
    }
  if (!Wrong) std::printf("%s: all 16 texels right\n", What);
  return Wrong ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer DIR_WITH_SWATCH_BMP\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "consumer: SDL_Init: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_Window* Window =
      SDL_CreateWindow("consumer", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
  if (!Context) {
    std::fprintf(stderr, "consumer: no GL context: %s\n", SDL_GetError());
    return 2;
  }

  GLuint FromFile = 0, FromResource = 0;
  std::string Path = std::string(argv[1]) + "/swatch.bmp";
  bool Loaded = LoadTextureImage(Path, FromFile, GL_NEAREST, GL_NEAREST, false);
  int Failed = CheckTexture("file", Loaded, FromFile);
  // The resource "swatch" of type "BMP", embedded at build time.
  Loaded = LoadTextureImage("swatch.bmp", FromResource, GL_NEAREST, GL_NEAREST, true);
  Failed += CheckTexture("resource", Loaded, FromResource);

  SDL_GL_DeleteContext(Context);
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return Failed ? 1 : 0;
}
