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
  } cases[] = {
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
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.Text), c.Printed) << c.Printed;
  EXPECT_EQ(PrintableText(static_cast<const char*>(nullptr)), "");
}

// Without a display (the child has no DISPLAY or WAYLAND_DISPLAY) the box becomes a line.
TEST(SystemMessageBox, WithoutADisplayTheBoxIsOneEscapedLineOnStderr) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    SetMessageBoxHandler(nullptr, nullptr);
    SetMessageBoxRoute(nullptr);
    MessageBoxA(nullptr, "Couldn't load JPG - \"a\nb\x1b[31m.jpg\"", "BMP\x07Unit", MB_OK);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string err;
  char chunk[256];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
    err.append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(err, "BMP\\x07Unit: Couldn't load JPG - \"a\\nb\\x1b[31m.jpg\"\n");
}

}  // namespace
