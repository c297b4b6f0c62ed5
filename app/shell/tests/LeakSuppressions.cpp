// Allocations that fontconfig and D-Bus (reached through Qt's platform integration) keep until the
// process exits on purpose; the leak checker is told here so every way of running the tests agrees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
