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

// The seed depends on the size, so images of different sizes get different pictures: 5x3 gives 5 *
// 31 + 3 = 158. Depth / 8 is the channel count, 3 for 24 bits and 4 for 32.
Bytes TgaOf(int W, int H, int Depth) {
  TgaFields f;
  f.Width = uint16_t(W);
  f.Height = uint16_t(H);
  f.Depth = uint8_t(Depth);
  return TgaFile(f, TgaPixels(NoisePicture(W, H, Depth / 8, unsigned(W * 31 + H))));
}

// BMP rows end on a four-byte boundary. With three bytes a pixel, the 7-pixel row is 21 bytes
// stored as 24 and the 3-pixel row 9 stored as 12, so a reader that ignores the padding shears the
// picture.
Bytes BmpOf(int W, int H) {
  BmpFields f;
  f.Width = W;
  f.Height = H;
  return BmpFile(f, {}, BmpBlock(NoisePicture(W, H, 3, unsigned(W * 17 + H)), 0x5A));
}

// The JPEG is made by running cjpeg on a PPM in a directory of its own, and its bytes are read
// back before that directory object goes out of scope. The exit code is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value.
Bytes JpegOf(int W, int H) {
  TempDir dir;
  PnmImage picture = MakeTestPicture(W, H, 3);
  WritePnm(dir.Path("in.ppm"), picture);
  EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(dir.Path("out.jpg")) +
                       " " + ShellQuote(dir.Path("in.ppm"))),
            0);
  return ReadBytes(dir.Path("out.jpg"));
}

const std::vector<HostImage>& HostImages() {
  // Built once, at the first call, so cjpeg runs inside whichever test asks first. The extension
  // in each name chooses the reader and, in the memory test, the expected message. The first entry
  // has to stay a TGA: the tests below register its bytes as a TGA resource and load them under
  // .tga names.
  static const std::vector<HostImage> images = {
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
  return images;
}

// Every pixel-store parameter the guard holds, in a fixed order, with GL's initial value.
const std::vector<std::pair<GLenum, GLint>>& StoreParameters() {
  // StoreValues returns its values in this order, and the pixel-store test puts them back by
  // index, so both depend on one list.
  static const std::vector<std::pair<GLenum, GLint>> parameters = {
      {GL_UNPACK_SWAP_BYTES, 0},   {GL_UNPACK_LSB_FIRST, 0},   {GL_UNPACK_ROW_LENGTH, 0},
      {GL_UNPACK_SKIP_ROWS, 0},    {GL_UNPACK_SKIP_PIXELS, 0}, {GL_UNPACK_ALIGNMENT, 4},
      {GL_UNPACK_IMAGE_HEIGHT, 0}, {GL_UNPACK_SKIP_IMAGES, 0}, {GL_PACK_SWAP_BYTES, 0},
      {GL_PACK_LSB_FIRST, 0},      {GL_PACK_ROW_LENGTH, 0},    {GL_PACK_SKIP_ROWS, 0},
      {GL_PACK_SKIP_PIXELS, 0},    {GL_PACK_ALIGNMENT, 4},
  };
  return parameters;
}

// One way a host may have left GL before a load. The buffer flags default to false, so a row that
// only sets pixel-store values can stop after Store.
struct HostState {
  const char* Name;
  std::vector<std::pair<GLenum, GLint>> Store;
  bool UnpackBuffer = false;  // a buffer bound to GL_PIXEL_UNPACK_BUFFER
  bool PackBuffer = false;
};

// Reads the parameters back from GL. A query that GL rejects leaves v alone and shows as -1, which
// none of these parameters can hold.
std::vector<GLint> StoreValues() {
  std::vector<GLint> values;
  for (const auto& p : StoreParameters()) {
    GLint v = -1;
    glGetIntegerv(p.first, &v);
    values.push_back(v);
  }
  return values;
}

// The -1 start matches neither 0 nor a buffer's name as compared below, so a rejected query fails
// the check instead of passing as "nothing bound".
GLint Binding(GLenum Name) {
  GLint v = -1;
  glGetIntegerv(Name, &v);
  return v;
}

class HostProgramTest : public GLTextureTest {};

// A host that has set any of these gets the textures it gets at GL's initial state, and its own
// state back.
TEST_F(HostProgramTest, TheHostsPixelStoreStateAndPixelBuffersChangeNoTextureAndAreKept) {
  const HostState states[] = {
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
  GLuint buffers[2] = {0, 0};
  glGenBuffers(2, buffers);
  // 65536 bytes of one value. While an unpack buffer is bound, GL takes the pixel pointer as an
  // offset into it, so a load that left the host's buffer bound would not upload the image's own
  // pixels.
  std::vector<uint8_t> junk(1 << 16, 0x77);
  for (GLenum target : {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_PACK_BUFFER}) {
    glBindBuffer(target, target == GL_PIXEL_UNPACK_BUFFER ? buffers[0] : buffers[1]);
    glBufferData(target, GLsizeiptr(junk.size()), junk.data(), GL_STREAM_DRAW);
    // Unbound again, though the buffer keeps its data: the reference loads below must run with no
    // buffer bound.
    glBindBuffer(target, 0);
  }
  MessageBoxRecorder boxes;
  for (const HostImage& image : HostImages()) {
    SCOPED_TRACE(image.Name);
    GLuint reference = 0;
    // The reference is loaded before any host state is applied. Nothing after it makes sense
    // without it, hence ASSERT.
    ASSERT_TRUE(LoadTextureImageFromMemory(image.File.data(), image.File.size(), image.Name,
                                           reference, GL_NEAREST, GL_NEAREST));
    const TexelImage want = ReadTexture(reference);
    // These values are what each pass of the inner loop restores, so one state never leaks into
    // the next.
    const std::vector<GLint> initial = StoreValues();
    for (const HostState& state : states) {
      SCOPED_TRACE(state.Name);
      for (const auto& p : state.Store) glPixelStorei(p.first, p.second);
      if (state.UnpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
      if (state.PackBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[1]);
      // Read back after the state is applied, so the comparison covers all fourteen parameters,
      // including those this state did not touch.
      const std::vector<GLint> host = StoreValues();
      GLuint texture = 0;
      // The result is kept and checked only after the restore below. Leaving here on a failure
      // would carry this state into whatever runs next.
      const bool loaded = LoadTextureImageFromMemory(image.File.data(), image.File.size(),
                                                     image.Name, texture, GL_NEAREST, GL_NEAREST);
      // Has to come before the restore, which would hide any change the load made.
      EXPECT_EQ(StoreValues(), host) << "the host's pixel-store state changed";
      EXPECT_EQ(Binding(GL_PIXEL_UNPACK_BUFFER_BINDING),
                state.UnpackBuffer ? GLint(buffers[0]) : 0);
      EXPECT_EQ(Binding(GL_PIXEL_PACK_BUFFER_BINDING), state.PackBuffer ? GLint(buffers[1]) : 0);
      // Back to GL's initial state for the read-back, which the same state would change.
      for (size_t i = 0; i < StoreParameters().size(); ++i)
        glPixelStorei(StoreParameters()[i].first, initial[i]);
      glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      // With a pack buffer bound, GL would write a read-back into that buffer and not into the
      // caller's memory.
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      EXPECT_TRUE(loaded);
      // GL is back at its initial state by now, so a failed load costs only this state and the
      // loop goes on.
      if (!loaded) continue;
      const TexelImage got = ReadTexture(texture);
      EXPECT_EQ(got.Width, want.Width);
      EXPECT_EQ(got.Height, want.Height);
      EXPECT_EQ(got.InternalFormat, want.InternalFormat);
      // Compared inside EXPECT_TRUE so that a mismatch does not print every texel of both images.
      EXPECT_TRUE(got.Rgba == want.Rgba) << "level 0 differs from the load at GL's initial state";
      glDeleteTextures(1, &texture);
    }
    glDeleteTextures(1, &reference);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  glDeleteBuffers(2, buffers);
}

// --- Images already in memory -------------------------------------------------------------

TEST_F(HostProgramTest, AnImageInMemoryLoadsAsItsFileAndFailsWithTheResourceBranchsMessages) {
  TempDir dir;
  MessageBoxRecorder boxes;
  for (const HostImage& image : HostImages()) {
    SCOPED_TRACE(image.Name);
    WriteBytes(dir.Path(image.Name), image.File);
    GLuint fromFile = 0;
    GLuint fromMemory = 0;
    ASSERT_TRUE(LoadTextureImage(dir.Path(image.Name), fromFile, GL_NEAREST, GL_NEAREST, false));
    ASSERT_TRUE(LoadTextureImageFromMemory(image.File.data(), image.File.size(), image.Name,
                                           fromMemory, GL_NEAREST, GL_NEAREST));
    EXPECT_TRUE(ReadTexture(fromMemory).Rgba == ReadTexture(fromFile).Rgba);
    // Cut short: the resource branch's message, with the name as passed.
    boxes.Clear();
    GLuint kept = UntouchedName;
    // Ten bytes end inside the headers: a TGA header has 18 bytes and a BMP file header 14, while
    // a PNG has its 8-byte signature and 2 bytes of the first chunk's length.
    EXPECT_FALSE(LoadTextureImageFromMemory(image.File.data(), 10, image.Name, kept, GL_NEAREST,
                                            GL_NEAREST));
    EXPECT_EQ(kept, UntouchedName);
    // ASSERT, since the lines below index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const bool jpeg = image.Name.find(".jpg") != std::string::npos;
    const bool png = image.Name.find(".png") != std::string::npos;
    EXPECT_EQ(boxes.Boxes()[0].Text, jpeg  ? "Couldn't load JPG Resource - \"" + image.Name + "\""
                                     : png ? "Couldn't load PNG Resource - \"" + image.Name + "\""
                                           : "Unable to read from resource - " + image.Name);
    // On this route a JPEG has its own text but shares the BMP caption; only PNG has a caption of
    // its own.
    EXPECT_EQ(boxes.Boxes()[0].Caption, png ? "PNG Unit" : "BMP Unit");
  }
  // No resource is looked up: a name whose resource name is empty loads as well.
  const HostImage& tga = HostImages()[0];
  GLuint texture = 0;
  EXPECT_TRUE(LoadTextureImageFromMemory(tga.File.data(), tga.File.size(), ".tga", texture,
                                         GL_NEAREST, GL_NEAREST));
  // Names no reader takes, and null data with a size, give false without a message and leave
  // no bytes pending for the next resource stream.
  boxes.Clear();
  RegisterResourceCopy("Next", "TGA", tga.File);
  GLuint kept = UntouchedName;
  // The extension must match one a reader takes: .jpg loads above, .jpeg is refused.
  EXPECT_FALSE(LoadTextureImageFromMemory(tga.File.data(), tga.File.size(), "photo.jpeg", kept,
                                          GL_NEAREST, GL_NEAREST));
  EXPECT_FALSE(LoadTextureImageFromMemory(nullptr, 5, "photo.tga", kept, GL_NEAREST, GL_NEAREST));
  EXPECT_EQ(kept, UntouchedName);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The stream must have the length of the registered copy, not the 5 bytes claimed by the null
  // load just before it.
  TResourceStream next(HInstance, "Next", "TGA");
  EXPECT_EQ(next.Size(), int64_t(tga.File.size()));
  // An empty image in memory is an empty resource: its reader's short-read message.
  EXPECT_FALSE(LoadTextureImageFromMemory(nullptr, 0, "empty.bmp", kept, GL_NEAREST, GL_NEAREST));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Unable to read from resource - empty.bmp");
}

// --- The message route ---------------------------------------------------------------------

struct Routed {
  std::vector<std::pair<std::string, std::string>> Messages;  // caption, text
  bool LoadInside = false;  // a load from the resources inside the handler
  bool InsideResult = false;
};

// User is the pointer given at registration. Both strings are copied, so the record does not
// depend on the caller's buffers after the return.
void Collect(const char* Caption, const char* Text, void* User) {
  Routed& routed = *static_cast<Routed*>(User);
  routed.Messages.emplace_back(Caption, Text);
  if (routed.LoadInside) {
    // Cleared before the inner load: if that load raised a message too, Collect would be entered
    // again and, with the flag still set, would start yet another load.
    routed.LoadInside = false;
    GLuint texture = 0;
    routed.InsideResult = LoadTextureImage("Inside.tga", texture, GL_NEAREST, GL_NEAREST, true);
  }
}

// Runs through three stages that build on each other: a handler that only records, a handler that
// loads a texture itself, and no handler at all. The box recorder lives through all three, so it
// also shows that nothing reached a box while the handler was set.
TEST_F(HostProgramTest, EveryReadersMessageGoesToTheHostsHandlerUntilItIsTakenAway) {
  TempDir dir;
  MessageBoxRecorder boxes;  // the box, where the message goes without a handler
  const struct {
    std::string Name;
    bool FromResource;
    std::string Caption, Text;
  } cases[] = {
      {dir.Path("missing.bmp"), false, "BMP Unit", "Error opening " + dir.Path("missing.bmp")},
      {dir.Path("missing.jpg"), false, "BMP Unit",
       "Couldn't load JPG - \"" + dir.Path("missing.jpg") + "\""},
      {dir.Path("missing.tga"), false, "TGA Texture",
       "File not found  - " + dir.Path("missing.tga")},
      {"Absent.bmp", true, "BMP Texture", "File not found in resource - Absent.bmp"},
      {"Absent.jpg", true, "JPG Texture", "File not found in resource - Absent.jpg"},
      {"Absent.tga", true, "TGA Texture", "File not found in resource - Absent.tga"},
      {dir.Path("missing.png"), false, "PNG Unit",
       "Couldn't load PNG - \"" + dir.Path("missing.png") + "\""},
      {"Absent.png", true, "PNG Unit", "File not found in resource - Absent.png"},
  };
  Routed routed;
  // The address of routed comes back to Collect as User, so routed has to live as long as the
  // handler is set.
  SetTextureMessageHandler(&Collect, &routed);
  for (const auto& c : cases) {
    GLuint texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(c.Name, texture, GL_NEAREST, GL_NEAREST, c.FromResource));
    EXPECT_EQ(texture, UntouchedName);
  }
  // Each of the eight loads must give exactly one message. Only then does message i belong to case
  // i in the loop below.
  ASSERT_EQ(routed.Messages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(routed.Messages[i].first, cases[i].Caption);
    EXPECT_EQ(routed.Messages[i].second, cases[i].Text);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << "a box shown although a handler is set";
  // The handler may load itself, from the real resources even while a load from memory raised
  // the message.
  RegisterResourceCopy("Inside", "TGA", HostImages()[0].File);
  routed.LoadInside = true;
  GLuint texture = UntouchedName;
  // Five bytes are less than a TGA header, so this load fails and calls Collect, which loads
  // "Inside.tga" from the resource registered as "Inside" while this call is still unfinished. The
  // outer load must give false and the inner one true.
  EXPECT_FALSE(LoadTextureImageFromMemory(HostImages()[0].File.data(), 5, "short.tga", texture,
                                          GL_NEAREST, GL_NEAREST));
  EXPECT_TRUE(routed.InsideResult);
  // nullptr: the box again, with the same caption and text.
  SetTextureMessageHandler(nullptr, &routed);
  // Drops what the earlier stages recorded, so that anything found afterwards came from the load
  // below.
  routed.Messages.clear();
  EXPECT_FALSE(LoadTextureImage("Absent.tga", texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(routed.Messages.empty());
  // Exactly one box: the failed loads before this one all went to the handler.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Caption, "TGA Texture");
  EXPECT_EQ(boxes.Boxes()[0].Text, "File not found in resource - Absent.tga");
  EXPECT_EQ(boxes.Boxes()[0].Type, unsigned(MB_OK));
}

}  // namespace
