#pragma once
// Lets the application receive the engine's log lines: the receiver gets each line as
// "LEVEL\tchannel\tmessage\n" and becomes the only destination of the engine's log.

namespace lorimo::platform {

using LogReceiver = void (*)(const char* text);

// Null leaves the platform sink installed but silent.
void SetPlatformLogger(LogReceiver receiver);

}  // namespace lorimo::platform
