#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A refusal or failure of the publishing tool, worded for the shard operator: it names the file and the rule.
class PublishError : public std::exception
{
public:
    explicit PublishError(QString message);

    // The system's own wording of an errno value, for the parenthesis after the rule.
    static QString systemText(int error);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
