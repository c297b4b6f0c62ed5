#pragma once
// Local message sockets between our own processes: sequenced-packet Unix sockets (one dictionary a
// packet, descriptors beside it) under $XDG_RUNTIME_DIR/lorimo-video, a folder only the user can
// enter. Every peer's user id is checked against ours before anything it says is used. Sends never
// block. libc only.

#include <cstdint>
#include <string>

#include "engine/platform/linux/ipc/Dictionary.h"

namespace lorimo::ipc {

// $XDG_RUNTIME_DIR/lorimo-video, made with mode 0700 when missing. Empty, with the reason, when
// XDG_RUNTIME_DIR is unset or relative, or the folder is someone else's or open to others.
std::string RuntimeDirectory(std::string& error);
// The same check for a folder given whole (made when missing).
bool PreparePrivateDirectory(const std::string& path, std::string& error);

// Listening socket at `path` (a stale socket file there is replaced); -1 with the reason.
int ListenLocal(const std::string& path, std::string& error);
// Connected socket to `path`; -1 with the reason.
int ConnectLocal(const std::string& path, std::string& error);
// The next waiting connection (non-blocking, close-on-exec), or -1.
int AcceptLocal(int listener);

// True when the peer runs as our user; `pid` receives its process id.
bool CheckPeer(int socket, int32_t* pid);

enum class ReceiveStatus { Message, WouldBlock, Closed, Refused };
// One packet. Refused: truncated packet or descriptors, or a dictionary that does not decode
// (`error` says why; any descriptors that came are closed).
ReceiveStatus ReceiveMessage(int socket, Dictionary& out, std::string& error);
// One packet without waiting; false with the reason (a full socket included).
bool SendMessage(int socket, const Dictionary& message, std::string& error);

// The executable of a process (readlink of /proc/<pid>/exe under `procRoot`); empty when unknown.
std::string ExecutablePath(int32_t pid, const std::string& procRoot = "/proc");

}  // namespace lorimo::ipc
