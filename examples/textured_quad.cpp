// textured_quad - a GLFW program with the context today's tutorials make (OpenGL 3.3 core
// profile) that draws one textured quad through OpenGLutils::LoadTexture, the picture upright
// and filling the window. With a second argument it draws one frame, writes it there as a PPM
// and ends (how the tests run it headless); without, it shows the window until it is closed.
// Usage: textured_quad IMAGE [OUT.ppm]
// The GL calls come from the system's GL library here (GL_GLEXT_PROTOTYPES); a program for
// every platform gets them through glad or GLEW instead.
#define GL_GLEXT_PROTOTYPES 1
#define GLFW_INCLUDE_GLCOREARB
#include <GLFW/glfw3.h>

#include <cstdio>
#include <vector>

#include "OpenGLutils/Texture.h"

namespace {

const char* const VertexShader = R"(#version 330 core
layout(location = 0) in vec2 Corner;
out vec2 Coordinate;
void main() {
  Coordinate = (Corner + 1.0) * 0.5;  // t = 0 at the bottom: where the picture's bottom row is
  gl_Position = vec4(Corner, 0.0, 1.0);
})";

const char* const FragmentShader = R"(#version 330 core
in vec2 Coordinate;
out vec4 Colour;
uniform sampler2D Picture;
void main() { Colour = texture(Picture, Coordinate); })";

GLuint Compile(GLenum Kind, const char* Source) {
  const GLuint Shader = glCreateShader(Kind);
  glShaderSource(Shader, 1, &Source, nullptr);
  glCompileShader(Shader);
  GLint Done = 0;
  glGetShaderiv(Shader, GL_COMPILE_STATUS, &Done);
  if (!Done) {
    char Log[1024] = "";
    glGetShaderInfoLog(Shader, sizeof Log, nullptr, Log);
    std::fprintf(stderr, "textured_quad: shader: %s\n", Log);
  }
  return Shader;
}

// The frame's pixels, top row first, as a binary PPM.
bool WriteFrame(const char* Path, int Width, int Height) {
  std::vector<unsigned char> Rows(size_t(Width) * Height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Rows.data());
  std::FILE* Out = std::fopen(Path, "wb");
  if (!Out) return false;
  std::fprintf(Out, "P6\n%d %d\n255\n", Width, Height);
  for (int Row = Height - 1; Row >= 0; --Row)
    std::fwrite(Rows.data() + size_t(Row) * Width * 3, 1, size_t(Width) * 3, Out);
  return std::fclose(Out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: textured_quad IMAGE [OUT.ppm]\n");
    return 2;
  }
  const char* Shot = argc > 2 ? argv[2] : nullptr;
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);  // macOS gives nothing else
  if (Shot) glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* Window = glfwCreateWindow(256, 256, "textured_quad", nullptr, nullptr);
  if (!Window) {
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(Window);

  const OpenGLutils::TextureResult Texture = OpenGLutils::LoadTexture(argv[1]);
  if (!Texture) {
    std::fprintf(stderr, "textured_quad: %s\n", Texture.Message.c_str());
    glfwTerminate();
    return 1;
  }
  std::printf("%s: %d x %d, %d channels, texture %d x %d\n", argv[1], Texture.SourceWidth,
              Texture.SourceHeight, Texture.Channels, Texture.Width, Texture.Height);

  const GLuint Program = glCreateProgram();
  glAttachShader(Program, Compile(GL_VERTEX_SHADER, VertexShader));
  glAttachShader(Program, Compile(GL_FRAGMENT_SHADER, FragmentShader));
  glLinkProgram(Program);
  const float Corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint Array = 0, Buffer = 0;
  glGenVertexArrays(1, &Array);
  glBindVertexArray(Array);
  glGenBuffers(1, &Buffer);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof Corners, Corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);

  int Status = 0;
  do {
    int Width = 0, Height = 0;
    glfwGetFramebufferSize(Window, &Width, &Height);
    glViewport(0, 0, Width, Height);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(Program);
    glBindTexture(Texture.Target, Texture.Texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (Shot) {
      Status = glGetError() == GL_NO_ERROR && WriteFrame(Shot, Width, Height) ? 0 : 1;
      break;
    }
    glfwSwapBuffers(Window);
    glfwPollEvents();
  } while (!glfwWindowShouldClose(Window));
  glfwTerminate();
  return Status;
}
