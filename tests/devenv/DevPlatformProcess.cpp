/*
 * Runs the platform as a child process and learns its proxy port from a file the child writes once
 * it is up. start() polls for that file while watching that the child still lives; stop() ends the
 * child and can be followed by another start() on the same state folder.
 */
#include "DevPlatformProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

DevPlatformProcess::DevPlatformProcess()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(cleanEnvironment());
}

DevPlatformProcess::~DevPlatformProcess()
{
    stop();
}

QProcessEnvironment DevPlatformProcess::cleanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "ALL_PROXY", "NO_PROXY", "MORVANE_DEV_CA_FILE", "CLASSICUO_PLATFORM_PROBE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

bool DevPlatformProcess::start(const QStringList &arguments)
{
    const qsizetype caOption = arguments.indexOf(QStringLiteral("--ca-dir"));
    m_caDirectory = caOption >= 0 && caOption + 1 < arguments.size() ? arguments.at(caOption + 1) : m_state.path();
    const QString portFile = m_state.path() + QStringLiteral("/proxy-port");
    // A file left by an earlier run would otherwise be read at once and give the old port.
    QFile::remove(portFile);
    m_process.start(QStringLiteral(MORVANE_DEVPLATFORM), QStringList{QStringLiteral("--state"), m_state.path(),
                                                                     QStringLiteral("--proxy-port-file"), portFile} +
                                                             arguments);
    if (!m_process.waitForStarted()) {
        m_error = m_process.errorString();
        return false;
    }
    // Generating the demo data set and the CA takes a moment on a busy machine.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_proxyPort = quint16(file.readAll().trimmed().toUInt());
            return m_proxyPort != 0;
        }
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the platform exited: ") + output();
            return false;
        }
        // Paces the loop and also lets QProcess notice an exit, since no event loop runs here.
        m_process.waitForReadyRead(100);
    }
    m_error = QStringLiteral("the platform did not write its port file: ") + output();
    return false;
}

void DevPlatformProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The platform gets 20 seconds to end by itself before it is killed; the last wait collects a
    // killed process.
    m_process.terminate();
    if (!m_process.waitForFinished(20000))
        m_process.kill();
    m_process.waitForFinished();
}

// Waits until the platform has been silent for 200 ms, so a call on a running platform takes at
// least that long.
QString DevPlatformProcess::output()
{
    // What the platform wrote while no event loop ran is still in the pipe.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(200)) {
    }
    // readAll() empties the pipe, so the text is gathered in m_output and each call returns
    // everything so far.
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}
