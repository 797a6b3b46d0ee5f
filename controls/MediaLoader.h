#pragma once
// The print and speech module as the program finds and loads it: looked for once, the file looked
// over before it is loaded (the system's loader maps it and dies of a file cut short), never
// closed. What the program says when a story cannot be printed or read aloud is here too.

#include "media/MediaModule.h"

#include <string>

// The module, loaded at the first call; nullptr when it cannot be, with the message to show in
// `why` (MediaModuleDamagedMessage with the reason).
const TMediaModule* MediaModule(std::string* why = nullptr);
// Whether this run has loaded a module.
bool MediaModuleLoaded();
// Where the module is looked for: beside the installed program, or in the build tree for a
// program run from there.
std::string MediaModulePath();
// Ends the process with `status`, standard output and error flushed, when this run loaded
// the module; otherwise returns `status`. The libraries the module brings are not torn down:
// Qt Multimedia's exit handler stops PulseAudio's thread while that thread may still be handling
// the last reading's stream, and libpulse can crash there. Nothing is left to save by then.
int EndRunAfterMedia(int status);
// For tests: the module is looked for at `path` instead ("" brings the usual place back). Each
// place is tried once a run; a module loaded stays loaded.
void SetMediaModulePath(std::string path);

// What the program says when a story cannot be printed or read aloud: what is wrong, and what to
// install or check. They are one table, in MediaLoader.cpp.
extern const char* const MediaModuleDamagedMessage; // %s: the module's file and what is wrong with it
extern const char* const NoSpeechEngineMessage;     // the module loaded, and no engine started
extern const char* const NoSoundDeviceMessage;
extern const char* const PrintFailedMessage; // %s: the printed story's heading
