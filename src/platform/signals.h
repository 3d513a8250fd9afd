// What each signal does to a run, and the little a handler needs to know for
// it: the terminal settings to put back, the terminal the display colours,
// standard input's offset, and where the key watcher wants the interrupt and
// a continue told. Whatever the end, a signal, a crash or the run's own, the
// terminal and standard input are left as they were.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

#include "platform/platform.h"

namespace kolmaker::platform {

// At the start of a run. A reader that goes away and a file grown to its
// size limit never end it: a broken pipe or a file too large is a failure
// of the write. The handlers that put things back come with the first
// thing to put back (see arm_restoring_handlers): until then every signal
// does what it would do to any program, which is all they would do.
void install_signal_handlers();

// Once the program has the controlling terminal open: a terminal that the
// program uses from the background never stops it, as the keyboard is read
// only in the foreground.
void ignore_terminal_stops();

// Before the program first changes anything that a signal's end must put
// back: from then on every signal that ends or stops a run, and every fault
// that crashes it, puts the terminal's settings and colour and standard
// input's offset back first; a signal the caller had ignored stays ignored.
// A run that goes on after any stop takes the keyboard again. Once only;
// any thread.
void arm_restoring_handlers();

// The signals for another thread of the program to block: all but the
// faults, which are a thread's own and reach the handler that puts the
// terminal back.
sigset_t signals_for_other_threads();

// The settings of the controlling terminal. A switch of them marks itself
// under way, so that a signal that ends the run waits for it and none begins
// after it: false, with nothing marked, once the run is ending.
bool begin_settings_switch();
void end_settings_switch();
// The settings found on the terminal before the program first changed them,
// kept until they are put back, where a handler puts them back too.
bool settings_kept();
const struct termios& kept_settings();
// Before the terminal on fd is first changed.
void keep_settings(int fd, const struct termios& found);
void put_settings_back();

// The new file a document is written to before it replaces the file it is
// for (see output_file.h): a signal that ends the run, or a crash, removes
// it. The path is kept by the caller, unchanged, until nullptr is noted:
// once the file is in its place or gone.
void note_output_file(const char* path);

// Another terminal device, read as an input file, whose settings a handler
// puts back while it is open; nullptr once they are back.
void keep_device_settings(int fd, const struct termios* settings);

// The terminal the display is written to, whose colour a handler puts back.
void note_display(int fd);

// Standard input, a file read ahead of what the program takes: taken is the
// offset just after the last byte taken, where a signal that ends the run
// sets it back to. keep_input_offset before the first read ahead, and
// note_input_taken as bytes are taken (a plain store, cheap for every byte);
// forget_input_offset once the offset is where it belongs.
void keep_input_offset(off_t taken);
void note_input_taken(off_t taken);
void forget_input_offset();

// From now on the interrupt signal writes note to fd instead of ending the
// run, when fd is given; without one (no thread reads the note) it marks
// itself for take_interrupt and tells the watch. False when whoever started
// the program had the signal ignored: it stays ignored, and the keyboard is
// to be left alone.
bool watch_interrupts(int fd, char note, KeyWatch* watch);
// The interrupt ends the run again.
void unwatch_interrupts();
// Without a thread to read the note: true, once, for the interrupts that
// arrived since it was last asked.
bool take_interrupt();

// A system call that may wait as long as the data takes, for a run whose
// interrupt marks itself (watch_interrupts without fd): an interrupt noted
// before the call, or while it waits, cuts it short. An interrupt that came
// after the look for one and before the call began would find nothing to
// cut short, and the wait would go on for as long as the data takes: so the
// look and the call stand in a window that the handler jumps out of. A
// look that unblocks the signal with the wait itself (ppoll) would cost a
// system call for every byte; the jump costs none. The interrupt is a break,
// which ends the run, so a call left by the jump, even one that had just
// read its byte, loses nothing that is needed. False when it was cut short
// (result untouched); else result is what the call gave, errno with it.
bool call_unless_interrupted(long (*call)(void* context), void* context,
                             long& result);

// The signal the key watcher's thread sends the program's thread to cut
// short a wait for data; its handler does nothing else. Installed while the
// thread watches. A pause does not end the run, so no read may be left by a
// jump for it: the thread sends the signal again and again, until the
// program has acted, in case one came between its look and its read.
void catch_wake_signal();
void release_wake_signal();
int wake_signal();

// Once a stopped run goes on, whether its stop put back the settings it had
// changed or someone else's stop left them to the shell, note is written to
// fd so that the keyboard is taken again; -1: no one is told.
void tell_continues(int fd, char note);

}  // namespace kolmaker::platform
