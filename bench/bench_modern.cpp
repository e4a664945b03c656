// bench_modern - OpenGLutils::LoadTexture against what an adopter writes by hand, in an OpenGL
// 3.3 core context: libjpeg-turbo or libpng (and stb_image for PNG) decoding rows bottom first,
// then glTexImage2D and glGenerateMipmap with the same filters and wraps. The methods take turns
// round by round (their order alternating), so a load on the machine falls on both alike; the
// texels of every level are compared before any timing. Prints each image's median times and
// the ratio ours / by hand.
// Usage: bench_modern [ROUNDS [NAME]]   (9 rounds by default; NAME: only the images whose name
// holds it, as "JPEG 512")
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>

#include "EncodePng.h"
#include "OpenGLutils/Texture.h"
#include "TestImages.h"

namespace {

// The texture parameters both sides set: LoadTexture's defaults.
void SetParameters() {
  // These calls act on whatever texture is bound to GL_TEXTURE_2D, so Upload binds its new name
  // before it comes here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Expects tightly packed rows that are already bottom first, because glTexImage2D takes the first
// row in memory as the lower edge. Four channels give RGBA8 and any other count is treated as RGB,
// so Pixels must hold three or four bytes a texel.
GLuint Upload(int Width, int Height, int Channels, const unsigned char* Pixels) {
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  SetParameters();
  // Rows of three-byte texels need not end on a multiple of 4: at a width of 5 a row is 15 bytes,
  // and at GL's default alignment of 4 each next row would be read from 16 bytes on.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, Channels == 4 ? GL_RGBA8 : GL_RGB8, Width, Height, 0,
               Channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, Pixels);
  // Back to GL's default, since the loads compared run by turns in this one context and should
  // find the same state.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Level 0 must be complete by now, as the smaller levels are derived from it.
  glGenerateMipmap(GL_TEXTURE_2D);
  return Name;
}

// libjpeg-turbo at its defaults, rows written bottom first.
GLuint ByHandJpeg(const std::string& Path) {
  std::FILE* In = std::fopen(Path.c_str(), "rb");
  if (!In) return 0;
  // The error manager has to be in place before jpeg_create_decompress, which may already report
  // through it. With the handlers of jpeg_std_error a fatal decoding error ends the process, so it
  // does not come back to the caller as 0.
  jpeg_decompress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_decompress(&Info);
  jpeg_stdio_src(&Info, In);
  jpeg_read_header(&Info, TRUE);
  // Belongs between jpeg_read_header, which sets the default output colour space, and
  // jpeg_start_decompress, which settles the conversion and the output size read below.
  Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&Info);
  const int Width = int(Info.output_width), Height = int(Info.output_height);
  std::vector<unsigned char> Pixels(size_t(Width) * Height * 3);
  while (Info.output_scanline < Info.output_height) {
    // The library delivers rows top first, so each goes to its mirrored place: at a height of 512,
    // scanline 0 lands in row 511 and scanline 511 in row 0. jpeg_read_scanlines advances
    // output_scanline, which both moves the target and ends the loop.
    JSAMPROW Row = Pixels.data() + size_t(Height - 1 - int(Info.output_scanline)) * Width * 3;
    jpeg_read_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  std::fclose(In);
  return Upload(Width, Height, 3, Pixels.data());
}

// libpng's simplified interface, rows bottom first (a negative stride).
GLuint ByHandPng(const std::string& Path) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) return 0;
  // The file's alpha flag picks the layout, and assigning Image.format asks libpng to convert to 8
  // bits a channel in that layout. It must happen before PNG_IMAGE_SIZE and PNG_IMAGE_ROW_STRIDE,
  // which are worked out from the format.
  const int Channels = (Image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  Image.format = Channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<unsigned char> Pixels(PNG_IMAGE_SIZE(Image));
  const png_int_32 Stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(Image));
  if (!png_image_finish_read(&Image, nullptr, Pixels.data(), Stride, nullptr)) return 0;
  return Upload(int(Image.width), int(Image.height), Channels, Pixels.data());
}

// The final 0 given to stbi_load keeps the file's own channel count, which goes to Upload
// unchanged; the files main writes have 3 or 4. The flip flag is state inside stb_image, so it is
// set here and not assumed.
GLuint ByHandStb(const std::string& Path) {
  stbi_set_flip_vertically_on_load(1);
  int Width = 0, Height = 0, Channels = 0;
  unsigned char* Pixels = stbi_load(Path.c_str(), &Width, &Height, &Channels, 0);
  if (!Pixels) return 0;
  const GLuint Name = Upload(Width, Height, Channels, Pixels);
  stbi_image_free(Pixels);
  return Name;
}

// Keeps only the texture name from the result, so deleting it falls to the caller, as with the
// by-hand loaders.
GLuint Ours(const std::string& Path) { return OpenGLutils::LoadTexture(Path).Texture; }

// Every level as RGBA bytes.
std::vector<unsigned char> Levels(GLuint Name) {
  std::vector<unsigned char> All;
  glBindTexture(GL_TEXTURE_2D, Name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // A level that was never defined reports a width of 0, which ends the loop. A full chain for a
  // side of 512 gives ten levels, 512 down to 1.
  for (int Level = 0;; ++Level) {
    GLint Width = 0, Height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &Height);
    if (Width <= 0) break;
    // An offset is kept, not a pointer, because resize may move the buffer. Reading as RGBA fills
    // in 255 for a texture without alpha, so textures stored with three and four channels can
    // still be compared.
    const size_t At = All.size();
    All.resize(At + size_t(Width) * Height * 4);
    glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, All.data() + At);
  }
  return All;
}

// Wall time of one load in seconds, or -1 if the loader returned 0. glFinish falls inside the
// timed span because GL calls may return before their work is done; the deletion falls outside it,
// and glDeleteTextures ignores a name of 0.
double Seconds(const std::function<GLuint(const std::string&)>& Load, const std::string& Path) {
  const auto Start = std::chrono::steady_clock::now();
  GLuint Name = Load(Path);
  glFinish();
  const double Elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  glDeleteTextures(1, &Name);
  return Name ? Elapsed : -1;
}

// Sorts its own copy. An even count gives the upper of the two middle values: of four, the third
// smallest. Values must not be empty, which main ensures by running at least one round.
double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// Rows top first (Channels 3 or 4, R, G, B order) as a 24- or 32-bit BMP (BI_RGB, rows padded
// to 4 bytes, bottom first, blue first) or an uncompressed TGA (bottom first, blue first).
std::vector<uint8_t> EncodeBmpOrTga(bool Bmp, int Width, int Height, int Channels,
                                    const std::vector<uint8_t>& Rgb) {
  // A 24-bit BMP row of 5 texels is 15 bytes, and (15 + 3) & ~3 rounds it up to 16. The padding
  // byte keeps the zero that File is filled with.
  const size_t Row = size_t(Width) * Channels, Stride = Bmp ? (Row + 3) & ~size_t(3) : Row;
  const size_t Header = Bmp ? 54 : 18;
  std::vector<uint8_t> File(Header + Stride * Height, 0);
  // Stores Value lowest byte first, as both formats want it: Put(10, 54, 4) writes 54, 0, 0, 0.
  auto Put = [&](size_t At, uint32_t Value, int Bytes) {
    for (int K = 0; K < Bytes; ++K) File[At + K] = uint8_t(Value >> (8 * K));
  };
  if (Bmp) {
    // The fields left at zero matter too: a zero compression field is BI_RGB. The positive height
    // at offset 22 is what declares the rows bottom first.
    File[0] = 'B';
    File[1] = 'M';
    Put(2, uint32_t(File.size()), 4);
    Put(10, 54, 4);
    Put(14, 40, 4);
    Put(18, uint32_t(Width), 4);
    Put(22, uint32_t(Height), 4);
    Put(26, 1, 2);
    Put(28, uint32_t(Channels * 8), 2);
  } else {
    // Type 2 is uncompressed true colour. The low bits of byte 17 give the alpha depth, 8 for four
    // channels, and its clear origin bit says that the first row is the bottom one.
    File[2] = 2;
    Put(12, uint32_t(Width), 2);
    Put(14, uint32_t(Height), 2);
    File[16] = uint8_t(Channels * 8);
    File[17] = Channels == 4 ? 8 : 0;
  }
  for (int Y = 0; Y < Height; ++Y) {
    const uint8_t* In = Rgb.data() + size_t(Height - 1 - Y) * Row;
    uint8_t* Out = File.data() + Header + size_t(Y) * Stride;
    for (int X = 0; X < Width; ++X, In += Channels, Out += Channels) {
      Out[0] = In[2];
      Out[1] = In[1];
      Out[2] = In[0];
      if (Channels == 4) Out[3] = In[3];
    }
  }
  return File;
}

// A smooth picture with some detail, Channels bytes a texel, rows top first.
std::vector<uint8_t> Picture(int Width, int Height, int Channels) {
  // Colours wrap at 256 through the cast: at X = 100, Y = 64, K = 0 the sum is 100 + 192 + 100 =
  // 392, stored as 136. Alpha stays within 128 to 255.
  std::vector<uint8_t> P(size_t(Width) * Height * Channels);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int K = 0; K < Channels; ++K)
        P[(size_t(Y) * Width + X) * Channels + K] =
            uint8_t(K == 3 ? 128 + ((X ^ Y) & 127) : (X * (K + 1) + Y * (3 - K) + ((X * Y) >> 6)));
  return P;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number; raising it to 1 keeps the lists passed to Median
  // from being empty.
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // Has to precede SDL_Init, which picks the video driver. The last argument, 0, leaves a driver
  // already named in the environment alone.
  if (!std::getenv("DISPLAY")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // SDL reads these attributes when the window and context are created, so they come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* Window =
      SDL_CreateWindow("bench_modern", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
  if (!Context) return 1;
  std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  const std::string Dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  struct Entry {
    std::string Name, Path;
    std::function<GLuint(const std::string&)> ByHand;
    const char* HandName;
  };
  std::vector<Entry> Entries;
  for (int Side : {512, 2048}) {
    const std::string Tag = std::to_string(Side);
    JpegRequest Request;
    Request.Width = Request.Height = Side;
    Request.Quality = 90;
    const std::string Jpeg = Dir + "/bench_modern_" + Tag + ".jpg";
    WriteImageFile(Jpeg, EncodeJpeg(Request, Picture(Side, Side, 3).data()));
    Entries.push_back({"JPEG " + Tag, Jpeg, ByHandJpeg, "libjpeg-turbo"});
    for (int Channels : {3, 4}) {
      const std::string Png =
          Dir + "/bench_modern_" + Tag + "_" + std::to_string(Channels) + ".png";
      WriteImageFile(Png, EncodePng(Side, Side, Channels, Picture(Side, Side, Channels)));
      const std::string Kind = Channels == 4 ? "RGBA PNG " : "RGB PNG ";
      // Both entries share one file and one name, so a NAME filter selects the two decoders
      // together.
      Entries.push_back({Kind + Tag, Png, ByHandPng, "libpng"});
      Entries.push_back({Kind + Tag, Png, ByHandStb, "stb_image"});
    }
    const std::string Bmp = Dir + "/bench_modern_" + Tag + ".bmp";
    WriteImageFile(Bmp, EncodeBmpOrTga(true, Side, Side, 3, Picture(Side, Side, 3)));
    Entries.push_back({"24-bit BMP " + Tag, Bmp, ByHandStb, "stb_image"});
    const std::string Tga = Dir + "/bench_modern_" + Tag + ".tga";
    WriteImageFile(Tga, EncodeBmpOrTga(false, Side, Side, 4, Picture(Side, Side, 4)));
    Entries.push_back({"32-bit TGA " + Tag, Tga, ByHandStb, "stb_image"});
  }

  int Status = 0;
  std::printf("%-14s %-14s %10s %10s %7s\n", "image", "by hand", "ours ms", "hand ms", "ratio");
  const std::string Only = argc > 2 ? argv[2] : "";
  for (const Entry& E : Entries) {
    // An empty filter is found at position 0 of every name, so without a NAME argument nothing is
    // skipped.
    if (E.Name.find(Only) == std::string::npos) continue;
    GLuint A = Ours(E.Path), B = E.ByHand(E.Path);
    // A load that failed gives 0 and makes Same false before any texels are read, so it is
    // reported in the same words as a real difference. These first loads are untimed.
    const bool Same = A && B && Levels(A) == Levels(B);
    glDeleteTextures(1, &A);
    glDeleteTextures(1, &B);
    if (!Same) {
      std::printf("%-14s %-14s the texels differ\n", E.Name.c_str(), E.HandName);
      Status = 1;
      continue;
    }
    std::vector<double> Mine, Theirs;
    for (int R = 0; R < Rounds; ++R) {
      if (R % 2) {
        Mine.push_back(Seconds(Ours, E.Path));
        Theirs.push_back(Seconds(E.ByHand, E.Path));
      } else {
        Theirs.push_back(Seconds(E.ByHand, E.Path));
        Mine.push_back(Seconds(Ours, E.Path));
      }
    }
    const double M = Median(Mine), T = Median(Theirs);
    std::printf("%-14s %-14s %10.2f %10.2f %7.3f\n", E.Name.c_str(), E.HandName, M * 1000, T * 1000,
                M / T);
  }
  // Goes over all entries, including filtered ones, since every file was written. For a path
  // listed twice the second remove just fails, and its result is not used.
  for (const Entry& E : Entries) std::remove(E.Path.c_str());
  SDL_GL_DeleteContext(Context);
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return Status;
}
