#pragma once
// How the program's memory is kept: called first thing in main, before anything is allocated.

// Freed memory is kept for the next use: the free room at the top of the heap goes back to the
// system only past 4 MiB, and blocks of up to 256 KiB (a play's larger ones) come from the heap
// rather than each mapped on its own, so only a large word file's list is mapped. From its third
// play on a process then takes next to no page faults a play.
void KeepFreedMemory();
