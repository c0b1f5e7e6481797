// The smallest program that asks the running instance for its adventures:
// the reference of the intent client's benchmark. A QCoreApplication sends
// the same line as `quorvel --entities adventure` over QLocalSocket to the
// socket given and prints the answer line as it came.
//
//   intent_reference SOCKET
#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!socket.waitForConnected(5000))
        return 3;
    socket.write("{\"kind\":\"entities\",\"type\":\"adventure\"}\n");
    if (!socket.waitForBytesWritten(5000))
        return 3;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(30000) && !socket.bytesAvailable())
            return 3;
        answer += socket.readAll();
    }
    std::fwrite(answer.constData(), 1, size_t(answer.indexOf('\n') + 1), stdout);
    return 0;
}
