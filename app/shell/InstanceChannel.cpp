#include "app/shell/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "app/shell/DeepLink.h"
#include "foundation/Log.h"

namespace lorimo::shell {
namespace {

constexpr const char* kMagic = "LORIMO-VIDEO 1";

bool hasControlCharacters(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// The socket's folder must be a real folder of ours that nobody else can enter.
bool ensurePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0) return false;
    return true;
}

bool peerIsOurUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

QByteArray encode(const std::vector<InstanceRequest>& requests) {
    QByteArray message = QByteArray(kMagic) + "\n";
    if (requests.empty()) message += "reopen\n";
    for (const auto& request : requests) {
        switch (request.kind) {
        case InstanceRequest::Kind::link: message += "link " + request.value.toUtf8() + "\n"; break;
        case InstanceRequest::Kind::file: message += "file " + request.value.toUtf8() + "\n"; break;
        case InstanceRequest::Kind::reopen: message += "reopen\n"; break;
        }
    }
    return message + "end\n";
}

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}
InstanceChannel::~InstanceChannel() = default;

std::optional<QString> InstanceChannel::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) return std::nullopt;
    return runtime + QStringLiteral("/lorimo-video/instance");
}

std::vector<InstanceRequest> InstanceChannel::requestsFromArguments(const QStringList& arguments,
                                                                    const QString& workingDirectory) {
    std::vector<InstanceRequest> requests;
    for (const QString& argument : arguments) {
        if (hasDeepLinkScheme(argument)) {
            InstanceRequest request{InstanceRequest::Kind::link, argument};
            if (isAcceptable(request)) requests.push_back(request);
            continue;
        }
        QString path = argument;
        if (path.startsWith(QLatin1String("file://"))) path = QUrl(argument).toLocalFile();
        if (path.isEmpty() || path.startsWith('-')) continue;
        InstanceRequest request{InstanceRequest::Kind::file, QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path))};
        if (isAcceptable(request)) requests.push_back(request);
    }
    return requests;
}

bool InstanceChannel::isAcceptable(const InstanceRequest& request) {
    switch (request.kind) {
    case InstanceRequest::Kind::link:
        return hasDeepLinkScheme(request.value) && !hasControlCharacters(request.value) && request.value.size() <= 8192;
    case InstanceRequest::Kind::file: {
        if (!QDir::isAbsolutePath(request.value) || hasControlCharacters(request.value)) return false;
        struct stat st {};
        return ::stat(QFile::encodeName(request.value).constData(), &st) == 0 && S_ISREG(st.st_mode);
    }
    case InstanceRequest::Kind::reopen:
        return request.value.isEmpty();
    }
    return false;
}

bool InstanceChannel::forward(const QString& socketPath, const std::vector<InstanceRequest>& requests,
                              int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMilliseconds)) return false;
    socket.write(encode(requests));
    if (!socket.waitForBytesWritten(timeoutMilliseconds)) return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMilliseconds)) answer += socket.readAll();
    return answer.startsWith("ok\n");
}

bool InstanceChannel::listen(const QString& socketPath) {
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!ensurePrivateFolder(folder)) {
        LogFormat(LOG_WARN, "Instance channel: %s is not a private folder of this user; later launches open their own window",
                  folder.toStdString().c_str());
        return false;
    }
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    }
    // A socket left by an instance that ended without removing it (forward() found no one there).
    QLocalServer::removeServer(socketPath);
    if (!server_->listen(socketPath)) {
        LogFormat(LOG_WARN, "Instance channel: cannot listen at %s: %s", socketPath.toStdString().c_str(),
                  server_->errorString().toStdString().c_str());
        return false;
    }
    return true;
}

bool InstanceChannel::isListening() const { return server_ && server_->isListening(); }

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOurUser(socket)) {
            LogFormat(LOG_WARN, "Instance channel: refused a peer of another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket) {
    QByteArray buffered = socket->property("lorimoBuffer").toByteArray();
    buffered += socket->read(kMaximumMessageSize + 1 - buffered.size());
    if (buffered.size() > kMaximumMessageSize) {
        LogFormat(LOG_WARN, "Instance channel: refused a message over %lld bytes", (long long)kMaximumMessageSize);
        socket->abort();
        return;
    }
    if (!buffered.endsWith("\nend\n")) {
        socket->setProperty("lorimoBuffer", buffered);
        return;
    }
    socket->setProperty("lorimoBuffer", QByteArray());
    const QList<QByteArray> lines = buffered.split('\n');
    std::vector<InstanceRequest> requests;
    bool wellFormed = !lines.isEmpty() && lines.first() == kMagic;
    for (qsizetype i = 1; wellFormed && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line == "end") break;
        InstanceRequest request;
        if (line == "reopen") {
            request.kind = InstanceRequest::Kind::reopen;
        } else if (line.startsWith("link ")) {
            request = {InstanceRequest::Kind::link, QString::fromUtf8(line.mid(5))};
        } else if (line.startsWith("file ")) {
            request = {InstanceRequest::Kind::file, QString::fromUtf8(line.mid(5))};
        } else {
            wellFormed = false;
            break;
        }
        if (isAcceptable(request)) requests.push_back(request);
        else LogFormat(LOG_WARN, "Instance channel: ignored a request that is neither a link of our schemes nor a file");
    }
    socket->write(wellFormed ? "ok\n" : "refused\n");
    socket->flush();
    socket->disconnectFromServer();
    if (!wellFormed) return;
    for (const auto& request : requests)
        if (onRequest) onRequest(request);
}

}  // namespace lorimo::shell
