// What each signal does to a run, and the little a handler needs to know for
// it: the terminal settings to put back, the terminal the display colours,
// and where the key watcher wants the interrupt and a continue told. Whatever
// the end, a signal, a crash or the run's own, the terminal is left as it was.
#pragma once

#include <signal.h>
#include <termios.h>

#include "platform/platform.h"

namespace kolmaker::platform {

// At the start of a run. A reader that goes away, a file grown to its size
// limit, and a terminal that the program uses from the background, never
// stop or end it: a broken pipe or a file too large is a failure of the
// write, and the keyboard is read only in the foreground. Every signal that
// ends or stops a run, and every fault that crashes it, puts the terminal's
// settings and colour back first; a signal the caller had ignored stays
// ignored. A run that goes on after any stop takes the keyboard again.
void install_signal_handlers();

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

// Another terminal device, read as an input file, whose settings a handler
// puts back while it is open; nullptr once they are back.
void keep_device_settings(int fd, const struct termios* settings);

// The terminal the display is written to, whose colour a handler puts back.
void note_display(int fd);

// From now on the interrupt signal writes note to fd instead of ending the
// run, and then tells the watch, when one is given: a run with no thread to
// read the note. False when whoever started the program had the signal
// ignored: it stays ignored, and the keyboard is to be left alone.
bool watch_interrupts(int fd, char note, KeyWatch* watch);
// The interrupt ends the run again.
void unwatch_interrupts();

// Once a stopped run goes on, whether its stop put back the settings it had
// changed or someone else's stop left them to the shell, note is written to
// fd so that the keyboard is taken again; -1: no one is told.
void tell_continues(int fd, char note);

}  // namespace kolmaker::platform
