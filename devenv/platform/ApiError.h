#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// A refusal of a request: the HTTP status and the text the player reads in the "error" key, kept as its
// Turkish source with its arguments apart, so that the answer can be written in the request's display language.
class ApiError : public std::exception
{
public:
    ApiError(int status, QString text, QStringList arguments = {})
        : m_status(status), m_text(std::move(text)), m_arguments(std::move(arguments))
    {
    }

    int status() const { return m_status; }
    const QString &text() const { return m_text; }
    const QStringList &arguments() const { return m_arguments; }
    const char *what() const noexcept override { return "request refused"; }

private:
    int m_status;
    QString m_text;
    QStringList m_arguments;
};
