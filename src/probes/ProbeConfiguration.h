#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the desktop probe reads before it touches anything: the JSON object on standard input and the marker
// path of the environment variable CLASSICUO_PLATFORM_PROBE.
struct ProbeConfiguration
{
    QString locale;                // "tr" when not given
    std::optional<QString> origin; // checked against the build's origin only when given
    QString identity;
    QString password;
    QString code;
    // Where the native client announces its character screen; marker + ".disconnected" (appended as text)
    // announces that its game connection was closed.
    QString marker;

    // Throws JsonReadError when input is not JSON, and ProbeError "Missing probe configuration." unless it
    // is an object whose values are all texts and a marker path is given (an empty one counts as given).
    static ProbeConfiguration parse(const QByteArray &input, const std::optional<QString> &marker);

    QString disconnectionMarker() const { return marker + QStringLiteral(".disconnected"); }
};
