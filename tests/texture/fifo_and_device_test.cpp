// fifo_and_device_test.cpp - each reader given a FIFO or an endless device under its image name:
// no wait for a writer, no endless read; the reader's own answer for a file it cannot open.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "OpenGLutils.h"
#include "TextureTestSupport.h"

namespace {

struct Reader {
  const char* Extension;
  // The box for a file that cannot be opened ("" for the readers' silent failure), before and
  // after the file's name.
  const char* Before;
  const char* After;
  const char* Caption;
};

const Reader Readers[] = {
    {".bmp", "Error opening ", "", "BMP Unit"},
    {".jpg", "Couldn't load JPG - \"", "\"", "BMP Unit"},
    {".tga", "", "", ""},
    {".png", "Couldn't load PNG - \"", "\"", "PNG Unit"},
};

class FifosAndDevices : public GLTextureTest {
 protected:
  TempDir Dir;

  void ExpectCannotOpen(const Reader& R, const std::string& Name) {
    MessageBoxRecorder Boxes;
    GLuint Texture = 7;
    EXPECT_FALSE(LoadTextureImage(Name, Texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(Texture, 7u);
    if (!*R.Caption) {
      EXPECT_TRUE(Boxes.Boxes().empty()) << Boxes.Boxes()[0].Text;
      return;
    }
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Text, R.Before + Name + R.After);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, R.Caption);
  }
};

TEST_F(FifosAndDevices, AFifoNobodyWritesToIsAFileThatCannotBeOpened) {
  for (const Reader& R : Readers) {
    SCOPED_TRACE(R.Extension);
    std::string Name = Dir.Path(std::string("fifo") + R.Extension);
    ASSERT_EQ(mkfifo(Name.c_str(), 0600), 0);
    ExpectCannotOpen(R, Name);
  }
}

TEST_F(FifosAndDevices, AnEndlessDeviceIsAFileThatCannotBeOpened) {
  for (const Reader& R : Readers) {
    SCOPED_TRACE(R.Extension);
    std::string Name = Dir.Path(std::string("zero") + R.Extension);
    ASSERT_EQ(symlink("/dev/zero", Name.c_str()), 0);
    ExpectCannotOpen(R, Name);
  }
}

}  // namespace
