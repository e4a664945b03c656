// files_test.cpp - CreateFileA, ReadFile and CloseHandle on real files, FIFOs and devices;
// GetModuleFileNameA and GetFileAttributesA.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Win32.h"

namespace {

// Checks the emulated file calls against real entries in a temporary folder of the test's own.
// SetUp writes a 300-byte file whose bytes give away their offset, and Open wraps CreateFileA for
// reading an existing file. The tests then follow a handle from opening through reading to
// closing, or ask for names and attributes by path. What a test adds to the folder it must remove
// itself, since TearDown deletes only the data file and then the folder.
class Files : public ::testing::Test {
 protected:
  std::string Dir, Path;
  void SetUp() override {
    // A writable array, because mkdtemp puts the generated name in place of the X characters.
    char Template[] = "/tmp/envmap-files-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    Path = Dir + "/data.bin";
    FILE* F = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    for (int I = 0; I < 300; ++I) std::fputc(I & 0xFF, F);
    std::fclose(F);
  }
  void TearDown() override {
    std::remove(Path.c_str());
    // The file goes first, as rmdir removes only an empty folder.
    rmdir(Dir.c_str());
  }
  HANDLE Open(const std::string& Name) {
    return CreateFileA(Name.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  }
};

TEST_F(Files, ReadsInPiecesAndReportsTheShortCountAtTheEnd) {
  HANDLE H = Open(Path);
  ASSERT_NE(H, INVALID_HANDLE_VALUE);
  std::vector<unsigned char> Buffer(500, 0xEE);
  DWORD Got = 12345;
  EXPECT_TRUE(ReadFile(H, Buffer.data(), 100, &Got, NULL));
  EXPECT_EQ(Got, 100u);
  EXPECT_EQ(Buffer[0], 0);
  EXPECT_EQ(Buffer[99], 99);
  EXPECT_TRUE(ReadFile(H, Buffer.data(), 500, &Got, NULL));
  // 300 bytes less the 100 already read leaves 200. A short count is still a success.
  EXPECT_EQ(Got, 200u);
  EXPECT_EQ(Buffer[0], 100);
  EXPECT_EQ(Buffer[199], (299 & 0xFF));
  // The filler 0xEE is 238, which none of the 200 bytes around the end would leave here by chance.
  EXPECT_EQ(Buffer[200], 0xEE) << "nothing written past the count read";
  // At the end of the file the call succeeds with a count of 0, so a reading loop has to test the
  // count and not the result alone.
  EXPECT_TRUE(ReadFile(H, Buffer.data(), 10, &Got, NULL));
  EXPECT_EQ(Got, 0u);
  EXPECT_TRUE(CloseHandle(H));
  EXPECT_FALSE(CloseHandle(H)) << "a closed handle is refused";
  EXPECT_FALSE(ReadFile(H, Buffer.data(), 10, &Got, NULL));
  EXPECT_EQ(Got, 0u);
}

TEST_F(Files, OpeningFailsForWhatIsNotAReadableFile) {
  EXPECT_EQ(Open(Dir + "/missing.bmp"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(Dir), INVALID_HANDLE_VALUE) << "a directory";
  // Neither waits for a writer nor reads without end (the test's time limit would end a wait).
  std::string Fifo = Dir + "/fifo.bmp";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_EQ(Open(Fifo), INVALID_HANDLE_VALUE) << "a FIFO";
  // Removed here, or rmdir in TearDown would find the folder not empty.
  std::remove(Fifo.c_str());
  EXPECT_EQ(Open("/dev/zero"), INVALID_HANDLE_VALUE) << "a device";
  EXPECT_EQ(Open(""), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(Files, EachOpenHasItsOwnPosition) {
  HANDLE A = Open(Path), B = Open(Path);
  ASSERT_NE(A, INVALID_HANDLE_VALUE);
  ASSERT_NE(B, INVALID_HANDLE_VALUE);
  unsigned char X = 0, Y = 0;
  DWORD Got = 0;
  ReadFile(A, &X, 1, &Got, NULL);
  ReadFile(A, &X, 1, &Got, NULL);
  ReadFile(B, &Y, 1, &Got, NULL);
  // The second read through A overwrote X with byte 1, while B still starts at byte 0.
  EXPECT_EQ(X, 1);
  EXPECT_EQ(Y, 0);
  EXPECT_TRUE(CloseHandle(A));
  EXPECT_TRUE(CloseHandle(B));
}

TEST_F(Files, AClosedHandleNeverReachesAFileOpenedLater) {
  HANDLE Old = Open(Path);
  ASSERT_NE(Old, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(Old));
  std::vector<HANDLE> Later;
  // Several files are opened because a reused value might turn up only after the first. All stay
  // open until the stale handle has been tried.
  for (int I = 0; I < 8; ++I) {
    Later.push_back(Open(Path));
    ASSERT_NE(Later.back(), INVALID_HANDLE_VALUE);
    EXPECT_NE(Later.back(), Old) << "open " << I << " was given the closed handle's value";
  }
  EXPECT_FALSE(CloseHandle(Old)) << "the stale handle closed a newer file";
  for (HANDLE H : Later) {
    unsigned char X = 0xEE;
    DWORD Got = 0;
    EXPECT_TRUE(ReadFile(H, &X, 1, &Got, NULL));
    EXPECT_EQ(Got, 1u);
    EXPECT_EQ(X, 0);
    EXPECT_TRUE(CloseHandle(H));
  }
}

// The executable's own file, by an absolute path, and the real call's answer to a buffer that is
// too small: the name cut to nSize - 1 characters, and nSize.
TEST_F(Files, TheModuleFileNameIsTheExecutableCutToTheBuffer) {
  char Name[8192];
  DWORD Length = GetModuleFileNameA(NULL, Name, sizeof Name);
  ASSERT_GT(Length, 0u);
  EXPECT_EQ(std::strlen(Name), Length);
  EXPECT_EQ(Name[0], '/');
  struct stat Named, Running;
  ASSERT_EQ(stat(Name, &Named), 0) << Name;
  ASSERT_EQ(stat("/proc/self/exe", &Running), 0);
  // Compares device and inode, as the same file can be reached by more than one path.
  EXPECT_TRUE(Named.st_dev == Running.st_dev && Named.st_ino == Running.st_ino)
      << Name << " is not this program";

  // With a Length of 20, a size of 21 holds the whole name and returns 20. A size of 20 leaves
  // room for 19 characters and the terminator and returns 20, 6 keeps five characters and returns
  // 6, and 1 gives an empty string and returns 1.
  for (DWORD Size : {Length + 1, Length, DWORD(6), DWORD(1)}) {
    SCOPED_TRACE(Size);
    // One byte more than the call is told about, which must still be 'x' afterwards.
    std::vector<char> Buffer(Size + 1, 'x');
    EXPECT_EQ(GetModuleFileNameA(NULL, Buffer.data(), Size), Size > Length ? Length : Size);
    std::string Want(Name, Size > Length ? Length : Size - 1);
    EXPECT_EQ(std::string(Buffer.data()), Want);
    EXPECT_EQ(Buffer[Size], 'x') << "written past the buffer";
  }
  EXPECT_EQ(GetModuleFileNameA(NULL, Name, 0), 0u);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(Name), Name, sizeof Name), 0u)
      << "no other module";
}

TEST_F(Files, FileAttributesSayWhetherANameIsThereAndIsAFolder) {
  std::string Fifo = Dir + "/fifo", Dangling = Dir + "/dangling", Link = Dir + "/link";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink((Dir + "/none").c_str(), Dangling.c_str()), 0);
  ASSERT_EQ(symlink(Path.c_str(), Link.c_str()), 0);
  // Links are followed: one to the data file counts as a file, one to nothing counts as missing.
  // The name below the data file fails because a file cannot serve as a folder.
  struct {
    std::string Name;
    DWORD Attributes;
  } Cases[] = {
      {Path, FILE_ATTRIBUTE_NORMAL},
      {Link, FILE_ATTRIBUTE_NORMAL},
      {Fifo, FILE_ATTRIBUTE_NORMAL},
      {Dir, FILE_ATTRIBUTE_DIRECTORY},
      {Dir + "/none", INVALID_FILE_ATTRIBUTES},
      {Dangling, INVALID_FILE_ATTRIBUTES},
      {Path + "/x", INVALID_FILE_ATTRIBUTES},
      {"", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(GetFileAttributesA(Case.Name.c_str()), Case.Attributes) << Case.Name;
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
  // Takes the entries away so that TearDown can remove the folder. It deletes the links
  // themselves, not what they point to.
  for (const std::string& Made : {Fifo, Dangling, Link}) std::remove(Made.c_str());
}

}  // namespace
