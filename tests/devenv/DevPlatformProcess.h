#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A morvane-devplatform of the test's own: a temporary state folder, free loopback ports, stopped at the end.
class DevPlatformProcess
{
public:
    DevPlatformProcess();
    ~DevPlatformProcess();

    // Starts the platform with `arguments` added to the state options; false (with `error`) when it does not
    // come up.
    bool start(const QStringList &arguments = {});
    void stop();

    QString stateDirectory() const { return m_state.path(); }
    // The development CA: in the state folder, or in the folder given with --ca-dir.
    QString caFile() const { return m_caDirectory + QStringLiteral("/ca.pem"); }
    quint16 proxyPort() const { return m_proxyPort; }
    QString proxyUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_proxyPort); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString output();
    QString error() const { return m_error; }

    // The environment for child processes: no proxy settings inherited from the machine.
    static QProcessEnvironment cleanEnvironment();

private:
    QTemporaryDir m_state;
    QProcess m_process;
    QString m_caDirectory;
    quint16 m_proxyPort = 0;
    QString m_error;
    QString m_output;
};
