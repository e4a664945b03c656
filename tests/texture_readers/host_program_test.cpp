// host_program_test.cpp - OpenGLutils inside a host program: the host's pixel-store state and
// pixel buffers around a load, images loaded from memory, and the message route.
// glGenBuffers, glBindBuffer, glBufferData (OpenGL 1.5) from glext.h's prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <utility>
#include <vector>

#include "OpenGLutils.h"
#include "ReaderTestSupport.h"
#include "Vcl.h"

namespace {

// One image of each reader with rows whose width needs padding or skipping to come out right.
struct HostImage {
  std::string Name;
  Bytes File;
};

Bytes TgaOf(int W, int H, int Depth) {
  TgaFields F;
  F.Width = uint16_t(W);
  F.Height = uint16_t(H);
  F.Depth = uint8_t(Depth);
  return TgaFile(F, TgaPixels(NoisePicture(W, H, Depth / 8, unsigned(W * 31 + H))));
}

Bytes BmpOf(int W, int H) {
  BmpFields F;
  F.Width = W;
  F.Height = H;
  return BmpFile(F, {}, BmpBlock(NoisePicture(W, H, 3, unsigned(W * 17 + H)), 0x5A));
}

Bytes JpegOf(int W, int H) {
  TempDir Dir;
  PnmImage Picture = MakeTestPicture(W, H, 3);
  WritePnm(Dir.Path("in.ppm"), Picture);
  EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Dir.Path("out.jpg")) +
                       " " + ShellQuote(Dir.Path("in.ppm"))),
            0);
  return ReadBytes(Dir.Path("out.jpg"));
}

const std::vector<HostImage>& HostImages() {
  static const std::vector<HostImage> Images = {
      {"5x3.tga", TgaOf(5, 3, 24)},
      {"5x3-32.tga", TgaOf(5, 3, 32)},
      {"7x6.bmp", BmpOf(7, 6)},
      {"3x2.bmp", BmpOf(3, 2)},
      {"5x4.tga", TgaOf(5, 4, 24)},  // level 0 by gluScaleImage
      {"1x5.tga", TgaOf(1, 5, 24)},
      {"5x5.jpg", JpegOf(5, 5)},
      {"9x7.jpg", JpegOf(9, 7)},
      {"7x3.png", PngFile(NoisePicture(7, 3, 3, 73))},
      {"5x2-rgba.png", PngFile(NoisePicture(5, 2, 4, 52))},
  };
  return Images;
}

// Every pixel-store parameter the guard holds, in a fixed order, with GL's initial value.
const std::vector<std::pair<GLenum, GLint>>& StoreParameters() {
  static const std::vector<std::pair<GLenum, GLint>> Parameters = {
      {GL_UNPACK_SWAP_BYTES, 0},   {GL_UNPACK_LSB_FIRST, 0},   {GL_UNPACK_ROW_LENGTH, 0},
      {GL_UNPACK_SKIP_ROWS, 0},    {GL_UNPACK_SKIP_PIXELS, 0}, {GL_UNPACK_ALIGNMENT, 4},
      {GL_UNPACK_IMAGE_HEIGHT, 0}, {GL_UNPACK_SKIP_IMAGES, 0}, {GL_PACK_SWAP_BYTES, 0},
      {GL_PACK_LSB_FIRST, 0},      {GL_PACK_ROW_LENGTH, 0},    {GL_PACK_SKIP_ROWS, 0},
      {GL_PACK_SKIP_PIXELS, 0},    {GL_PACK_ALIGNMENT, 4},
  };
  return Parameters;
}

// One way a host may have left GL before a load. The buffer flags default to false, so a row that
// only sets pixel-store values can stop after Store.
struct HostState {
  const char* Name;
  std::vector<std::pair<GLenum, GLint>> Store;
  bool UnpackBuffer = false;  // a buffer bound to GL_PIXEL_UNPACK_BUFFER
  bool PackBuffer = false;
};

std::vector<GLint> StoreValues() {
  std::vector<GLint> Values;
  for (const auto& P : StoreParameters()) {
    GLint V = -1;
    glGetIntegerv(P.first, &V);
    Values.push_back(V);
  }
  return Values;
}

GLint Binding(GLenum Name) {
  GLint V = -1;
  glGetIntegerv(Name, &V);
  return V;
}

class HostProgramTest : public GLTextureTest {};

// A host that has set any of these gets the textures it gets at GL's initial state, and its own
// state back.
TEST_F(HostProgramTest, TheHostsPixelStoreStateAndPixelBuffersChangeNoTextureAndAreKept) {
  const HostState States[] = {
      {"unpack alignment 1", {{GL_UNPACK_ALIGNMENT, 1}}},
      {"unpack alignment 2", {{GL_UNPACK_ALIGNMENT, 2}}},
      {"unpack alignment 8", {{GL_UNPACK_ALIGNMENT, 8}}},
      {"unpack row length 13", {{GL_UNPACK_ROW_LENGTH, 13}}},
      {"unpack skip pixels 2, rows 1", {{GL_UNPACK_SKIP_PIXELS, 2}, {GL_UNPACK_SKIP_ROWS, 1}}},
      {"unpack swap bytes, LSB first", {{GL_UNPACK_SWAP_BYTES, 1}, {GL_UNPACK_LSB_FIRST, 1}}},
      {"unpack image height 7, skip images 1",
       {{GL_UNPACK_IMAGE_HEIGHT, 7}, {GL_UNPACK_SKIP_IMAGES, 1}}},
      {"pack alignment 8, row length 11, skips 3 and 2",
       {{GL_PACK_ALIGNMENT, 8},
        {GL_PACK_ROW_LENGTH, 11},
        {GL_PACK_SKIP_PIXELS, 3},
        {GL_PACK_SKIP_ROWS, 2}}},
      {"pack swap bytes, LSB first", {{GL_PACK_SWAP_BYTES, 1}, {GL_PACK_LSB_FIRST, 1}}},
      {"unpack buffer bound", {}, true, false},
      {"pack buffer bound", {}, false, true},
      {"all of them",
       {{GL_UNPACK_ALIGNMENT, 1},
        {GL_UNPACK_ROW_LENGTH, 17},
        {GL_UNPACK_SKIP_PIXELS, 1},
        {GL_UNPACK_SKIP_ROWS, 2},
        {GL_UNPACK_SWAP_BYTES, 1},
        {GL_PACK_ALIGNMENT, 2},
        {GL_PACK_ROW_LENGTH, 9},
        {GL_PACK_SKIP_ROWS, 1}},
       true,
       true},
  };
  GLuint Buffers[2] = {0, 0};
  glGenBuffers(2, Buffers);
  std::vector<uint8_t> Junk(1 << 16, 0x77);
  for (GLenum Target : {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_PACK_BUFFER}) {
    glBindBuffer(Target, Target == GL_PIXEL_UNPACK_BUFFER ? Buffers[0] : Buffers[1]);
    glBufferData(Target, GLsizeiptr(Junk.size()), Junk.data(), GL_STREAM_DRAW);
    glBindBuffer(Target, 0);
  }
  MessageBoxRecorder Boxes;
  for (const HostImage& Image : HostImages()) {
    SCOPED_TRACE(Image.Name);
    GLuint Reference = 0;
    ASSERT_TRUE(LoadTextureImageFromMemory(Image.File.data(), Image.File.size(), Image.Name,
                                           Reference, GL_NEAREST, GL_NEAREST));
    const TexelImage Want = ReadTexture(Reference);
    const std::vector<GLint> Initial = StoreValues();
    for (const HostState& State : States) {
      SCOPED_TRACE(State.Name);
      for (const auto& P : State.Store) glPixelStorei(P.first, P.second);
      if (State.UnpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, Buffers[0]);
      if (State.PackBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, Buffers[1]);
      const std::vector<GLint> Host = StoreValues();
      GLuint Texture = 0;
      const bool Loaded = LoadTextureImageFromMemory(Image.File.data(), Image.File.size(),
                                                     Image.Name, Texture, GL_NEAREST, GL_NEAREST);
      EXPECT_EQ(StoreValues(), Host) << "the host's pixel-store state changed";
      EXPECT_EQ(Binding(GL_PIXEL_UNPACK_BUFFER_BINDING),
                State.UnpackBuffer ? GLint(Buffers[0]) : 0);
      EXPECT_EQ(Binding(GL_PIXEL_PACK_BUFFER_BINDING), State.PackBuffer ? GLint(Buffers[1]) : 0);
      // Back to GL's initial state for the read-back, which the same state would change.
      for (size_t I = 0; I < StoreParameters().size(); ++I)
        glPixelStorei(StoreParameters()[I].first, Initial[I]);
      glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      EXPECT_TRUE(Loaded);
      if (!Loaded) continue;
      const TexelImage Got = ReadTexture(Texture);
      EXPECT_EQ(Got.Width, Want.Width);
      EXPECT_EQ(Got.Height, Want.Height);
      EXPECT_EQ(Got.InternalFormat, Want.InternalFormat);
      EXPECT_TRUE(Got.Rgba == Want.Rgba) << "level 0 differs from the load at GL's initial state";
      glDeleteTextures(1, &Texture);
    }
    glDeleteTextures(1, &Reference);
  }
  EXPECT_TRUE(Boxes.Boxes().empty());
  glDeleteBuffers(2, Buffers);
}

// --- Images already in memory -------------------------------------------------------------

TEST_F(HostProgramTest, AnImageInMemoryLoadsAsItsFileAndFailsWithTheResourceBranchsMessages) {
  TempDir Dir;
  MessageBoxRecorder Boxes;
  for (const HostImage& Image : HostImages()) {
    SCOPED_TRACE(Image.Name);
    WriteBytes(Dir.Path(Image.Name), Image.File);
    GLuint FromFile = 0;
    GLuint FromMemory = 0;
    ASSERT_TRUE(LoadTextureImage(Dir.Path(Image.Name), FromFile, GL_NEAREST, GL_NEAREST, false));
    ASSERT_TRUE(LoadTextureImageFromMemory(Image.File.data(), Image.File.size(), Image.Name,
                                           FromMemory, GL_NEAREST, GL_NEAREST));
    EXPECT_TRUE(ReadTexture(FromMemory).Rgba == ReadTexture(FromFile).Rgba);
    // Cut short: the resource branch's message, with the name as passed.
    Boxes.Clear();
    GLuint Kept = UntouchedName;
    EXPECT_FALSE(LoadTextureImageFromMemory(Image.File.data(), 10, Image.Name, Kept, GL_NEAREST,
                                            GL_NEAREST));
    EXPECT_EQ(Kept, UntouchedName);
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    const bool Jpeg = Image.Name.find(".jpg") != std::string::npos;
    const bool Png = Image.Name.find(".png") != std::string::npos;
    EXPECT_EQ(Boxes.Boxes()[0].Text, Jpeg  ? "Couldn't load JPG Resource - \"" + Image.Name + "\""
                                     : Png ? "Couldn't load PNG Resource - \"" + Image.Name + "\""
                                           : "Unable to read from resource - " + Image.Name);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, Png ? "PNG Unit" : "BMP Unit");
  }
  // No resource is looked up: a name whose resource name is empty loads as well.
  const HostImage& Tga = HostImages()[0];
  GLuint Texture = 0;
  EXPECT_TRUE(LoadTextureImageFromMemory(Tga.File.data(), Tga.File.size(), ".tga", Texture,
                                         GL_NEAREST, GL_NEAREST));
  // Names no reader takes, and null data with a size, give false without a message and leave
  // no bytes pending for the next resource stream.
  Boxes.Clear();
  RegisterResourceCopy("Next", "TGA", Tga.File);
  GLuint Kept = UntouchedName;
  EXPECT_FALSE(LoadTextureImageFromMemory(Tga.File.data(), Tga.File.size(), "photo.jpeg", Kept,
                                          GL_NEAREST, GL_NEAREST));
  EXPECT_FALSE(LoadTextureImageFromMemory(nullptr, 5, "photo.tga", Kept, GL_NEAREST, GL_NEAREST));
  EXPECT_EQ(Kept, UntouchedName);
  EXPECT_TRUE(Boxes.Boxes().empty());
  TResourceStream Next(HInstance, "Next", "TGA");
  EXPECT_EQ(Next.Size(), int64_t(Tga.File.size()));
  // An empty image in memory is an empty resource: its reader's short-read message.
  EXPECT_FALSE(LoadTextureImageFromMemory(nullptr, 0, "empty.bmp", Kept, GL_NEAREST, GL_NEAREST));
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Unable to read from resource - empty.bmp");
}

// --- The message route ---------------------------------------------------------------------

struct Routed {
  std::vector<std::pair<std::string, std::string>> Messages;  // caption, text
  bool LoadInside = false;  // a load from the resources inside the handler
  bool InsideResult = false;
};

void Collect(const char* Caption, const char* Text, void* User) {
  Routed& Seen = *static_cast<Routed*>(User);
  Seen.Messages.emplace_back(Caption, Text);
  if (Seen.LoadInside) {
    Seen.LoadInside = false;
    GLuint Texture = 0;
    Seen.InsideResult = LoadTextureImage("Inside.tga", Texture, GL_NEAREST, GL_NEAREST, true);
  }
}

TEST_F(HostProgramTest, EveryReadersMessageGoesToTheHostsHandlerUntilItIsTakenAway) {
  TempDir Dir;
  MessageBoxRecorder Boxes;  // the box, where the message goes without a handler
  const struct {
    std::string Name;
    bool FromResource;
    std::string Caption, Text;
  } Cases[] = {
      {Dir.Path("missing.bmp"), false, "BMP Unit", "Error opening " + Dir.Path("missing.bmp")},
      {Dir.Path("missing.jpg"), false, "BMP Unit",
       "Couldn't load JPG - \"" + Dir.Path("missing.jpg") + "\""},
      {Dir.Path("missing.tga"), false, "TGA Texture",
       "File not found  - " + Dir.Path("missing.tga")},
      {"Absent.bmp", true, "BMP Texture", "File not found in resource - Absent.bmp"},
      {"Absent.jpg", true, "JPG Texture", "File not found in resource - Absent.jpg"},
      {"Absent.tga", true, "TGA Texture", "File not found in resource - Absent.tga"},
      {Dir.Path("missing.png"), false, "PNG Unit",
       "Couldn't load PNG - \"" + Dir.Path("missing.png") + "\""},
      {"Absent.png", true, "PNG Unit", "File not found in resource - Absent.png"},
  };
  Routed Seen;
  SetTextureMessageHandler(&Collect, &Seen);
  for (const auto& C : Cases) {
    GLuint Texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(C.Name, Texture, GL_NEAREST, GL_NEAREST, C.FromResource));
    EXPECT_EQ(Texture, UntouchedName);
  }
  ASSERT_EQ(Seen.Messages.size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); ++I) {
    EXPECT_EQ(Seen.Messages[I].first, Cases[I].Caption);
    EXPECT_EQ(Seen.Messages[I].second, Cases[I].Text);
  }
  EXPECT_TRUE(Boxes.Boxes().empty()) << "a box shown although a handler is set";
  // The handler may load itself, from the real resources even while a load from memory raised
  // the message.
  RegisterResourceCopy("Inside", "TGA", HostImages()[0].File);
  Seen.LoadInside = true;
  GLuint Texture = UntouchedName;
  EXPECT_FALSE(LoadTextureImageFromMemory(HostImages()[0].File.data(), 5, "short.tga", Texture,
                                          GL_NEAREST, GL_NEAREST));
  EXPECT_TRUE(Seen.InsideResult);
  // nullptr: the box again, with the same caption and text.
  SetTextureMessageHandler(nullptr, &Seen);
  Seen.Messages.clear();
  EXPECT_FALSE(LoadTextureImage("Absent.tga", Texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(Seen.Messages.empty());
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Caption, "TGA Texture");
  EXPECT_EQ(Boxes.Boxes()[0].Text, "File not found in resource - Absent.tga");
  EXPECT_EQ(Boxes.Boxes()[0].Type, unsigned(MB_OK));
}

// A handler that counts the process's open files when it is called.
void CountOpenFilesAtMessage(const char*, const char*, void* User) {
  *static_cast<int*>(User) = CountOpenFiles();
}

TEST_F(HostProgramTest, OnlyThePngAndJpegReadersStillHoldTheFileAtTheirMessage) {
  TempDir Dir;
  // Bytes that every reader refuses from a file with a message of its own (no signature, no
  // image type it takes). PNG and JPEG keep the file open through their message and upload, BMP
  // and TGA close it once decoded.
  const Bytes Refused(40, 0x20);
  const struct {
    const char* Name;
    bool HeldOpen;
  } Cases[] = {
      {"blank.bmp", false}, {"blank.tga", false}, {"blank.png", true}, {"blank.jpg", true}};
  int OpenAtMessage = -1;
  SetTextureMessageHandler(&CountOpenFilesAtMessage, &OpenAtMessage);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteBytes(Dir.Path(C.Name), Refused);
    OpenAtMessage = -1;
    const int OpenBefore = CountOpenFiles();
    GLuint Texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(Dir.Path(C.Name), Texture, GL_NEAREST, GL_NEAREST, false));
    EXPECT_EQ(OpenAtMessage, OpenBefore + (C.HeldOpen ? 1 : 0));
    EXPECT_EQ(CountOpenFiles(), OpenBefore);
  }
  SetTextureMessageHandler(nullptr, nullptr);
}

}  // namespace
