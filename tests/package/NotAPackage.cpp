// A shared library without the package entry points.
extern "C" __attribute__((visibility("default"))) int Answer() { return 42; }
