#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses that QDesktopServices would hand to the browser:
// QDesktopServices::setUrlHandler(QStringLiteral("https"), &addresses, "open").
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};
