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

// Expect counts here. main prints both totals at the end, and its exit code depends on Failures
// alone.
int Checks = 0;
int Failures = 0;

// Only counts and reports, so the caller goes on after a failed check. Code that cannot continue
// without the checked condition has to return or skip by itself, as CheckGoodLoad does after a
// failed load.
void Expect(bool Ok, const std::string& What) {
  ++Checks;
  if (Ok) return;
  ++Failures;
  std::printf("FAIL: %s\n", What.c_str());
  // Flushed at once, so that a failure already found still reaches the output if a later check
  // brings the process down.
  std::fflush(stdout);
}

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector and no error, because the stream's iterators
// then compare equal from the start. The comparisons that use the result are what notice it.
Bytes ReadWholeFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// --- Message boxes -------------------------------------------------------------------------

struct Box {
  std::string Caption;
  std::string Text;
  UINT Type;
};
// Filled by RecordBox while main has it set as the message box handler. Each check clears it just
// before the call it watches, so that what it finds belongs to that call alone.
std::vector<Box> Boxes;

// The strings are copied into the Box, so the pointers need to be valid only during the call.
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

// Reads whatever is bound to GL_TEXTURE_2D and takes no texture name. It therefore relies on the
// load before it having left its texture bound, which CheckGoodLoad tests separately.
Level0 ReadBound(GLenum Format) {
  Level0 Level;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Level.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &Level.Height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &Level.InternalFormat);
  // Any format but GL_RGBA counts as three bytes per texel, so callers may pass only GL_RGB or
  // GL_RGBA.
  size_t Channels = Format == GL_RGBA ? 4 : 3;
  Level.Texels.assign(
      static_cast<size_t>(Level.Width) * static_cast<size_t>(Level.Height) * Channels, 0);
  // With GL's default alignment of 4, a row of two RGB texels (6 bytes) would be padded to 8. The
  // 12-byte buffer of a 2 x 2 image would then be overrun and its second row shifted.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // A level without texels leaves the vector empty, and data() may then be null, so GL is not
  // asked for anything.
  if (!Level.Texels.empty())
    glGetTexImage(GL_TEXTURE_2D, 0, Format, GL_UNSIGNED_BYTE, Level.Texels.data());
  // Back to GL's default, so that the read-back leaves no trace in the state for the next load.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return Level;
}

// A binary PPM's pixels, top row first as stored.
bool ReadPpm(const std::string& Name, int& Width, int& Height, Bytes& Pixels) {
  Bytes File = ReadWholeFile(Name);
  // Used receives, through %n, the number of characters the header took up to the end of the
  // maximum value. %n does not count as a conversion, which is why sscanf must return 3 and not 4.
  int MaxValue = 0, Used = 0;
  std::string Text(File.begin(), File.end());
  if (std::sscanf(Text.c_str(), "P6 %d %d %d%n", &Width, &Height, &MaxValue, &Used) != 3 ||
      MaxValue != 255)
    return false;
  // Exactly one whitespace byte separates the header from the pixels. For "P6\n4 2\n255\n", Used
  // is 10, so the pixels start at 11 and take 4 x 2 x 3 = 24 bytes. Skipping whitespace in the
  // format string instead could swallow pixel bytes that look like blanks.
  size_t Start = static_cast<size_t>(Used) + 1, Size = static_cast<size_t>(Width) * Height * 3;
  if (File.size() < Start + Size) return false;
  Pixels.assign(File.begin() + static_cast<long>(Start),
                File.begin() + static_cast<long>(Start + Size));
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

// Loads one image and then inspects what the load left in GL: the binding, the filters and level
// 0. Nothing is bound here, so a loader that restored the previous binding would fail these
// checks.
void CheckGoodLoad(const GoodCase& Case) {
  std::string What = std::string(Case.Name) + (Case.FromResource ? " (resource)" : " (file)");
  Boxes.clear();
  GLuint Texture = 0;
  // The filters travel unchanged; these two are not the demo's, so a default would show.
  bool Loaded =
      LoadTextureImage(Case.Name, Texture, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST, Case.FromResource);
  Expect(Loaded, What + ": loads");
  Expect(Boxes.empty(), What + ": no message box");
  // Without a texture the remaining checks would read whatever an earlier case left bound and
  // report misleading failures.
  if (!Loaded) return;
  Expect(Texture != 0 && glIsTexture(Texture), What + ": a texture name");
  GLint Bound = 0, Mag = 0, Min = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &Mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &Min);
  Expect(static_cast<GLuint>(Bound) == Texture, What + ": left bound");
  Expect(Mag == GL_NEAREST && Min == GL_LINEAR_MIPMAP_NEAREST, What + ": filters as passed");
  Level0 Level = ReadBound(Case.Format);
  // The message gives the size found, not the one wanted, so a failed line shows what GL really
  // holds.
  Expect(
      Level.Width == Case.Width && Level.Height == Case.Height,
      What + ": level 0 is " + std::to_string(Level.Width) + " x " + std::to_string(Level.Height));
  Expect(Level.InternalFormat == Case.InternalFormat,
         What + ": internal format " + std::to_string(Level.InternalFormat));
  Expect(Level.Texels == Case.Texels, What + ": texels as the image has them, bottom row first");
}

// --- Loads that fail -----------------------------------------------------------------------

struct FailCase {
  const char* Name;
  bool FromResource;
  const char* Caption;  // nullptr: no message box
  std::string Text;
};

// Checks that a failing load returns false, leaves the caller's variable alone and shows exactly
// the expected box, or none where Caption is null. Text is not looked at in that case.
void CheckFailedLoad(const FailCase& Case) {
  std::string What = std::string(Case.Name) + (Case.FromResource ? " (resource)" : " (file)");
  Boxes.clear();
  // An arbitrary value put in beforehand: a loader that cleared or overwrote the variable on its
  // way to failing would be noticed.
  GLuint Texture = 4321;
  bool Loaded = LoadTextureImage(Case.Name, Texture, GL_LINEAR, GL_LINEAR, Case.FromResource);
  Expect(!Loaded, What + ": fails");
  Expect(Texture == 4321, What + ": the caller's texture variable unchanged");
  if (!Case.Caption) {
    Expect(Boxes.empty(), What + ": no message box (" + std::to_string(Boxes.size()) + " shown)");
    return;
  }
  Expect(Boxes.size() == 1, What + ": one message box, not " + std::to_string(Boxes.size()));
  // The count check above has already recorded the failure; without this return Boxes[0] would not
  // exist. With more than one box, the first is still compared.
  if (Boxes.empty()) return;
  Expect(Boxes[0].Caption == Case.Caption, What + ": caption " + Quoted(Boxes[0].Caption));
  Expect(Boxes[0].Text == Case.Text, What + ": text " + Quoted(Boxes[0].Text));
  Expect(Boxes[0].Type == MB_OK,
         What + ": an OK button and no icon (style " + std::to_string(Boxes[0].Type) + ")");
}

// A file held open by another handle that shares nothing: every reader's open is refused.
struct ExclusiveHold {
  HANDLE Handle;
  // The defaults refuse all sharing; other arguments make it a plain open handle, as the "written"
  // files in LoaderSuite need. The file must already exist. A failed open throws nothing and
  // leaves INVALID_HANDLE_VALUE, so users check Handle themselves, since otherwise a refusal seen
  // later would prove nothing.
  explicit ExclusiveHold(const char* Name, DWORD Access = GENERIC_READ | GENERIC_WRITE,
                         DWORD Share = 0)
      : Handle(CreateFileA(Name, Access, Share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  // The file is free again at the end of the enclosing block, and LoaderSuite counts on that when
  // it loads locked.bmp once more.
  ~ExclusiveHold() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};

// FALSE lets the copy replace an existing file of that name.
bool CopyOf(const char* From, const char* To) { return CopyFileA(From, To, FALSE) != FALSE; }

// What the suites make beside the images. They go at the end, and before the start too (after
// a run that was stopped half-way), so that every run finds the folder as the first one did.
const char* const MadeFiles[] = {"locked.bmp",  "locked.jpg",  "locked.tga", "written.bmp",
                                 "written.jpg", "written.tga", "shared.bin"};
// Directories whose names end like images, to show that a directory is refused where a file is
// expected.
const char* const MadeFolders[] = {"dir.bmp", "dir.tga"};

// Results are ignored on purpose of the call: names that do not exist yet simply fail to be
// deleted.
void RemoveMadeFiles() {
  for (const char* Name : MadeFiles) DeleteFileA(Name);
  for (const char* Name : MadeFolders) RemoveDirectoryA(Name);
}

// --- The suites ------------------------------------------------------------------------------

// An exception that escapes a suite is one failure; the next suite still runs.
void RunSuite(const char* Name, void (*Suite)()) {
  // Catches only what derives from std::exception. The checks after the throw do not run, so the
  // printed number of checks drops as well.
  try {
    Suite();
  } catch (const std::exception& E) {
    Expect(false, std::string(Name) + ": unexpected exception: " + E.what());
  }
}

// The handler sees each real box with the style it shows; the box is answered with its first
// button.
void MessageBoxSuite() {
  // Answer is the first button of each style: OK for the first three, Yes for MB_YESNO. RecordBox
  // must already be installed when this suite runs.
  struct Shown {
    UINT Style;
    int Answer;
  } const Styles[] = {{MB_OK, IDOK},
                      {MB_OK | MB_ICONERROR, IDOK},
                      {MB_OKCANCEL | MB_ICONWARNING, IDOK},
                      {MB_YESNO | MB_ICONQUESTION, IDYES}};
  for (const Shown& Box : Styles) {
    std::string What = "message box of style " + std::to_string(Box.Style);
    Boxes.clear();
    int Answer = MessageBoxA(nullptr, "Some text", "Caption", Box.Style);
    Expect(Answer == Box.Answer, What + ": answered " + std::to_string(Answer));
    Expect(Boxes.size() == 1, What + ": one box seen");
    if (Boxes.size() != 1) continue;
    Expect(Boxes[0].Caption == "Caption" && Boxes[0].Text == "Some text",
           What + ": caption and text");
    Expect(Boxes[0].Type == Box.Style, What + ": seen as style " + std::to_string(Boxes[0].Type));
  }
}

// Compares the resource compiled into the executable with rgb.tga on disk, so the folder must hold
// the same file the program was built from.
void ResourceStreamSuite() {
  Bytes Rgb = ReadWholeFile("rgb.tga");
  {
    TResourceStream Stream(HInstance, "rgb", "TGA");
    Expect(Stream.Size() == static_cast<int64_t>(Rgb.size()),
           "stream rgb/TGA: the resource's size");
    // Two reads, 18 bytes and then the rest, so that the second one has to continue where the
    // first stopped.
    Bytes Head(18), Rest(Rgb.size() - 18);
    Stream.ReadBuffer(Head.data(), Head.size());
    Expect(Stream.Position() == 18, "stream: position after reading 18 bytes");
    Stream.ReadBuffer(Rest.data(), Rest.size());
    Head.insert(Head.end(), Rest.begin(), Rest.end());
    Expect(Head == Rgb, "stream: the bytes compiled in are the file's");
    // Asking for nothing at the end must be accepted, even with a null buffer. A throw here would
    // leave the suite and be counted by RunSuite.
    Stream.ReadBuffer(nullptr, 0);
    unsigned char Extra = 0;
    Expect(Stream.Read(&Extra, 1) == 0, "stream: Read at the end gives 0 bytes");
    // At the same position Read reports a short count while ReadBuffer throws. Both the
    // exception's type and its exact text are checked; another text leaves ReadError false.
    bool ReadError = false;
    try {
      Stream.ReadBuffer(&Extra, 1);
    } catch (const EReadError& E) {
      ReadError = std::string(E.what()) == "Stream read error";
    }
    Expect(ReadError, "stream: ReadBuffer past the end throws EReadError \"Stream read error\"");
  }
  {
    TResourceStream Stream(nullptr, "RGB", "tga");  // any module value is the executable here
    Expect(Stream.Size() == static_cast<int64_t>(Rgb.size()),
           "stream: names and types match whatever their case");
    // Five bytes more than the resource has, so that Read must cut the request down and return the
    // real size.
    Bytes Partial(Rgb.size() + 5);
    Expect(Stream.Read(Partial.data(), Partial.size()) == Rgb.size(),
           "stream: Read copies what is left");
  }
  // Four ways to miss: a known name under the wrong type, an unknown name, an empty name, and a
  // name with its extension still on.
  struct Missing {
    const char* Name;
    const char* Type;
  } const MissingStreams[] = {{"rgb", "BMP"}, {"nosuch", "TGA"}, {"", "TGA"}, {"rgb.tga", "TGA"}};
  for (const Missing& M : MissingStreams) {
    std::string What = std::string("stream ") + Quoted(M.Name) + "/" + M.Type;
    // Stays empty if the constructor does not throw, and then cannot equal the expected message.
    // For the empty name that message is "Resource  not found", with two blanks.
    std::string Text;
    try {
      TResourceStream Stream(HInstance, M.Name, M.Type);
    } catch (const EResNotFound& E) {
      Text = E.what();
    }
    Expect(Text == std::string("Resource ") + M.Name + " not found",
           What + ": EResNotFound, " + Quoted(Text));
  }
}

// Needs dir.bmp and locked.tga, which main makes before it runs the suites.
void FileRoutinesSuite() {
  Expect(FileExists("wall.bmp"), "FileExists: a file");
  Expect(!FileExists("dir.bmp"), "FileExists: a directory is no file");
  Expect(!FileExists("missing.bmp"), "FileExists: a missing file");
  Expect(!FileExists(""), "FileExists: the empty name");
  for (const char* Name : {"missing.bmp", "dir.bmp"}) {
    bool Refused = false;
    try {
      TBinaryFile File(Name);
    } catch (const EInOutError&) {
      Refused = true;
    }
    Expect(Refused, std::string("TBinaryFile ") + Name + ": EInOutError");
  }
  {
    Bytes Rgb = ReadWholeFile("rgb.tga");
    TBinaryFile File("rgb.tga");
    Expect(File.FileSize() == static_cast<int64_t>(Rgb.size()), "TBinaryFile: FileSize");
    // Ten bytes more than the file holds: BlockRead must return the file's size and not throw. The
    // surplus is trimmed off below before the bytes are compared.
    Bytes Got(Rgb.size() + 10);
    Expect(File.BlockRead(Got.data(), Got.size()) == Rgb.size(),
           "TBinaryFile: BlockRead stops at the end");
    Got.resize(Rgb.size());
    Expect(Got == Rgb, "TBinaryFile: the file's bytes");
    // Reading at the end gives 0, whereas reading after Close throws. The two cases must stay
    // distinct.
    Expect(File.BlockRead(Got.data(), 1) == 0, "TBinaryFile: nothing more at the end");
    File.Close();
    bool Refused = false;
    try {
      File.BlockRead(Got.data(), 1);
    } catch (const EInOutError&) {
      Refused = true;
    }
    Expect(Refused, "TBinaryFile: reading after Close throws EInOutError");
  }
  {
    // Others may read and write the file while it is open for reading.
    HANDLE Writer = CreateFileA("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    // WriteFile requires this when no OVERLAPPED is passed; the count itself is not used.
    DWORD Written = 0;
    WriteFile(Writer, "abc", 3, &Written, nullptr);
    TBinaryFile File("shared.bin");
    // Windows checks a new open against the sharing of every handle already open. This one
    // succeeds only if TBinaryFile also lets others write.
    HANDLE Second = CreateFileA("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    Expect(Second != INVALID_HANDLE_VALUE,
           "TBinaryFile: another writer can open the file meanwhile");
    // Written after File was opened, so a size remembered from the opening would give 3 and not 6.
    WriteFile(Writer, "def", 3, &Written, nullptr);
    // Eight zeroed bytes: the request for 8 returns 6, and the zeros left behind end the string
    // for the comparison.
    char Got[8] = {0};
    Expect(File.FileSize() == 6 && File.BlockRead(Got, sizeof Got) == 6 &&
               std::string(Got) == "abcdef",
           "TBinaryFile: reads what the writer wrote meanwhile");
    if (Second != INVALID_HANDLE_VALUE) CloseHandle(Second);
    CloseHandle(Writer);
  }
  {
    ExclusiveHold Hold("locked.tga");
    bool Refused = false;
    try {
      TBinaryFile File("locked.tga");
    } catch (const EInOutError&) {
      Refused = true;
    }
    // The hold is checked along with the refusal, because a missing locked.tga would also make the
    // open throw.
    Expect(Hold.Handle != INVALID_HANDLE_VALUE && Refused,
           "TBinaryFile: a file another process holds without sharing: EInOutError");
  }
}

// Needs a current GL context and RecordBox as the message box handler. The expected texels are
// built first, then come the loads that succeed, those that fail, and the files held open by other
// handles.
void LoaderSuite() {
  int Width = 0, Height = 0;
  Bytes Picture;
  Expect(ReadPpm("colour.ppm", Width, Height, Picture), "colour.ppm: djpeg's reference decode");
  Bytes JpegTexels;  // bottom row first, R, G, B, 255
  // The PPM has its top row first and GL returns the bottom row first, so rows are taken from
  // Height - 1 down to 0. Each pixel gains an alpha of 255, as the JPEG cases expect GL_RGBA.
  for (int Row = Height - 1; Row >= 0; --Row)
    for (int Column = 0; Column < Width; ++Column) {
      const unsigned char* P = &Picture[(static_cast<size_t>(Row) * Width + Column) * 3];
      JpegTexels.insert(JpegTexels.end(), {P[0], P[1], P[2], 255});
    }
  const Bytes WallTexels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x30, 0x20, 0x10};
  // Red and blue differ in every texel, so swapped channels would show.
  const Bytes RgbTexels = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  const Bytes GrayTexels = {0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x40, 0x40, 0x40};
  const Bytes Rle8Texels = {0x30, 0x20, 0x10, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF};
  // Eight texels for a 4 x 2 image, in groups of 3 equal, 2 different and 3 equal. The first row
  // ends after the fourth texel, so the middle group runs across the row boundary.
  Bytes RleTexels;
  for (int I = 0; I < 3; ++I) RleTexels.insert(RleTexels.end(), {0x30, 0x20, 0x10, 0x40});
  RleTexels.insert(RleTexels.end(), {0x31, 0x21, 0x11, 0x41, 0x32, 0x22, 0x12, 0x42});
  for (int I = 0; I < 3; ++I) RleTexels.insert(RleTexels.end(), {0x33, 0x23, 0x13, 0x43});
  // The values rise from 10 to 120 down the picture from its top row; here the bottom row (70 to
  // 120) comes first.
  const Bytes PngRgbTexels = {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60};
  Bytes PngAlphaTexels;  // the file's rows top first, samples 7, 14, .. 224
  // Sixteen samples are one row of 4 RGBA texels. Row 1 gives 17 x 7 = 119 up to 32 x 7 = 224,
  // then row 0 gives 7 up to 112, so everything fits in a byte.
  for (int Row : {1, 0})
    for (int K = 0; K < 16; ++K)
      PngAlphaTexels.push_back(static_cast<unsigned char>((Row * 16 + K + 1) * 7));
  Bytes CmykTexels;  // R = C' x K' / 255 rounded, C' the stored (inverted) sample, and so on
  // Four colours, each 8 texels wide, make a row of 32. All 8 rows are the same, so this case says
  // nothing about row order.
  for (int Row = 0; Row < 8; ++Row)
    for (int Block = 0; Block < 4; ++Block) {
      static const unsigned char Colours[4][3] = {
          {255, 0, 0}, {127, 127, 127}, {255, 255, 255}, {167, 111, 55}};
      for (int K = 0; K < 8; ++K)
        CmykTexels.insert(CmykTexels.end(),
                          {Colours[Block][0], Colours[Block][1], Colours[Block][2], 255});
    }

  // Each image appears as a file and as a resource with the same expected texels, so both routes
  // must agree. RGB cases expect the internal format 3 and RGBA cases GL_RGBA; these are compared
  // as numbers, so an equivalent format under another value would fail.
  const GoodCase Good[] = {
      {"wall.bmp", false, GL_RGB, 3, 2, 2, WallTexels},
      {"wall.bmp", true, GL_RGB, 3, 2, 2, WallTexels},
      {"WALL.Bmp", true, GL_RGB, 3, 2, 2,
       WallTexels},  // the resource WALL: names match whatever the case
      {"rgb.tga", false, GL_RGB, 3, 2, 2, RgbTexels},
      {"rgb.tga", true, GL_RGB, 3, 2, 2, RgbTexels},
      {"rle.tga", false, GL_RGBA, GL_RGBA, 4, 2, RleTexels},
      {"rle.tga", true, GL_RGBA, GL_RGBA, 4, 2, RleTexels},
      {"gray.tga", false, GL_RGB, 3, 2, 2, GrayTexels},
      {"gray.tga", true, GL_RGB, 3, 2, 2, GrayTexels},
      {"rle8.bmp", false, GL_RGB, 3, 2, 2, Rle8Texels},
      {"rle8.bmp", true, GL_RGB, 3, 2, 2, Rle8Texels},
      {"colour.jpg", false, GL_RGBA, GL_RGBA, Width, Height, JpegTexels},
      {"colour.jpg", true, GL_RGBA, GL_RGBA, Width, Height, JpegTexels},
      {"data\\colour.jpg", true, GL_RGBA, GL_RGBA, Width, Height,
       JpegTexels},  // resource data\colour
      {"rgb.png", false, GL_RGB, 3, 2, 2, PngRgbTexels},
      {"rgb.png", true, GL_RGB, 3, 2, 2, PngRgbTexels},
      {"alpha.png", false, GL_RGBA, GL_RGBA, 4, 2, PngAlphaTexels},
      {"alpha.png", true, GL_RGBA, GL_RGBA, 4, 2, PngAlphaTexels},
      {"cmyk.jpg", false, GL_RGBA, GL_RGBA, 32, 8, CmykTexels},
      {"cmyk.jpg", true, GL_RGBA, GL_RGBA, 32, 8, CmykTexels},
  };
  for (const GoodCase& C : Good) CheckGoodLoad(C);

  // Captions and texts are compared to the letter, including the two blanks in "File not found  -
  // missing.tga". The same image can fail differently by route: tiny.tga is silent as a file but
  // shows a box as a resource. A folder stays part of a resource's name, so ".\\wall.bmp" does not
  // find WALL.
  const FailCase Failed[] = {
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
  for (const FailCase& C : Failed) CheckFailedLoad(C);

  // Held open elsewhere without sharing: CreateFileA refuses the BMP reader, the JPEG component's
  // file cannot be opened, and the TGA reader's file fails below its checks (no message).
  Expect(CopyOf("wall.bmp", "locked.bmp") && CopyOf("colour.jpg", "locked.jpg"), "copies to hold");
  {
    // locked.tga is not copied here: main made it earlier, because FileRoutinesSuite holds it too.
    ExclusiveHold Bmp("locked.bmp"), Jpg("locked.jpg"), Tga("locked.tga");
    Expect(Bmp.Handle != INVALID_HANDLE_VALUE && Jpg.Handle != INVALID_HANDLE_VALUE &&
               Tga.Handle != INVALID_HANDLE_VALUE,
           "files held without sharing");
    CheckFailedLoad({"locked.bmp", false, "BMP Unit", "Error opening locked.bmp"});
    CheckFailedLoad({"locked.jpg", false, "BMP Unit", "Couldn't load JPG - \"locked.jpg\""});
    CheckFailedLoad({"locked.tga", false, nullptr, ""});
  }
  // Shows that the refusals above came from the hold and not from a bad copy.
  CheckGoodLoad({"locked.bmp", false, GL_RGB, 3, 2, 2, WallTexels});  // released again

  // Open for writing elsewhere, everything shared: the BMP reader and the JPEG component let
  // others read but not write, so their opens are refused; the TGA reader lets others write.
  Expect(CopyOf("wall.bmp", "written.bmp") && CopyOf("colour.jpg", "written.jpg") &&
             CopyOf("rgb.tga", "written.tga"),
         "copies to write");
  {
    const DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // These handles would allow any other access. A refusal therefore comes from the reader's own
    // share mode, which does not permit the writer that is already there.
    ExclusiveHold Bmp("written.bmp", GENERIC_WRITE, ShareAll),
        Jpg("written.jpg", GENERIC_WRITE, ShareAll), Tga("written.tga", GENERIC_WRITE, ShareAll);
    Expect(Bmp.Handle != INVALID_HANDLE_VALUE && Jpg.Handle != INVALID_HANDLE_VALUE &&
               Tga.Handle != INVALID_HANDLE_VALUE,
           "files open for writing");
    CheckFailedLoad({"written.bmp", false, "BMP Unit", "Error opening written.bmp"});
    CheckFailedLoad({"written.jpg", false, "BMP Unit", "Couldn't load JPG - \"written.jpg\""});
    CheckGoodLoad({"written.tga", false, GL_RGB, 3, 2, 2, RgbTexels});
  }
}

// OpenGLutils inside a host program: the host's pixel-store state and a bound unpack buffer
// (through WGL's entry points, as the module gets them), images from memory, the message route.
void ForHostPrograms(const char*, const char*, void* User) { ++*static_cast<int*>(User); }

// Sets up GL state that a host might have, loads through it, and checks that the picture is right
// and the state is kept. After that come images from memory and the routing of messages.
void HostProgramSuite() {
  const Bytes WallTexels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x30, 0x20, 0x10};
  const Bytes RgbTexels = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  using GenBuffersCall = void(APIENTRY*)(GLsizei, GLuint*);
  using BindBufferCall = void(APIENTRY*)(GLenum, GLuint);
  using BufferDataCall = void(APIENTRY*)(GLenum, ptrdiff_t, const void*, GLenum);
  // The detour through void (*)() lets the later casts to the real signatures pass without GCC's
  // function type warning. wglGetProcAddress needs a current context to return anything.
  auto Entry = [](const char* Name) {
    return reinterpret_cast<void (*)()>(wglGetProcAddress(Name));
  };
  const auto GenBuffers = reinterpret_cast<GenBuffersCall>(Entry("glGenBuffers"));
  const auto BindBuffer = reinterpret_cast<BindBufferCall>(Entry("glBindBuffer"));
  const auto BufferData = reinterpret_cast<BufferDataCall>(Entry("glBufferData"));
  const GLenum UnpackBuffer = 0x88EC, UnpackBinding = 0x88EF;  // GL_PIXEL_UNPACK_BUFFER(_BINDING)
  const char* Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Pixel buffers are core from GL 2.1 on: "2.1" and "4.6" pass, "1.5" and "2.0" do not. On an
  // older GL the buffer part is skipped and the rest of the suite still runs.
  const bool PixelBuffers =
      Version && (Version[0] > '2' || (Version[0] == '2' && Version[2] >= '1'));
  Expect(!PixelBuffers || (GenBuffers && BindBuffer && BufferData),
         "host: WGL gives the buffer calls");
  GLuint Buffer = 0;
  if (PixelBuffers && GenBuffers && BindBuffer && BufferData) {
    GenBuffers(1, &Buffer);
    BindBuffer(UnpackBuffer, Buffer);
    // While an unpack buffer is bound, GL takes the pixel pointer of an upload as an offset into
    // that buffer. A load that left it bound could not produce the wall's texels.
    Bytes Junk(4096, 0x77);
    BufferData(UnpackBuffer, static_cast<ptrdiff_t>(Junk.size()), Junk.data(),
               0x88E0 /* STREAM_DRAW */);
  }
  // Values that would spoil the upload if they were left in force: with a row length of 7, RGB
  // rows lie 21 bytes apart and not the 6 of a two-texel row, and the skip moves each start by 3
  // bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
  CheckGoodLoad({"wall.bmp", false, GL_RGB, 3, 2, 2, WallTexels});
  GLint Alignment = 0, RowLength = 0, Skip = 0, Bound = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &RowLength);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &Skip);
  Expect(Alignment == 1 && RowLength == 7 && Skip == 1, "host: its pixel-store state kept");
  if (Buffer) {
    glGetIntegerv(UnpackBinding, &Bound);
    Expect(static_cast<GLuint>(Bound) == Buffer, "host: its unpack buffer still bound");
    // Unbound here so that the loads from memory below start without it. The pixel-store values go
    // back to GL's defaults for the same reason.
    BindBuffer(UnpackBuffer, 0);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

  Bytes Rgb = ReadWholeFile("rgb.tga");
  GLuint Texture = 0;
  Boxes.clear();
  // The name has no file behind it; it is there for its extension and for messages.
  Expect(LoadTextureImageFromMemory(Rgb.data(), Rgb.size(), "in memory.tga", Texture, GL_NEAREST,
                                    GL_NEAREST),
         "memory: rgb.tga loads");
  Expect(ReadBound(GL_RGB).Texels == RgbTexels, "memory: texels as from the file");
  // Run before the host's handler is set, to show that messages still go to a message box by
  // default.
  CheckFailedLoad({"missing.tga", false, "TGA Texture", "File not found  - missing.tga"});
  int Routed = 0;
  Boxes.clear();
  SetTextureMessageHandler(ForHostPrograms, &Routed);
  // Twenty bytes are TGA's 18-byte header and 2 more, too few for four different 24-bit texels.
  // This failure and the missing file below are the two messages expected in Routed.
  Expect(!LoadTextureImageFromMemory(Rgb.data(), 20, "cut.tga", Texture, GL_NEAREST, GL_NEAREST),
         "memory: a cut image fails");
  Expect(!LoadTextureImage("missing.bmp", Texture, GL_NEAREST, GL_NEAREST, false),
         "route: missing.bmp fails");
  // The handler holds a pointer to the local Routed, so it has to be removed before this function
  // returns.
  SetTextureMessageHandler(nullptr, nullptr);
  Expect(Routed == 2 && Boxes.empty(), "route: two messages to the host's handler, no box (" +
                                           std::to_string(Routed) + " routed)");
}

}  // namespace

int main(int argc, char** argv) {
  PlatformStartup();
  // PlatformStartup chose the JPEG reader's default from the screen it found.
  HDC Screen = GetDC(nullptr);
  // Bits per plane times planes: 8 x 1 gives 8 and expects jf8Bit, 32 x 1 gives 32 and expects
  // jf24Bit.
  int Depth = GetDeviceCaps(Screen, BITSPIXEL) * GetDeviceCaps(Screen, PLANES);
  ReleaseDC(nullptr, Screen);
  Expect(
      DefaultJPEGPixelFormat() == (Depth <= 8 ? jf8Bit : jf24Bit),
      "the JPEG reader's default pixel format for a screen of " + std::to_string(Depth) + " bits");
  if (argc == 3 && std::string(argv[1]) == "depth") {
    // Confirms that the screen really has the depth named on the command line; otherwise the check
    // above could pass without having tested that depth.
    Expect(Depth == std::atoi(argv[2]),
           "the screen has " + std::to_string(Depth) + " bits per pixel");
  } else {
    // Has to come before the folders are made, since CreateDirectoryA fails on a folder left from
    // an earlier run.
    RemoveMadeFiles();
    for (const char* Name : MadeFolders)
      Expect(CreateDirectoryA(Name, nullptr), std::string("a directory named ") + Name);
    Expect(CopyOf("rgb.tga", "locked.tga"), "a copy to hold");
    // These two suites use neither GL nor the box handler, so they run even where no context can
    // be made.
    RunSuite("resource stream", ResourceStreamSuite);
    RunSuite("file routines", FileRoutinesSuite);
    if (CreateHiddenGLContext()) {
      std::printf("GL: %s, %s\n", glGetString(GL_VERSION), glGetString(GL_RENDERER));
      // Set before the suites that look at Boxes, and taken out again once they are done.
      SetMessageBoxHandler(RecordBox, nullptr);
      RunSuite("message boxes", MessageBoxSuite);
      RunSuite("loader", LoaderSuite);
      RunSuite("host program", HostProgramSuite);
      SetMessageBoxHandler(nullptr, nullptr);
      DestroyHiddenGLContext();
    } else {
      // Counted as a failure, so that a run which had to leave out the GL suites cannot exit with
      // 0.
      Expect(false, "a hidden window with a WGL context");
    }
    RemoveMadeFiles();
  }
  PlatformShutdown();
  std::printf("%d checks, %d failed\n", Checks, Failures);
  return Failures ? 1 : 0;
}
