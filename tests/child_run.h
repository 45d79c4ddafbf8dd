// Running a piece of a test in a child process, for what may end the process that does it, or
// hang it: the child answers with a text, and one that takes too long is killed.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

// How a child process ran: the text its work gave back, and how it ended.
struct ChildRun {
  std::string reply;
  int status = 0;          // as waitpid gives it
  bool timed_out = false;  // still running after the limit, and killed then
};

// Runs `work` in a child process; a child that has not ended within `limit` is killed.
inline ChildRun in_child(const std::function<std::string()>& work,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  ChildRun run;
  int answer[2];
  if (pipe(answer) != 0) {
    run.reply = "pipe failed";
    return run;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(answer[0]);
    close(answer[1]);
    run.reply = "fork failed";
    return run;
  }
  if (child == 0) {
    close(answer[0]);
    const std::string text = work();
    (void)!write(answer[1], text.data(), text.size());
    _exit(0);
  }
  close(answer[1]);
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{answer[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      run.timed_out = true;
      kill(child, SIGKILL);
      break;
    }
    char buf[256];
    const ssize_t n = read(answer[0], buf, sizeof buf);
    if (n <= 0) break;
    run.reply.append(buf, static_cast<std::size_t>(n));
  }
  close(answer[0]);
  waitpid(child, &run.status, 0);
  return run;
}
