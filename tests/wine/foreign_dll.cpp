// foreign_dll.cpp - a DLL of our own, so that check_executables.sh can be shown a program that
// does not start without a DLL beside it (as one linked without the static runtimes would not).
extern "C" __declspec(dllexport) int ForeignAnswer() { return 42; }
