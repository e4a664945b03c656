// texture_test.cpp - the texture module of the Win32 program under Wine: images from files through
// kernel32 and from the executable's own resources through FindResourceA and its kin, uploaded
// with Wine's opengl32 and glu32 into a WGL context, and every message shown by the real
// MessageBoxA (seen through Platform.h's handler). Run from a folder holding make_images.sh's
// files; prints one line per failed check and exits 1 if any failed.
//   wine_texture_test.exe            the whole suite
//   wine_texture_test.exe depth N    only: the JPEG component's default follows a screen of N bits
#include "Win32.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OpenGLutils.h"
#include "Platform.h"
#include "Vcl.h"

namespace {

int Checks = 0;
int Failures = 0;

void Expect(bool Ok, const std::string& What) {
  ++Checks;
  if (Ok) return;
  ++Failures;
  std::printf("FAIL: %s\n", What.c_str());
  std::fflush(stdout);
}

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

using Bytes = std::vector<unsigned char>;

Bytes ReadWholeFile(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Message boxes -------------------------------------------------------------------------

struct Box {
  std::string Caption;
  std::string Text;
  UINT Type;
};
std::vector<Box> Boxes;

void RecordBox(void*, LPCSTR Text, LPCSTR Caption, UINT Type) {
  Boxes.push_back({Caption, Text, Type});
}

// --- Texture read-back ---------------------------------------------------------------------

struct Level0 {
  GLint Width = 0;
  GLint Height = 0;
  GLint InternalFormat = 0;
  Bytes Texels;  // rows bottom first, tightly packed
};

Level0 ReadBound(GLenum Format) {
  Level0 level;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level.Height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.InternalFormat);
  size_t channels = Format == GL_RGBA ? 4 : 3;
  level.Texels.assign(
      static_cast<size_t>(level.Width) * static_cast<size_t>(level.Height) * channels, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!level.Texels.empty())
    glGetTexImage(GL_TEXTURE_2D, 0, Format, GL_UNSIGNED_BYTE, level.Texels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return level;
}

// A binary PPM's pixels, top row first as stored.
bool ReadPpm(const std::string& Name, int& Width, int& Height, Bytes& Pixels) {
  Bytes file = ReadWholeFile(Name);
  int maxValue = 0, used = 0;
  std::string text(file.begin(), file.end());
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &Width, &Height, &maxValue, &used) != 3 ||
      maxValue != 255)
    return false;
  size_t start = static_cast<size_t>(used) + 1, size = static_cast<size_t>(Width) * Height * 3;
  if (file.size() < start + size) return false;
  Pixels.assign(file.begin() + static_cast<long>(start),
                file.begin() + static_cast<long>(start + size));
  return true;
}

// --- Loads that make a texture --------------------------------------------------------------

struct GoodCase {
  const char* Name;
  bool FromResource;
  GLenum Format;         // what the texture holds: GL_RGB or GL_RGBA
  GLint InternalFormat;  // as GL reports it
  GLint Width, Height;
  Bytes Texels;  // level 0, bottom row first
};

void CheckGoodLoad(const GoodCase& Case) {
  std::string what = std::string(Case.Name) + (Case.FromResource ? " (resource)" : " (file)");
  Boxes.clear();
  GLuint texture = 0;
  // The filters travel unchanged; these two are not the demo's, so a default would show.
  bool loaded =
      LoadTextureImage(Case.Name, texture, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST, Case.FromResource);
  Expect(loaded, what + ": loads");
  Expect(Boxes.empty(), what + ": no message box");
  if (!loaded) return;
  Expect(texture != 0 && glIsTexture(texture), what + ": a texture name");
  GLint bound = 0, mag = 0, min = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  Expect(static_cast<GLuint>(bound) == texture, what + ": left bound");
  Expect(mag == GL_NEAREST && min == GL_LINEAR_MIPMAP_NEAREST, what + ": filters as passed");
  Level0 level = ReadBound(Case.Format);
  Expect(
      level.Width == Case.Width && level.Height == Case.Height,
      what + ": level 0 is " + std::to_string(level.Width) + " x " + std::to_string(level.Height));
  Expect(level.InternalFormat == Case.InternalFormat,
         what + ": internal format " + std::to_string(level.InternalFormat));
  Expect(level.Texels == Case.Texels, what + ": texels as the image has them, bottom row first");
}

// --- Loads that fail -----------------------------------------------------------------------

struct FailCase {
  const char* Name;
  bool FromResource;
  const char* Caption;  // nullptr: no message box
  std::string Text;
};

void CheckFailedLoad(const FailCase& Case) {
  std::string what = std::string(Case.Name) + (Case.FromResource ? " (resource)" : " (file)");
  Boxes.clear();
  GLuint texture = 4321;
  bool loaded = LoadTextureImage(Case.Name, texture, GL_LINEAR, GL_LINEAR, Case.FromResource);
  Expect(!loaded, what + ": fails");
  Expect(texture == 4321, what + ": the caller's texture variable unchanged");
  if (!Case.Caption) {
    Expect(Boxes.empty(), what + ": no message box (" + std::to_string(Boxes.size()) + " shown)");
    return;
  }
  Expect(Boxes.size() == 1, what + ": one message box, not " + std::to_string(Boxes.size()));
  if (Boxes.empty()) return;
  Expect(Boxes[0].Caption == Case.Caption, what + ": caption " + Quoted(Boxes[0].Caption));
  Expect(Boxes[0].Text == Case.Text, what + ": text " + Quoted(Boxes[0].Text));
  Expect(Boxes[0].Type == MB_OK,
         what + ": an OK button and no icon (style " + std::to_string(Boxes[0].Type) + ")");
}

// A file held open by another handle that shares nothing: every reader's open is refused.
struct ExclusiveHold {
  HANDLE Handle;
  explicit ExclusiveHold(const char* Name, DWORD Access = GENERIC_READ | GENERIC_WRITE,
                         DWORD Share = 0)
      : Handle(CreateFileA(Name, Access, Share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~ExclusiveHold() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};

bool CopyOf(const char* From, const char* To) { return CopyFileA(From, To, FALSE) != FALSE; }

// What the suites make beside the images. They go at the end, and before the start too (after
// a run that was stopped half-way), so that every run finds the folder as the first one did.
const char* const MadeFiles[] = {"locked.bmp",  "locked.jpg",  "locked.tga", "written.bmp",
                                 "written.jpg", "written.tga", "shared.bin"};
const char* const MadeFolders[] = {"dir.bmp", "dir.tga"};

void RemoveMadeFiles() {
  for (const char* name : MadeFiles) DeleteFileA(name);
  for (const char* name : MadeFolders) RemoveDirectoryA(name);
}

// --- The suites ------------------------------------------------------------------------------

// An exception that escapes a suite is one failure; the next suite still runs.
void RunSuite(const char* Name, void (*Suite)()) {
  try {
    Suite();
  } catch (const std::exception& e) {
    Expect(false, std::string(Name) + ": unexpected exception: " + e.what());
  }
}

// The handler sees each real box with the style it shows; the box is answered with its first
// button.
void MessageBoxSuite() {
  struct Shown {
    UINT Style;
    int Answer;
  } const shown[] = {{MB_OK, IDOK},
                     {MB_OK | MB_ICONERROR, IDOK},
                     {MB_OKCANCEL | MB_ICONWARNING, IDOK},
                     {MB_YESNO | MB_ICONQUESTION, IDYES}};
  for (const Shown& box : shown) {
    std::string what = "message box of style " + std::to_string(box.Style);
    Boxes.clear();
    int answer = MessageBoxA(nullptr, "Some text", "Caption", box.Style);
    Expect(answer == box.Answer, what + ": answered " + std::to_string(answer));
    Expect(Boxes.size() == 1, what + ": one box seen");
    if (Boxes.size() != 1) continue;
    Expect(Boxes[0].Caption == "Caption" && Boxes[0].Text == "Some text",
           what + ": caption and text");
    Expect(Boxes[0].Type == box.Style, what + ": seen as style " + std::to_string(Boxes[0].Type));
  }
}

void ResourceStreamSuite() {
  Bytes rgb = ReadWholeFile("rgb.tga");
  {
    TResourceStream stream(HInstance, "rgb", "TGA");
    Expect(stream.Size() == static_cast<int64_t>(rgb.size()),
           "stream rgb/TGA: the resource's size");
    Bytes head(18), rest(rgb.size() - 18);
    stream.ReadBuffer(head.data(), head.size());
    Expect(stream.Position() == 18, "stream: position after reading 18 bytes");
    stream.ReadBuffer(rest.data(), rest.size());
    head.insert(head.end(), rest.begin(), rest.end());
    Expect(head == rgb, "stream: the bytes compiled in are the file's");
    stream.ReadBuffer(nullptr, 0);
    unsigned char extra = 0;
    Expect(stream.Read(&extra, 1) == 0, "stream: Read at the end gives 0 bytes");
    bool readError = false;
    try {
      stream.ReadBuffer(&extra, 1);
    } catch (const EReadError& e) {
      readError = std::string(e.what()) == "Stream read error";
    }
    Expect(readError, "stream: ReadBuffer past the end throws EReadError \"Stream read error\"");
  }
  {
    TResourceStream stream(nullptr, "RGB", "tga");  // any module value is the executable here
    Expect(stream.Size() == static_cast<int64_t>(rgb.size()),
           "stream: names and types match whatever their case");
    Bytes partial(rgb.size() + 5);
    Expect(stream.Read(partial.data(), partial.size()) == rgb.size(),
           "stream: Read copies what is left");
  }
  struct Missing {
    const char* Name;
    const char* Type;
  } const missing[] = {{"rgb", "BMP"}, {"nosuch", "TGA"}, {"", "TGA"}, {"rgb.tga", "TGA"}};
  for (const Missing& m : missing) {
    std::string what = std::string("stream ") + Quoted(m.Name) + "/" + m.Type;
    std::string text;
    try {
      TResourceStream stream(HInstance, m.Name, m.Type);
    } catch (const EResNotFound& e) {
      text = e.what();
    }
    Expect(text == std::string("Resource ") + m.Name + " not found",
           what + ": EResNotFound, " + Quoted(text));
  }
}

void FileRoutinesSuite() {
  Expect(FileExists("wall.bmp"), "FileExists: a file");
  Expect(!FileExists("dir.bmp"), "FileExists: a directory is no file");
  Expect(!FileExists("missing.bmp"), "FileExists: a missing file");
  Expect(!FileExists(""), "FileExists: the empty name");
  for (const char* name : {"missing.bmp", "dir.bmp"}) {
    bool refused = false;
    try {
      TBinaryFile file(name);
    } catch (const EInOutError&) {
      refused = true;
    }
    Expect(refused, std::string("TBinaryFile ") + name + ": EInOutError");
  }
  {
    Bytes rgb = ReadWholeFile("rgb.tga");
    TBinaryFile file("rgb.tga");
    Expect(file.FileSize() == static_cast<int64_t>(rgb.size()), "TBinaryFile: FileSize");
    Bytes got(rgb.size() + 10);
    Expect(file.BlockRead(got.data(), got.size()) == rgb.size(),
           "TBinaryFile: BlockRead stops at the end");
    got.resize(rgb.size());
    Expect(got == rgb, "TBinaryFile: the file's bytes");
    Expect(file.BlockRead(got.data(), 1) == 0, "TBinaryFile: nothing more at the end");
    file.Close();
    bool refused = false;
    try {
      file.BlockRead(got.data(), 1);
    } catch (const EInOutError&) {
      refused = true;
    }
    Expect(refused, "TBinaryFile: reading after Close throws EInOutError");
  }
  {
    // Others may read and write the file while it is open for reading.
    HANDLE writer = CreateFileA("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(writer, "abc", 3, &written, nullptr);
    TBinaryFile file("shared.bin");
    HANDLE second = CreateFileA("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    Expect(second != INVALID_HANDLE_VALUE,
           "TBinaryFile: another writer can open the file meanwhile");
    WriteFile(writer, "def", 3, &written, nullptr);
    char got[8] = {0};
    Expect(file.FileSize() == 6 && file.BlockRead(got, sizeof got) == 6 &&
               std::string(got) == "abcdef",
           "TBinaryFile: reads what the writer wrote meanwhile");
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    CloseHandle(writer);
  }
  {
    ExclusiveHold hold("locked.tga");
    bool refused = false;
    try {
      TBinaryFile file("locked.tga");
    } catch (const EInOutError&) {
      refused = true;
    }
    Expect(hold.Handle != INVALID_HANDLE_VALUE && refused,
           "TBinaryFile: a file another process holds without sharing: EInOutError");
  }
}

void LoaderSuite() {
  int width = 0, height = 0;
  Bytes picture;
  Expect(ReadPpm("colour.ppm", width, height, picture), "colour.ppm: djpeg's reference decode");
  Bytes jpegTexels;  // bottom row first, R, G, B, 255
  for (int row = height - 1; row >= 0; --row)
    for (int column = 0; column < width; ++column) {
      const unsigned char* p = &picture[(static_cast<size_t>(row) * width + column) * 3];
      jpegTexels.insert(jpegTexels.end(), {p[0], p[1], p[2], 255});
    }
  const Bytes wallTexels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x30, 0x20, 0x10};
  const Bytes rgbTexels = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  const Bytes grayTexels = {0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x40, 0x40, 0x40};
  const Bytes rle8Texels = {0x30, 0x20, 0x10, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF};
  Bytes rleTexels;
  for (int i = 0; i < 3; ++i) rleTexels.insert(rleTexels.end(), {0x30, 0x20, 0x10, 0x40});
  rleTexels.insert(rleTexels.end(), {0x31, 0x21, 0x11, 0x41, 0x32, 0x22, 0x12, 0x42});
  for (int i = 0; i < 3; ++i) rleTexels.insert(rleTexels.end(), {0x33, 0x23, 0x13, 0x43});
  const Bytes pngRgbTexels = {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60};
  Bytes pngAlphaTexels;  // the file's rows top first, samples 7, 14, .. 224
  for (int row : {1, 0})
    for (int k = 0; k < 16; ++k)
      pngAlphaTexels.push_back(static_cast<unsigned char>((row * 16 + k + 1) * 7));
  Bytes cmykTexels;  // R = C' x K' / 255 rounded, C' the stored (inverted) sample, and so on
  for (int row = 0; row < 8; ++row)
    for (int block = 0; block < 4; ++block) {
      static const unsigned char colours[4][3] = {
          {255, 0, 0}, {127, 127, 127}, {255, 255, 255}, {167, 111, 55}};
      for (int k = 0; k < 8; ++k)
        cmykTexels.insert(cmykTexels.end(),
                          {colours[block][0], colours[block][1], colours[block][2], 255});
    }

  const GoodCase good[] = {
      {"wall.bmp", false, GL_RGB, 3, 2, 2, wallTexels},
      {"wall.bmp", true, GL_RGB, 3, 2, 2, wallTexels},
      {"WALL.Bmp", true, GL_RGB, 3, 2, 2,
       wallTexels},  // the resource WALL: names match whatever the case
      {"rgb.tga", false, GL_RGB, 3, 2, 2, rgbTexels},
      {"rgb.tga", true, GL_RGB, 3, 2, 2, rgbTexels},
      {"rle.tga", false, GL_RGBA, GL_RGBA, 4, 2, rleTexels},
      {"rle.tga", true, GL_RGBA, GL_RGBA, 4, 2, rleTexels},
      {"gray.tga", false, GL_RGB, 3, 2, 2, grayTexels},
      {"gray.tga", true, GL_RGB, 3, 2, 2, grayTexels},
      {"rle8.bmp", false, GL_RGB, 3, 2, 2, rle8Texels},
      {"rle8.bmp", true, GL_RGB, 3, 2, 2, rle8Texels},
      {"colour.jpg", false, GL_RGBA, GL_RGBA, width, height, jpegTexels},
      {"colour.jpg", true, GL_RGBA, GL_RGBA, width, height, jpegTexels},
      {"data\\colour.jpg", true, GL_RGBA, GL_RGBA, width, height,
       jpegTexels},  // resource data\colour
      {"rgb.png", false, GL_RGB, 3, 2, 2, pngRgbTexels},
      {"rgb.png", true, GL_RGB, 3, 2, 2, pngRgbTexels},
      {"alpha.png", false, GL_RGBA, GL_RGBA, 4, 2, pngAlphaTexels},
      {"alpha.png", true, GL_RGBA, GL_RGBA, 4, 2, pngAlphaTexels},
      {"cmyk.jpg", false, GL_RGBA, GL_RGBA, 32, 8, cmykTexels},
      {"cmyk.jpg", true, GL_RGBA, GL_RGBA, 32, 8, cmykTexels},
  };
  for (const GoodCase& c : good) CheckGoodLoad(c);

  const FailCase failed[] = {
      {"missing.bmp", false, "BMP Unit", "Error opening missing.bmp"},
      {"dir.bmp", false, "BMP Unit", "Error opening dir.bmp"},
      {"cut.bmp", false, "BMP Unit", "Error reading bitmap data"},
      {"missing.bmp", true, "BMP Texture", "File not found in resource - missing.bmp"},
      {".\\wall.bmp", true, "BMP Texture", "File not found in resource - .\\wall.bmp"},
      {"short.bmp", true, "BMP Unit", "Unable to read from resource - short.bmp"},
      {"missing.jpg", false, "BMP Unit", "Couldn't load JPG - \"missing.jpg\""},
      {"notjpeg.jpg", false, "BMP Unit", "Couldn't load JPG - \"notjpeg.jpg\""},
      {"empty.jpg", false, nullptr, ""},
      {"missing.jpg", true, "JPG Texture", "File not found in resource - missing.jpg"},
      {"wall.jpg", true, "JPG Texture", "File not found in resource - wall.jpg"},  // WALL is a BMP
      {"notjpeg.jpg", true, "BMP Unit", "Couldn't load JPG Resource - \"notjpeg.jpg\""},
      {"missing.png", false, "PNG Unit", "Couldn't load PNG - \"missing.png\""},
      {"notpng.png", false, "PNG Unit", "Couldn't load PNG - \"notpng.png\""},
      {"missing.png", true, "PNG Unit", "File not found in resource - missing.png"},
      {"notpng.png", true, "PNG Unit", "Couldn't load PNG Resource - \"notpng.png\""},
      {"missing.tga", false, "TGA Texture", "File not found  - missing.tga"},
      {"dir.tga", false, "TGA Texture", "File not found  - dir.tga"},
      {"tiny.tga", false, nullptr, ""},
      {"cut.tga", false, "TGA File Error", "Couldn't read file \"cut.tga\"."},
      {"grey24.tga", false, "TGA File Error",
       "Couldn't load \"grey24.tga\". Only 24 and 32bit TGA supported."},
      {"missing.tga", true, "TGA Texture", "File not found in resource - missing.tga"},
      {"tiny.tga", true, "BMP Unit", "Unable to read from resource - tiny.tga"},
      {"grey24.tga", true, "TGA File Error",
       "Couldn't load \"grey24.tga\". Only 24 and 32bit TGA supported."},
      // FIFOs: no wait for a writer. Wine's CreateFileA opens one (the BMP reader's own call)
      // and reads it as empty; the JPEG component refuses what is not a disk file; for the TGA
      // reader's FileExists Wine has no such file.
      {"fifo.bmp", false, "BMP Unit", "Error reading bitmap data"},
      {"fifo.jpg", false, "BMP Unit", "Couldn't load JPG - \"fifo.jpg\""},
      {"fifo.tga", false, "TGA Texture", "File not found  - fifo.tga"},
  };
  for (const FailCase& c : failed) CheckFailedLoad(c);

  // Held open elsewhere without sharing: CreateFileA refuses the BMP reader, the JPEG component's
  // file cannot be opened, and the TGA reader's file fails below its checks (no message).
  Expect(CopyOf("wall.bmp", "locked.bmp") && CopyOf("colour.jpg", "locked.jpg"), "copies to hold");
  {
    ExclusiveHold bmp("locked.bmp"), jpg("locked.jpg"), tga("locked.tga");
    Expect(bmp.Handle != INVALID_HANDLE_VALUE && jpg.Handle != INVALID_HANDLE_VALUE &&
               tga.Handle != INVALID_HANDLE_VALUE,
           "files held without sharing");
    CheckFailedLoad({"locked.bmp", false, "BMP Unit", "Error opening locked.bmp"});
    CheckFailedLoad({"locked.jpg", false, "BMP Unit", "Couldn't load JPG - \"locked.jpg\""});
    CheckFailedLoad({"locked.tga", false, nullptr, ""});
  }
  CheckGoodLoad({"locked.bmp", false, GL_RGB, 3, 2, 2, wallTexels});  // released again

  // Open for writing elsewhere, everything shared: the BMP reader and the JPEG component let
  // others read but not write, so their opens are refused; the TGA reader lets others write.
  Expect(CopyOf("wall.bmp", "written.bmp") && CopyOf("colour.jpg", "written.jpg") &&
             CopyOf("rgb.tga", "written.tga"),
         "copies to write");
  {
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    ExclusiveHold bmp("written.bmp", GENERIC_WRITE, shareAll),
        jpg("written.jpg", GENERIC_WRITE, shareAll), tga("written.tga", GENERIC_WRITE, shareAll);
    Expect(bmp.Handle != INVALID_HANDLE_VALUE && jpg.Handle != INVALID_HANDLE_VALUE &&
               tga.Handle != INVALID_HANDLE_VALUE,
           "files open for writing");
    CheckFailedLoad({"written.bmp", false, "BMP Unit", "Error opening written.bmp"});
    CheckFailedLoad({"written.jpg", false, "BMP Unit", "Couldn't load JPG - \"written.jpg\""});
    CheckGoodLoad({"written.tga", false, GL_RGB, 3, 2, 2, rgbTexels});
  }
}

// OpenGLutils inside a host program: the host's pixel-store state and a bound unpack buffer
// (through WGL's entry points, as the module gets them), images from memory, the message route.
void ForHostPrograms(const char*, const char*, void* User) { ++*static_cast<int*>(User); }

void HostProgramSuite() {
  const Bytes wallTexels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x30, 0x20, 0x10};
  const Bytes rgbTexels = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  using GenBuffers = void(APIENTRY*)(GLsizei, GLuint*);
  using BindBuffer = void(APIENTRY*)(GLenum, GLuint);
  using BufferData = void(APIENTRY*)(GLenum, ptrdiff_t, const void*, GLenum);
  auto entry = [](const char* Name) {
    return reinterpret_cast<void (*)()>(wglGetProcAddress(Name));
  };
  const auto genBuffers = reinterpret_cast<GenBuffers>(entry("glGenBuffers"));
  const auto bindBuffer = reinterpret_cast<BindBuffer>(entry("glBindBuffer"));
  const auto bufferData = reinterpret_cast<BufferData>(entry("glBufferData"));
  const GLenum unpackBuffer = 0x88EC, unpackBinding = 0x88EF;  // GL_PIXEL_UNPACK_BUFFER(_BINDING)
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool pixelBuffers =
      version && (version[0] > '2' || (version[0] == '2' && version[2] >= '1'));
  Expect(!pixelBuffers || (genBuffers && bindBuffer && bufferData),
         "host: WGL gives the buffer calls");
  GLuint buffer = 0;
  if (pixelBuffers && genBuffers && bindBuffer && bufferData) {
    genBuffers(1, &buffer);
    bindBuffer(unpackBuffer, buffer);
    Bytes junk(4096, 0x77);
    bufferData(unpackBuffer, static_cast<ptrdiff_t>(junk.size()), junk.data(),
               0x88E0 /* STREAM_DRAW */);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
  CheckGoodLoad({"wall.bmp", false, GL_RGB, 3, 2, 2, wallTexels});
  GLint alignment = 0, rowLength = 0, skip = 0, bound = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skip);
  Expect(alignment == 1 && rowLength == 7 && skip == 1, "host: its pixel-store state kept");
  if (buffer) {
    glGetIntegerv(unpackBinding, &bound);
    Expect(static_cast<GLuint>(bound) == buffer, "host: its unpack buffer still bound");
    bindBuffer(unpackBuffer, 0);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

  Bytes rgb = ReadWholeFile("rgb.tga");
  GLuint texture = 0;
  Boxes.clear();
  Expect(LoadTextureImageFromMemory(rgb.data(), rgb.size(), "in memory.tga", texture, GL_NEAREST,
                                    GL_NEAREST),
         "memory: rgb.tga loads");
  Expect(ReadBound(GL_RGB).Texels == rgbTexels, "memory: texels as from the file");
  CheckFailedLoad({"missing.tga", false, "TGA Texture", "File not found  - missing.tga"});
  int routed = 0;
  Boxes.clear();
  SetTextureMessageHandler(ForHostPrograms, &routed);
  Expect(!LoadTextureImageFromMemory(rgb.data(), 20, "cut.tga", texture, GL_NEAREST, GL_NEAREST),
         "memory: a cut image fails");
  Expect(!LoadTextureImage("missing.bmp", texture, GL_NEAREST, GL_NEAREST, false),
         "route: missing.bmp fails");
  SetTextureMessageHandler(nullptr, nullptr);
  Expect(routed == 2 && Boxes.empty(), "route: two messages to the host's handler, no box (" +
                                           std::to_string(routed) + " routed)");
}

}  // namespace

int main(int argc, char** argv) {
  PlatformStartup();
  // PlatformStartup chose the JPEG reader's default from the screen it found.
  HDC screen = GetDC(nullptr);
  int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  Expect(
      DefaultJPEGPixelFormat() == (depth <= 8 ? jf8Bit : jf24Bit),
      "the JPEG reader's default pixel format for a screen of " + std::to_string(depth) + " bits");
  if (argc == 3 && std::string(argv[1]) == "depth") {
    Expect(depth == std::atoi(argv[2]),
           "the screen has " + std::to_string(depth) + " bits per pixel");
  } else {
    RemoveMadeFiles();
    for (const char* name : MadeFolders)
      Expect(CreateDirectoryA(name, nullptr), std::string("a directory named ") + name);
    Expect(CopyOf("rgb.tga", "locked.tga"), "a copy to hold");
    RunSuite("resource stream", ResourceStreamSuite);
    RunSuite("file routines", FileRoutinesSuite);
    if (CreateHiddenGLContext()) {
      std::printf("GL: %s, %s\n", glGetString(GL_VERSION), glGetString(GL_RENDERER));
      SetMessageBoxHandler(RecordBox, nullptr);
      RunSuite("message boxes", MessageBoxSuite);
      RunSuite("loader", LoaderSuite);
      RunSuite("host program", HostProgramSuite);
      SetMessageBoxHandler(nullptr, nullptr);
      DestroyHiddenGLContext();
    } else {
      Expect(false, "a hidden window with a WGL context");
    }
    RemoveMadeFiles();
  }
  PlatformShutdown();
  std::printf("%d checks, %d failed\n", Checks, Failures);
  return Failures ? 1 : 0;
}
