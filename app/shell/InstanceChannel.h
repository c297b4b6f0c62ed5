#pragma once

// One running instance per user: a later launch hands its links and files to the running one over
// a local socket in $XDG_RUNTIME_DIR/lorimo-video (a folder private to the user) and exits. The
// running instance answers only peers of its own user, reads a bounded message, and takes only
// links of the two schemes and files that exist as regular files; a launch without either asks it
// to reopen (bring a window up).

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace lorimo::shell {

struct InstanceRequest {
    enum class Kind { link, file, reopen };
    Kind kind = Kind::reopen;
    QString value;  // the link, or the file's absolute path
    bool operator==(const InstanceRequest&) const = default;
};

class InstanceChannel : public QObject {
    Q_OBJECT

public:
    // The largest message a peer may send.
    static constexpr qint64 kMaximumMessageSize = 64 * 1024;

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // $XDG_RUNTIME_DIR/lorimo-video/instance; none without a runtime folder.
    static std::optional<QString> defaultSocketPath();
    // The launch arguments as requests: links of the two schemes, files that exist as regular
    // files (made absolute against the working folder); anything else is dropped.
    static std::vector<InstanceRequest> requestsFromArguments(const QStringList& arguments, const QString& workingDirectory);
    // Whether a running instance takes the request.
    static bool isAcceptable(const InstanceRequest& request);

    // Hands the requests (a reopen when there are none) to the instance listening at the path.
    // False when none answers within the time-out.
    static bool forward(const QString& socketPath, const std::vector<InstanceRequest>& requests, int timeoutMilliseconds = 3000);

    // Listens at the path, making its folder (0700) when missing. False when the folder is not a
    // private folder of this user or the socket cannot be made.
    bool listen(const QString& socketPath);
    bool isListening() const;

    // Called on the main thread for every accepted request.
    std::function<void(const InstanceRequest&)> onRequest;

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    QLocalServer* server_ = nullptr;
};

}  // namespace lorimo::shell
