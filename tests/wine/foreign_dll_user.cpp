// foreign_dll_user.cpp - imports ForeignAnswer from foreign_dll.dll (see foreign_dll.cpp).
extern "C" __declspec(dllimport) int ForeignAnswer();
int main() { return ForeignAnswer() == 42 ? 0 : 1; }
