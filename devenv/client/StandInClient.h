#pragma once

#include "devenv/client/LaunchConfiguration.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The stand-in game client: connects to the game transport with its key and game session, reports the
// character list through the probe's marker file and the end of the connection through the second one.
class StandInClient : public QObject
{
    Q_OBJECT

public:
    // `markerPath` is CLASSICUO_PLATFORM_PROBE (empty: no marker files); `caFile` a PEM file of extra trusted
    // roots added to the system store (empty: system store only).
    StandInClient(LaunchConfiguration configuration, QString markerPath, QString caFile, QObject *parent = nullptr);

    void start();
    void stop();

signals:
    void finished(int exitCode);

private:
    void readLines();
    void onFinished();
    void writeMarker(const QString &path);

    LaunchConfiguration m_configuration;
    QString m_markerPath;
    QString m_caFile;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_connected = false;
    bool m_stopping = false;
};
