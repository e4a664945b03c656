// system_message_box_test.cpp - the message box's line on the standard error where no display
// can show a box, and PrintableText, which keeps that line (and texdump's) one line of plain text.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "services/MessageBoxes.h"
#include "Platform.h"
#include "PrintableText.h"

namespace {

TEST(PrintableText, EscapesControlBytesAndKeepsTheRest) {
  struct Case {
    const char* Text;
    const char* Printed;
  } Cases[] = {
      {"", ""},
      {"BG.jpg", "BG.jpg"},
      {"data\\wall.bmp", "data\\wall.bmp"},  // Windows' separator stays as it is
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b[2J\x07\x7f\x01", "\\x1b[2J\\x07\\x7f\\x01"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // UTF-8 letters unchanged
      {"\xc2\x9b"
       "31m \xc2\x85",
       "\\xc2\\x9b31m \\xc2\\x85"},      // C1 controls in UTF-8
      {"\xc2\xa0\xc2", "\xc2\xa0\xc2"},  // no-break space; a lone lead byte
  };
  for (const Case& C : Cases) EXPECT_EQ(PrintableText(C.Text), C.Printed) << C.Printed;
  EXPECT_EQ(PrintableText(static_cast<const char*>(nullptr)), "");
}

// Without a display (the child has no DISPLAY or WAYLAND_DISPLAY) the box becomes a line.
TEST(SystemMessageBox, WithoutADisplayTheBoxIsOneEscapedLineOnStderr) {
  int PipeEnds[2];
  ASSERT_EQ(pipe(PipeEnds), 0);
  pid_t Pid = fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dup2(PipeEnds[1], 2);
    close(PipeEnds[0]);
    SetMessageBoxHandler(nullptr, nullptr);
    SetMessageBoxRoute(nullptr);
    MessageBoxA(nullptr, "Couldn't load JPG - \"a\nb\x1b[31m.jpg\"", "BMP\x07Unit", MB_OK);
    _exit(0);
  }
  close(PipeEnds[1]);
  std::string Err;
  char Chunk[256];
  for (ssize_t N; (N = read(PipeEnds[0], Chunk, sizeof Chunk)) > 0;)
    Err.append(Chunk, static_cast<size_t>(N));
  close(PipeEnds[0]);
  int Status = 0;
  ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(Err, "BMP\\x07Unit: Couldn't load JPG - \"a\\nb\\x1b[31m.jpg\"\n");
}

}  // namespace
