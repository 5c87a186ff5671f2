// Loaded by the module tests under its handheld name.
extern "C" int kernelTestAnswer() { return 42; }
