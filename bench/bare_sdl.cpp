// bare_sdl.cpp - the yardsticks for the demo's start-up and frame rate: plain SDL programs with
// none of our shell or platform layer. Usage (from the folder that holds Reflect.jpg and BG.jpg):
//   bare_sdl clear   a 640 x 480 borderless window that only clears and swaps
//   bare_sdl scene   the same window drawing the demo's frame with the same GL calls, the two
//                    images loaded with libjpeg and gluBuild2DMipmaps
// Space steps to the next object, Escape ends; frame_shim.so times both from outside.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace {

// The demo's textures: R, G, B, 255, bottom row first, GL_LINEAR both ways, GL_MODULATE.
GLuint LoadJpegTexture(const char* path) {
  // A file that cannot be opened gives texture name 0. A decoding error does not come back here:
  // the handler that jpeg_std_error installs ends the process.
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  // This must stand between jpeg_read_header, which sets the default output colour space, and
  // jpeg_start_decompress, which fixes it. The extended format is libjpeg-turbo's and fills the
  // fourth byte with 255.
  d.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&d);
  size_t w = d.output_width, h = d.output_height;
  std::vector<uint8_t> px(w * h * 4);
  while (d.output_scanline < d.output_height) {
    // Scanlines arrive top first and GL wants the bottom row first. With h = 512, scanline 0 goes
    // to row 511 and scanline 511 to row 0. The read call advances output_scanline, which ends the
    // loop.
    JSAMPROW row = &px[(h - 1 - d.output_scanline) * w * 4];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Rows are w * 4 bytes, so they meet GL's default unpack alignment of 4 without padding.
  // GL_LINEAR minification samples level 0, so the further levels add to the load time but not to
  // the picture.
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, GLint(w), GLint(h), GL_RGBA, GL_UNSIGNED_BYTE,
                    px.data());
  return tex;
}

// What lasts from frame to frame. Object runs from 0 to 5 and picks the shape in Draw. The sweep
// fields, in degrees, move only while object 5 is shown.
struct Scene {
  GLuint Reflect = 0, Background = 0;
  GLUquadric* Quadric = nullptr;
  GLfloat LightPosition[4] = {0, 0, 0, 0};
  unsigned Object = 0;
  uint32_t SweepStart = 0, SweepEnd = 0, StartStep = 0, EndStep = 1;
};

// Needs a current GL context and runs once, before the first Draw, which relies on the state,
// textures and quadric left here.
void SetUp(Scene& s) {
  s.Reflect = LoadJpegTexture("Reflect.jpg");
  s.Background = LoadJpegTexture("BG.jpg");
  const GLfloat ambient[4] = {0.75f, 0.75f, 0.75f, 1.0f}, diffuse[4] = {1, 1, 1, 1};
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(0, 0, 0, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT1, GL_POSITION, s.LightPosition);
  glEnable(GL_LIGHT1);
  s.Quadric = gluNewQuadric();
  gluQuadricNormals(s.Quadric, GLU_SMOOTH);
  gluQuadricTexture(s.Quadric, GL_TRUE);
  // Only the generation mode is set here. Draw switches generation on for the object and off again
  // for the background.
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 640.0 / 480.0, 0.1, 100.0);
  // Draw calls glLoadIdentity without choosing a matrix, so the modelview matrix has to be left
  // current or the projection would be wiped.
  glMatrixMode(GL_MODELVIEW);
}

// The corners lie at -1 and 1 on each axis. While Draw has sphere mapping on, GL generates s and t
// from the normals and positions, so the coordinates in the table do not show.
void Cube() {
  struct V {
    GLfloat s, t, x, y, z;
  };
  struct Face {
    GLfloat nx, ny, nz;
    V v[4];
  };
  static const Face faces[6] = {
      {0, 0, 1, {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}}},
      {0, 0, -1, {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}}},
      {0, 1, 0, {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}}},
      {0, -1, 0, {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}}},
      {1, 0, 0, {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}}},
      {-1, 0, 0, {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}}}};
  glBegin(GL_QUADS);
  for (const Face& f : faces) {
    glNormal3f(f.nx, f.ny, f.nz);
    for (const V& v : f.v) {
      glTexCoord2f(v.s, v.t);
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
}

// One frame with the demo's calls, in the demo's order (depth -10, no rotation, lighting off).
void Draw(Scene& s) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glTranslatef(0, 0, -10.0f);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glBindTexture(GL_TEXTURE_2D, s.Reflect);
  glLightfv(GL_LIGHT1, GL_POSITION, s.LightPosition);
  // The push and pop keep the shapes' own translations from reaching the background, which is
  // placed from the same depth of -10.
  glPushMatrix();
  glRotatef(0, 1, 0, 0);
  glRotatef(0, 0, 1, 0);
  switch (s.Object) {
    case 0: Cube(); break;
    case 1:
      // gluCylinder builds from z = 0 up to its height of 3, so moving back by 1.5 centres it. The
      // cone below is the same call with a top radius of 0.
      glTranslatef(0, 0, -1.5f);
      gluCylinder(s.Quadric, 1.0, 1.0, 3.0, 32, 32);
      break;
    case 2: gluDisk(s.Quadric, 0.5, 1.5, 32, 32); break;
    case 3: gluSphere(s.Quadric, 1.3, 32, 32); break;
    case 4:
      glTranslatef(0, 0, -1.5f);
      gluCylinder(s.Quadric, 1.0, 0.0, 3.0, 32, 32);
      break;
    case 5:
      // The end grows by one degree a frame to 360, then the start follows. When the start reaches
      // 360 both return to 0, so a cycle takes 720 frames. The reset has to come before the test
      // of SweepEnd, which would otherwise still see 360 and turn the steps round again. The end
      // is never behind the start, so the unsigned difference cannot wrap.
      s.SweepStart += s.StartStep;
      s.SweepEnd += s.EndStep;
      if (s.SweepStart > 359) s.StartStep = 0, s.SweepStart = 0, s.EndStep = 1, s.SweepEnd = 0;
      if (s.SweepEnd > 359) s.StartStep = 1, s.EndStep = 0;
      gluPartialDisk(s.Quadric, 0.5, 1.5, 32, 32, s.SweepStart, s.SweepEnd - s.SweepStart);
      break;
    default: break;
  }
  glPopMatrix();
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glBindTexture(GL_TEXTURE_2D, s.Background);
  glPushMatrix();
  // The quad ends up at depth -10 - 24 + 10 = -24. There a 45 degree view is about 9.94 high and
  // 13.25 wide on either side of the centre, so 10 and 13.3 just cover the window. Being farther
  // away, it fails the depth test where the object was drawn.
  glTranslatef(0, 0, -24.0f);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 0);
  glVertex3f(-13.3f, -10.0f, 10.0f);
  glTexCoord2f(1, 0);
  glVertex3f(13.3f, -10.0f, 10.0f);
  glTexCoord2f(1, 1);
  glVertex3f(13.3f, 10.0f, 10.0f);
  glTexCoord2f(0, 1);
  glVertex3f(-13.3f, 10.0f, 10.0f);
  glEnd();
  glPopMatrix();
}

}  // namespace

int main(int argc, char** argv) {
  bool scene = argc > 1 && std::strcmp(argv[1], "scene") == 0;
  // The argument count is tested first, so argv[1] is read only when it exists.
  if (argc < 2 || (!scene && std::strcmp(argv[1], "clear") != 0)) {
    std::fprintf(stderr, "usage: bare_sdl clear|scene\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  // SDL applies these attributes when it creates the window and context, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_Window* window =
      SDL_CreateWindow("bare", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  Scene s;
  if (scene) SetUp(s);
  // Both modes swap once per turn of the loop. The turn that sees Escape still draws and swaps its
  // frame before the loop ends.
  for (bool running = true; running;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) running = false;
      // Repeats are ignored, so holding Space down steps once. Object 5 is followed by 0.
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_SPACE && !e.key.repeat)
        s.Object = (s.Object + 1) % 6;
    }
    if (scene) Draw(s);
    else glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
