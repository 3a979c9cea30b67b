#pragma once

#include <QString>

#include <exception>

// A refusal of a request: the HTTP status and the Turkish text the player reads in the "error" key.
class ApiError : public std::exception
{
public:
    ApiError(int status, QString message) : m_status(status), m_message(std::move(message)) {}

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "request refused"; }

private:
    int m_status;
    QString m_message;
};
