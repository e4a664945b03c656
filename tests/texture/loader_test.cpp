// loader_test.cpp - LoadTextureImage's name rules and failure contract, and ResourceNameOf.
#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

// The first dot ends the name wherever it stands: "dir.d/x.tga" gives "dir", and a name that
// starts with a dot gives an empty string, as does one with no dot. Separators, letter case and
// bytes above 0x7F pass through unchanged.
TEST(ResourceNameOf, IsThePartBeforeTheFirstDot) {
  struct Case {
    const char* FileName;
    const char* Resource;
    // clang-format off
  } Cases[] = {
      {"BG.jpg", "BG"},        {"data\\wall.bmp", "data\\wall"}, {"a.b.c.bmp", "a"},
      {".\\wall.bmp", ""},     {"..\\wall.bmp", ""},             {".bmp", ""},
      {"Reflect.JPG", "Reflect"}, {"noextension", ""},           {"", ""},
      {"dir.d/x.tga", "dir"},  {"Mixed Case.Tga", "Mixed Case"}, {"\xE9t\xE9.jpg", "\xE9t\xE9"},
  };
  // clang-format on
  for (const Case& C : Cases) EXPECT_EQ(ResourceNameOf(C.FileName), C.Resource) << C.FileName;
}

class LoaderTest : public GLTextureTest {};

// With no resources of these names, each reader's resource branch shows its not-found box, whose
// caption names the reader: that is how the table sees which reader ran.
TEST_F(LoaderTest, TheLastFourCharactersUpperCasedChooseTheReader) {
  // Exactly four characters count, the dot included: "photo.jpeg" ends in "jpeg" and "photo.jpg "
  // in "jpg ", so neither finds a reader, while "archive.bmp.tga" goes by its last extension.
  // "bmp", "a.b" and the empty name are shorter than four characters and must be turned down as
  // well.
  struct Case {
    const char* FileName;
    const char* Caption;  // nullptr: no reader
    // clang-format off
  } Cases[] = {
      {"wall.bmp", "BMP Texture"},   {"WALL.BMP", "BMP Texture"},   {"Wall.Bmp", "BMP Texture"},
      {"BG.jpg", "JPG Texture"},     {"bg.JpG", "JPG Texture"},     {"scene.tga", "TGA Texture"},
      {"archive.bmp.tga", "TGA Texture"}, {".bmp", "BMP Texture"},  {"..\\BG.jpg", "JPG Texture"},
      {"x.jpg.bmp", "BMP Texture"},  {"photo.jpeg", nullptr},       {"photo.JPEG", nullptr},
      {"photo.jpg ", nullptr},       {"bmp", nullptr},              {"a.b", nullptr},
      {"", nullptr},                 {"photo.png", "PNG Unit"},     {"photo.gif", nullptr},
      {"wall_bmp", nullptr},         {"wall.bm", nullptr},          {"photo.jp\xC7", nullptr},
      {"\xE9.JPG", "JPG Texture"},  {"Photo.PnG", "PNG Unit"},     {"photo.png ", nullptr},
  };
  // clang-format on
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.FileName);
    MessageBoxRecorder Boxes;
    // An arbitrary non-zero value, so that a failed load which cleared or replaced the caller's
    // texture would show.
    GLuint Texture = 77;
    EXPECT_FALSE(LoadTextureImage(C.FileName, Texture, GL_LINEAR, GL_LINEAR, true));
    EXPECT_EQ(Texture, 77u);
    if (!C.Caption) {
      EXPECT_TRUE(Boxes.Boxes().empty());
      continue;
    }
    // An ASSERT, since the lines below index the first box and must not run on an empty list.
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, C.Caption);
    // The message quotes the file name as passed, not the shortened resource name: "..\BG.jpg"
    // appears whole although its resource name is empty.
    EXPECT_EQ(Boxes.Boxes()[0].Text, std::string("File not found in resource - ") + C.FileName);
    EXPECT_EQ(Boxes.Boxes()[0].Type, 0u);  // MB_OK
  }
}

TEST_F(LoaderTest, ANameWithoutAReaderIsNotReadEvenWhenTheFileIsAJpeg) {
  TempDir Dir;
  WritePnm(Dir.Path("p.ppm"), MakeTestPicture(8, 8, 3));
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " +
                       ShellQuote(Dir.Path("photo.jpeg")) + " " + ShellQuote(Dir.Path("p.ppm"))),
            0);
  // Both names hold the same bytes, so a different outcome below can come only from the extension.
  ASSERT_EQ(RunCommand("cp " + ShellQuote(Dir.Path("photo.jpeg")) + " " +
                       ShellQuote(Dir.Path("photo.jpg"))),
            0);
  MessageBoxRecorder Boxes;
  GLuint Texture = 5;
  // The refused name goes first, while Texture still holds 5; the successful load then overwrites
  // it.
  EXPECT_FALSE(LoadTextureImage(Dir.Path("photo.jpeg"), Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(Texture, 5u);
  EXPECT_TRUE(LoadTextureImage(Dir.Path("photo.jpg"), Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_NE(Texture, 5u);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(LoaderTest, FailuresThatEscapeAReaderBecomeFalseWithoutAMessage) {
  // A zero-byte JPEG loads and then fails to decode: the reader lets that failure pass.
  TempDir Dir;
  WriteBytes(Dir.Path("empty.jpg"), {});
  // Registered under the part of "empty.jpg" before the dot, so the lookup succeeds and the
  // failure comes from decoding, not from the not-found branch with its message box.
  RegisterResourceCopy("empty", "JPEG", {});
  MessageBoxRecorder Boxes;
  GLuint Texture = 9;
  EXPECT_FALSE(LoadTextureImage(Dir.Path("empty.jpg"), Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_FALSE(LoadTextureImage("empty.jpg", Texture, GL_LINEAR, GL_LINEAR, true));
  // Checked once after both calls: neither the file nor the resource route may have touched the
  // value.
  EXPECT_EQ(Texture, 9u);
  EXPECT_TRUE(Boxes.Boxes().empty());
  // The reader itself does let the failure out.
  EXPECT_THROW(ReadJpegTexture("empty.jpg", Texture, GL_LINEAR, GL_LINEAR, true), EJPEG);
}

TEST_F(LoaderTest, FiltersReachTheTextureUnchanged) {
  TempDir Dir;
  WritePnm(Dir.Path("p.ppm"), MakeTestPicture(8, 8, 3));
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Dir.Path("f.jpg")) +
                       " " + ShellQuote(Dir.Path("p.ppm"))),
            0);
  GLuint Texture = 0;
  // The two filters differ, so passing them on in swapped order would fail the checks below;
  // magnification comes first, then minification.
  ASSERT_TRUE(
      LoadTextureImage(Dir.Path("f.jpg"), Texture, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST, false));
  // A successful load also leaves the new texture bound, and this is read before the parameter
  // queries.
  EXPECT_EQ(BoundTexture2D(), Texture);
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
}

}  // namespace
