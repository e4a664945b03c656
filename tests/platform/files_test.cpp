// files_test.cpp - CreateFileA, ReadFile and CloseHandle on real files, FIFOs and devices.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Win32.h"

namespace {

class Files : public ::testing::Test {
 protected:
  std::string Dir, Path;
  void SetUp() override {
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
  EXPECT_EQ(Got, 200u);
  EXPECT_EQ(Buffer[0], 100);
  EXPECT_EQ(Buffer[199], (299 & 0xFF));
  EXPECT_EQ(Buffer[200], 0xEE) << "nothing written past the count read";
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

}  // namespace
