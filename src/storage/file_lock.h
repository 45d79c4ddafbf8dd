// The lock a save and a rewrite of a level file take, on POSIX: an exclusive flock, polled
// while every signal from outside is held, so that one meant to end the program ends the wait.
// Only the POSIX storage pieces include this.
#pragma once

// Whether a signal that waits to be let through will end the program: any but those of job
// control, resizing and children, and any the program ignores (as under nohup).
bool ending_signal_pending();

// Waits for the exclusive lock on `fd`; returns 0, EINTR when a signal to end the program came
// meanwhile (it stays pending, to be acted on once the signals are let through), or the errno
// of a failure.
int file_lock_exclusive(int fd);

// Sleeps, whatever signal handlers run meanwhile.
void sleep_ms(int ms);
